#include "contacts/session/MessageHelperVC.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/session/SessionCellV2.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/seams/GroupScreens.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/lists/TableView.h"

#include "base/NotificationCenter.h"

using base::Value;

MessageHelperVC::MessageHelperVC(QWidget* parent) : ContactsTableScreen(parent) { setObjectName("MessageHelperVC"); }

void MessageHelperVC::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    willRefreshTableview_ = true;
    auto& center = base::NotificationCenter::defaultCenter();
    QPointer<MessageHelperVC> self(this);
    // The unread counts too: marking a conversation read reaches the store
    // after the button's own reload, and the row must still leave.
    for (const char* name : {ImNotifications::kNotificationSessionListUpdate, ImNotifications::kNotificationSessionListRemove,
                             ImNotifications::kGroupNickNameChanged, ImNotifications::kMsgNotReadCountChange}) {
        center.addObserver(name, [self](const base::Notification&) {
            if (self) self->refreshTableView();
        }, this);
    }
    updateNotReadMsgList();
    setTitle(QString::fromStdString(LocalizedStrings::text("contact_tab_not_read")));
    makeTableView();
    tableView()->reloadData();
    layoutSubviews();
}

void MessageHelperVC::updateNotReadMsgList() {
    auto manager = ContactsIm::manager();
    const Value rows = manager ? manager->getNotReaderMsgList() : Value();
    rows_.clear();
    if (rows.is_array()) rows_.assign(rows.begin(), rows.end());
}

void MessageHelperVC::reloadTableView() {
    if (!willRefreshTableview_) return;
    updateNotReadMsgList();
    if (tableView()) tableView()->reloadData();
}

void MessageHelperVC::refreshTableView() {
    toolkit::DelayedCalls::cancel(this, "reloadTableView");
    toolkit::DelayedCalls::after(this, 0.5, [this] { reloadTableView(); }, "reloadTableView");
}

int MessageHelperVC::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

double MessageHelperVC::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return SessionCellV2::getCellHeight();
}

toolkit::TableViewCell* MessageHelperVC::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                             const toolkit::IndexPath& indexPath) {
    const Value& row = rows_.at(static_cast<size_t>(indexPath.row));
    SessionCellV2* cell = SessionCellV2::cellForRow(tableView, row, this);
    cell->setName(PayloadJson::text(row, "Name"));
    cell->refreshUI();
    return cell;
}

void MessageHelperVC::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void MessageHelperVC::selectRow(int row) {
    if (currentCell_) currentCell_->hideUtilityButtonsAnimated(false);
    currentCell_ = nullptr;
    swRow_.reset();
    auto* cell = static_cast<SessionCellV2*>(tableView()->cellForRowAtIndexPath({0, row}));
    auto manager = ContactsIm::manager();
    toolkit::ViewController* screen = nullptr;
    if (cell && manager) {
        const std::string jid = cell->jid();
        switch (cell->chatType()) {
        case 1:
            manager->clearNotReadMsgByJid(jid);
            screen = ChatScreens::shared().makeChatVC(jid, cell->name());
            break;
        case 3:
            manager->clearNotReadMsgByJid(jid);
            screen = ChatScreens::shared().makeSystemVC(jid, "系统消息");
            break;
        case 2:
            manager->clearNotReadMsgByGroupId(jid);
            screen = GroupScreens::shared().makeGroupChatVC(jid, cell->name());
            break;
        default:
            break;
        }
    }
    if (screen) {
        base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 0);
        popToRootVCThenPush(navigationController(), screen, true);
    }
    updateNotReadMsgList();
    tableView()->reloadData();
}

std::optional<int> MessageHelperVC::rowOf(const SessionCellV2& cell) const {
    toolkit::IndexPath path;
    if (!tableView()->indexPathForCell(&cell, &path)) return std::nullopt;
    return path.row;
}

void MessageHelperVC::sessionCellSwipeStateChanged(SessionCellV2& cell, int state) {
    if (currentCell_ && currentCell_ != &cell) {
        QPointer<SessionCellV2> other = currentCell_;
        currentCell_ = nullptr;
        other->hideUtilityButtonsAnimated(false);
    }
    if (state == 2) {
        currentCell_ = &cell;
        swRow_ = rowOf(cell);
    } else {
        currentCell_ = nullptr;
        swRow_.reset();
    }
}

void MessageHelperVC::sessionCellRightButtonPressed(SessionCellV2& cell, int index) {
    auto manager = ContactsIm::manager();
    if (index == 1) {
        const auto row = rowOf(cell);
        if (row && *row < static_cast<int>(rows_.size())) {
            const std::string jid = PayloadJson::text(rows_[static_cast<size_t>(*row)], "XmppId");
            if (!jid.empty()) {
                willRefreshTableview_ = false;
                if (manager) manager->removeSessionById(jid);
                willRefreshTableview_ = true;
                cell.hideUtilityButtonsAnimated(false);
                rows_.erase(rows_.begin() + *row);
                tableView()->deleteRowsAtIndexPaths({toolkit::IndexPath{0, *row}});
            }
        }
    } else if (index == 0) {
        if (cell.hasNotRead() && manager) {
            if (cell.chatType() == 2) manager->clearNotReadMsgByGroupId(cell.jid());
            else manager->clearNotReadMsgByJid(cell.jid());
        }
        cell.hideUtilityButtonsAnimated(true);
    }
    reloadTableView();
}
