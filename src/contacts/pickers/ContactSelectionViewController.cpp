/*
 * Runs the forwarding picker over a ContactSelectionState it shares with the opener's handle.
 * viewDidLoad reads the recent sessions and the user's groups once from the IM manager. The table
 * then shows either those sessions or, while a search has hits, the matched users followed by the
 * matched groups. A row or the friend picker ends in selectContactWithJid or selectGroupWithJid.
 * These record the choice in the state, close the picker, push the chat above the navigation root,
 * and either send the shared message or hand the chat screen to the delegate.
 */
#include "contacts/pickers/ContactSelectionViewController.h"

#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/PinyinRowSearch.h"
#include "contacts/common/TouchWatcher.h"
#include "contacts/groups/GroupListVC.h"
#include "contacts/groups/UIGroupViewCell.h"
#include "contacts/pickers/ContactSelectionHandle.h"
#include "contacts/pickers/ContactSelectionState.h"
#include "contacts/pickers/ContactUserCell.h"
#include "contacts/pickers/FriendListSelectionVC.h"
#include "contacts/pickers/PickerSearchBar.h"
#include "contacts/tree/EntryButton.h"
#include "contacts/tree/TreeRows.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/seams/ContactSelection.h"
#include "app/seams/GroupScreens.h"

#include "general/categories/UIColorUtility.h"
#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/KX_IMManager.h"
#include "im/model/Message.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/Window.h"

#include "base/NotificationCenter.h"

#include <QLabel>

using base::Value;

ContactSelectionViewController::ContactSelectionViewController(std::shared_ptr<ContactSelectionState> state,
                                                               QWidget* parent)
    : ContactsTableScreen(parent), state_(std::move(state)) {
    setObjectName("ContactSelectionViewController");
}

// Read from the shared state, so it matches what the handle reports.
base::Value ContactSelectionViewController::getSelectInfoDic() const { return state_->selectInfoDic; }

void ContactSelectionViewController::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    // A tap elsewhere in the view ends the search bar's editing; a tap that itself focused the bar
    // is left alone.
    touches_ = new TouchWatcher(view(), [this](const QPointF&) {
        if (touches_->pressFocused(searchBar_)) return;  // the press began the editing
        if (searchBar_ && searchBar_->isFirstResponder()) searchBar_->resignFirstResponder();
    });
    auto manager = ContactsIm::manager();
    // Without a manager both lists stay empty; a reply that is not an array is ignored.
    const Value sessions = manager ? manager->getSessionList() : Value();
    if (sessions.is_array()) items_.assign(sessions.begin(), sessions.end());
    const Value groups = manager ? manager->getMyGroupList() : Value();
    if (groups.is_array()) groups_.assign(groups.begin(), groups.end());
    setTitle(QStringLiteral("发送到"));
    // Cancel only closes: no choice is recorded and the delegate is not told.
    auto* cancel = new toolkit::BarButtonItem(QStringLiteral("取消"), [this] { goBack(); });
    cancel->setObjectName("cancelItem");
    navigationItem()->setRightBarButtonItem(cancel);
    // The table must exist before the header is set on it and before layout, which returns early
    // without it.
    makeTableView();
    tableView()->setTableHeaderView(makeHeader());
    layoutSubviews();
    tableView()->reloadData();
}

QWidget* ContactSelectionViewController::makeHeader() {
    header_ = new QWidget;
    header_->setObjectName("pickerHeader");
    toolkit::setBackgroundColor(header_, Qt::white);
    // The picker itself is the search bar's delegate, so typing reaches searchBarTextDidChange.
    searchBar_ = PickerSearchBar::make(this);
    searchBar_->setParent(header_);
    // Builds one entry button with its icon and localized title, placed inside a 76-point square.
    auto make = [this](const char* icon, const char* key, const char* name) {
        auto* button = new EntryButton(ContactImages::named(icon), QString::fromStdString(LocalizedStrings::text(key)), header_);
        button->setObjectName(name);
        button->setFont(toolkit::Fonts::systemFont(14));
        button->setIconOrigin(QPointF(19, 15));
        button->setTitleTop(53);
        return button;
    };
    friendsButton_ = make("buddy_header_icon_newfriend.png", "contact_tab_friend", "friendsButton");
    groupsButton_ = make("buddy_header_icon_group.png", "contact_tab_group", "groupsButton");
    connect(friendsButton_, &QAbstractButton::clicked, this, [this] {
        auto* friends = new FriendListSelectionVC;
        // The friend picker calls selectContactWithJid back on this picker, so a friend chosen
        // there closes the picker like a row.
        friends->setDelegate(this);
        navigationController()->pushViewController(friends, true);
    });
    connect(groupsButton_, &QAbstractButton::clicked, this, [this] {
        auto* groups = new GroupListVC;
        groups->setDelegate(this);
        navigationController()->pushViewController(groups, true);
    });
    // The strip under the buttons labels the recent conversations below it.
    recentStrip_ = new QWidget(header_);
    toolkit::setBackgroundColor(recentStrip_, UIColorUtility::spectralColorLightColor());
    auto* recent = new QLabel(QStringLiteral("最近"), recentStrip_);
    recent->setObjectName("recentLabel");
    recent->setFont(toolkit::Fonts::systemFont(14));
    LabelStyle::setColor(recent, Qt::black);
    toolkit::setFrame(recent, 10, 0, 100, 20);
    return header_;
}

