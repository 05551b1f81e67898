#pragma once
#include "contacts/requests/FriendNotifyCell.h"

#include "contacts/common/ContactsTableScreen.h"


#include "base/Value.h"

#include <vector>

class FriendAnswerWait;
namespace toolkit {
class TableView;
}

// "新朋友": the friend requests others sent the user, newest first, each with
// an agree button or its outcome. Agreeing waits (under the busy overlay,
// for a limited time) for the service's answer and then opens the chat; a
// tap on a row opens the request.
class FriendNotifyViewController : public ContactsTableScreen, public FriendNotifyCellDelete {
    Q_OBJECT
public:
    explicit FriendNotifyViewController(QWidget* parent = nullptr);

    const std::vector<base::Value>& dataSource() const { return rows_; }
    const base::Value& currentAgreeDic() const { return currentAgreeDic_; }
    FriendAnswerWait* answerWait() const { return wait_; }

    void agreeAddFriendWihtUserInfoDic(const base::Value& request) override;
    void openChatSession();

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<base::Value> rows_;
    base::Value currentAgreeDic_;
    FriendAnswerWait* wait_ = nullptr;
};
