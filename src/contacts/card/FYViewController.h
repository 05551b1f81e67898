#pragma once
#include "contacts/card/UserInfoModel.h"
#include "contacts/card/UserInfoTableViewCell.h"

#include "contacts/common/ContactsTableScreen.h"

#include "toolkit/alerts/ActionSheet.h"
#include "toolkit/alerts/AlertView.h"

#include "base/Value.h"

#include <QPointer>

#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
namespace toolkit {
class ImageView;
class NavigationController;
class TableView;
}

// The card of one user: a large header with the head image blurred behind
// the round head image, the name and the personal signature; rows with the
// id, the department and (normally) the contact's push switch; and buttons
// to open the chat and to add or delete the friend. In the add-friend mode
// (find-friend results, friend requests) the navigation bar stays, titled
// with the name, and there is no push row; otherwise the card hides the bar
// and draws its own back button over the header.
class FYViewController : public ContactsTableScreen,
                         public toolkit::AlertViewDelegate,
                         public toolkit::ActionSheetDelegate,
                         public UserInfoTableViewCellDelegate {
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 300;
    static constexpr int kMissingUserTag = 1002;
    static constexpr int kDeleteTag = 1001;

    explicit FYViewController(QWidget* parent = nullptr);

    const std::string& userId() const { return userId_; }
    void setUserId(const std::string& userId) { userId_ = userId; }
    bool isAddFriend() const { return isAddFriend_; }
    void setIsAddFriend(bool addFriend) { isAddFriend_ = addFriend; }
    const base::Value& userInfo() const { return userInfo_; }
    void setUserInfo(const base::Value& info) { userInfo_ = info; }

    bool isPushOn() const { return isPushOn_; }
    bool isFriend() const { return isFriend_; }
    bool canHiddenNavBar() const { return canHiddenNavBar_; }
    const UserInfoModel& model() const { return model_; }
    const std::vector<std::string>& dataSource() const { return dataSource_; }
    const base::Value& userVCardInfo() const { return userVCardInfo_; }
    QLabel* descLabel() const { return descLabel_; }
    QLabel* nameLabel() const { return nameLabel_; }
    QPushButton* chatBtn() const { return chatBtn_; }
    QPushButton* friendBtn() const { return friendBtn_; }
    QWidget* footerView() const { return footer_; }
    toolkit::ImageView* headerBackImageView() const { return headerBack_; }
    toolkit::ImageView* avatarView() const { return avatar_; }

    void openChatSession();
    void addFriend();
    void deleteFriend();
    void onUserHeaderClick() override;
    void descTapGesHandle();
    void openCommentPage();
    void sendMail();
    // Lays the header's background out for a content offset (pulling down
    // past the top enlarges it from its centre).
    void stretchHeader(double contentOffsetY);

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;
    void scrollViewDidScroll(toolkit::TableView& tableView) override;
    void willDisplayCell(toolkit::TableView& tableView, toolkit::TableViewCell* cell,
                         const toolkit::IndexPath& indexPath) override;

    void alertViewClickedButtonAtIndex(toolkit::AlertView& alertView, int buttonIndex) override;
    void actionSheetClickedButtonAtIndex(toolkit::ActionSheet& actionSheet, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void onReceiveFriendPresence(const base::Value& object, const base::Value& userInfo);
    void setUpDataTable();
    QWidget* makeFooter();
    QWidget* setUpTableViewHeader();
    void showSignature(const base::Value& profile);
    void deleteWithMode(int32_t mode);
    double descInfoHeight() const;

    std::string userId_;
    bool isAddFriend_ = false;
    bool isPushOn_ = false;
    // Push changes the user made on this card (a read begun before one is stale).
    int pushChanges_ = 0;
    base::Value userInfo_;
    UserInfoModel model_;
    bool isFriend_ = false;
    std::vector<std::string> dataSource_;
    base::Value userVCardInfo_;
    bool canHiddenNavBar_ = true;
    bool loaded_ = false;
    QPointer<toolkit::NavigationController> currentNavVC_;
    QWidget* header_ = nullptr;
    toolkit::ImageView* headerBack_ = nullptr;
    toolkit::ImageView* avatar_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLabel* descLabel_ = nullptr;
    QWidget* gradient_ = nullptr;
    QAbstractButton* backButton_ = nullptr;
    QWidget* footer_ = nullptr;
    QPushButton* chatBtn_ = nullptr;
    QPushButton* friendBtn_ = nullptr;
};