void ContactSelectionViewController::layoutSubviews() {
    ContactsTableScreen::layoutSubviews();
    // Returns until viewDidLoad has built both the table and the header.
    if (!tableView() || !header_) return;
    const double w = width();
    // The header's 140 points stack the 44-point search bar, the 76-point buttons at y 44 and the
    // 20-point strip at y 120.
    toolkit::setFrame(header_, 0, 0, w, kHeaderHeight);
    toolkit::setFrame(searchBar_, 0, 0, w, 44);
    // Centres the pair of buttons on the screen width, not the view's: 182 is 76 + 30 + 76, so on
    // a 375-point screen the buttons start at 96.5 and 202.5.
    const double first = (toolkit::Screen::bounds().width() - 182) / 2;
    toolkit::setFrame(friendsButton_, first, 44, 76, 76);
    toolkit::setFrame(groupsButton_, first + 76 + 30, 44, 76, 76);
    toolkit::setFrame(recentStrip_, 0, 120, w, 20);
    tableView()->setTableHeaderView(header_);
}

// --- search and rows

void ContactSelectionViewController::searchBarTextDidChange(SearchBar*, const QString& searchText) {
    // User hits are searched only for non-empty text with a manager; group hits come from the
    // groups loaded at viewDidLoad. With neither, searchMode is false and the recent list shows
    // again, so a search without matches looks like no search.
    results_.clear();
    auto manager = ContactsIm::manager();
    if (!searchText.isEmpty() && manager) {
        const Value found = manager->searchUserListBySearchStr(searchText.toStdString());
        if (found.is_array()) results_.assign(found.begin(), found.end());
    }
    groupResults_ = PinyinRowSearch::search(groups_, searchText);
    tableView()->reloadData();
}

int ContactSelectionViewController::numberOfRowsInSection(toolkit::TableView&, int) {
    // In search mode the user hits come first and the group hits after them.
    return static_cast<int>(searchMode() ? results_.size() + groupResults_.size() : items_.size());
}

double ContactSelectionViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    // Fixed for every row, group hits included.
    return 60;
}

toolkit::TableViewCell* ContactSelectionViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                            const toolkit::IndexPath& indexPath) {
    const size_t row = static_cast<size_t>(indexPath.row);
    if (searchMode()) {
        if (row < results_.size()) {
            return TreeRows::searchResultCell(tableView, PayloadJson::text(results_[row], "Name"),
                                              PayloadJson::text(results_[row], "XmppId"));
        }
        // Rows past the user hits index the group hits: with 3 users, row 4 is group 1.
        const Value& group = groupResults_.at(row - results_.size());
        auto* cell = static_cast<UIGroupViewCell*>(tableView.dequeueReusableCellWithIdentifier("GROUPCONTACT_LIST"));
        if (!cell) cell = new UIGroupViewCell("GROUPCONTACT_LIST");
        cell->setUserName(PayloadJson::text(group, "Name"));
        cell->setGroupID(PayloadJson::text(group, "GroupId"));
        cell->refrash();
        return cell;
    }
    const Value& item = items_.at(row);
    auto* cell = static_cast<ContactUserCell*>(tableView.dequeueReusableCellWithIdentifier("UITableViewCell"));
    if (!cell) cell = new ContactUserCell("UITableViewCell");
    // ChatType 2 marks a group and 3 the system notices; anything else is drawn as a user.
    const int64_t chatType = PayloadJson::integer(item, "ChatType");
    cell->setIsGroup(chatType == 2);
    cell->setIsSystem(chatType == 3);
    cell->setJid(PayloadJson::text(item, "XmppId"));
    cell->setInfoDic(item);
    cell->setName(PayloadJson::text(item, "Name"));
    cell->refreshUI();
    return cell;
}

void ContactSelectionViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView,
                                                           const toolkit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath);
    selectRow(indexPath.row);
}

