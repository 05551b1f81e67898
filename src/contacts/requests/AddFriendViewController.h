#pragma once
#include "contacts/common/ContactsTableScreen.h"


#include "base/Value.h"

#include <QSize>

class FriendAnswerWait;
class QLabel;
class QPushButton;
namespace toolkit {
class TableView;
}

// "好友申请": one friend request with the requester (a tap opens the user
// card), the attached message and the buttons to refuse or agree; an agreed
// request offers a reply button that opens the chat.
class AddFriendViewController : public ContactsTableScreen {
    Q_OBJECT
public:
    explicit AddFriendViewController(QWidget* parent = nullptr);

    const base::Value& userInfoDic() const { return userInfoDic_; }
    void setUserInfoDic(const base::Value& request) { userInfoDic_ = request; }
    FriendAnswerWait* answerWait() const { return wait_; }
    // The message block's height (the reply button's 40 points included).
    double messageBlockHeight() const { return blockHeight_; }

    void onRefuesClick();
    void onAgreeClick();
    void onReplyClick();
    void onReportClick() {}
    void onHeaderViewClick();
    void openChatSession();

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    QWidget* buildContent(double width, double height);

    base::Value userInfoDic_;
    FriendAnswerWait* wait_ = nullptr;
    double blockHeight_ = 0;
    QSize builtFor_;
};