void ContactSelectionViewController::selectRow(int row) {
    // Ends search editing before the choice closes the picker.
    if (searchBar_) searchBar_->resignFirstResponder();
    // Indexes past both lists are ignored; a negative row converts to a huge size_t and is ignored
    // as well.
    const size_t index = static_cast<size_t>(row);
    if (searchMode()) {
        if (index < results_.size()) selectContactWithJid(PayloadJson::text(results_[index], "XmppId"));
        else if (index - results_.size() < groupResults_.size())
            selectGroupWithJid(PayloadJson::text(groupResults_[index - results_.size()], "GroupId"));
        return;
    }
    if (index >= items_.size()) return;
    const Value& item = items_[index];
    // Only ChatType 1 and 2 rows act, and a group row's XmppId is used as its group ID.
    switch (PayloadJson::integer(item, "ChatType")) {
    case 1: selectContactWithJid(PayloadJson::text(item, "XmppId")); break;
    case 2: selectGroupWithJid(PayloadJson::text(item, "XmppId")); break;
    default: break;  // notices and public accounts take nothing
    }
}

// --- a choice

toolkit::NavigationController* ContactSelectionViewController::appNavigation() const {
    // Null when the picker has no window or the window's root is not a navigation controller.
    toolkit::Window* window = hostWindow();
    return window ? qobject_cast<toolkit::NavigationController*>(window->rootViewController()) : nullptr;
}

void ContactSelectionViewController::close() {
    // Pending delayed calls and notification observers registered for this picker are dropped
    // before it is dismissed, so none of them run on a closing screen.
    toolkit::DelayedCalls::cancelAll(this);
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    dismissViewControllerAnimated(true);
}

void ContactSelectionViewController::tellDelegate(bool group, toolkit::ViewController* chat) {
    // Nothing is told when no delegate was set or a QObject delegate has been destroyed.
    ContactSelectionViewControllerDelegate* delegate = state_->liveDelegate();
    if (!delegate) return;
    // The opener's handle when it still has it, else one over the same state.
    std::unique_ptr<ContactSelectionHandle> own;
    ContactSelection* picker = state_->handle;
    if (!picker) {
        // A temporary, non-owning handle over the same state and this screen; it lives only for
        // the call, and it neither deletes the screen nor clears state->handle.
        own = std::make_unique<ContactSelectionHandle>(state_, this);
        picker = own.get();
    }
    if (group) delegate->contactSelectionViewControllerGroupChatVC(*picker, chat);
    else delegate->contactSelectionViewControllerChatVC(*picker, chat);
}

void ContactSelectionViewController::selectContactWithJid(const std::string& jid) {
    auto manager = ContactsIm::manager();
    // Without a manager, nothing is cleared or sent and the chat opens with an empty name.
    if (manager) manager->clearNotReadMsgByJid(jid);
    const std::string name = manager ? PayloadJson::text(manager->getUserInfoByUserId(jid), "Name") : std::string();
    toolkit::ViewController* chat = ChatScreens::shared().makeChatVC(jid, name);
    // Recorded before close, so getSelectInfoDic reports the choice to whoever asks afterwards.
    state_->selectInfoDic = Value{{"userId", jid}, {"isGroup", false}};
    // The navigation is taken while the picker is still presented, before close dismisses it.
    toolkit::NavigationController* navigation = appNavigation();
    // A local reference keeps the state alive for the rest of the method, even if dismissing
    // releases the picker and the opener's handle.
    const std::shared_ptr<ContactSelectionState> state = state_;
    close();
    // The copy is stored before the chat loads its first page, which then
    // shows it: an open chat adds only what arrives and what its own bar sends.
    if (state->message && manager) {
        const Message& message = *state->message;
        manager->sendMessageWithInfoToUserIdWihtMsgType(message.message, message.extendInformation, jid,
                                                        message.messageType);
    }
    popToRootVCThenPush(navigation, chat, true);
    // The delegate hears of the choice only when there was no message to send, and only after the
    // chat is pushed.
    if (!state->message) tellDelegate(false, chat);
}

void ContactSelectionViewController::selectGroupWithJid(const std::string& groupJid) {
    auto manager = ContactsIm::manager();
    if (manager) manager->clearNotReadMsgByGroupId(groupJid);
    const std::string title = manager ? PayloadJson::text(manager->getGroupCardByGroupId(groupJid), "Name") : std::string();
    toolkit::ViewController* chat = GroupScreens::shared().makeGroupChatVC(groupJid, title);
    // Unlike the contact path, the message is sent or the delegate told before the picker closes
    // and the chat is pushed.
    state_->selectInfoDic = Value{{"userId", groupJid}, {"isGroup", true}};
    if (state_->message) {
        const Message& message = *state_->message;
        if (manager)
            manager->sendMessageWithInfoToGroupIdWihtMsgType(message.message, message.extendInformation, groupJid,
                                                             message.messageType);
    } else {
        tellDelegate(true, chat);
    }
    toolkit::NavigationController* navigation = appNavigation();
    close();
    popToRootVCThenPush(navigation, chat, true);
}

void ContactSelectionViewController::goBack() { close(); }
