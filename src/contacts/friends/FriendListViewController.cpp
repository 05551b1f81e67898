/*
 * Builds a two-group friend table from the store's friend rows and keeps it current with the IM
 * layer. updateFriendList rebuilds everything from scratch on load and on each friend-list
 * notification: the friend items, the two title items and the flat rows_ vector that every table
 * callback indexes. rows_ holds exactly what is visible, which is each title followed by its
 * children when that title is open. selectRow splices children into or out of rows_ in place, and
 * friendIsExpanded_ carries the friend group's open state across rebuilds. Tapping a friend pushes
 * a user card for its XmppId.
 */
#include "contacts/friends/FriendListViewController.h"

#include "contacts/card/FYViewController.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/friends/AddIndexViewController.h"
#include "contacts/friends/FriendListCell.h"
#include "contacts/friends/FriendTitleListCell.h"

#include "general/categories/UIColorUtility.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

FriendListViewController::FriendListViewController(QWidget* parent) : ContactsTableScreen(parent) {
    setObjectName("FriendListViewController");
}

void FriendListViewController::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    // The callback is hopped onto the main queue, so the screen may be gone when it runs; the
    // QPointer is then null and the update is skipped.
    QPointer<FriendListViewController> self(this);
    base::NotificationCenter::defaultCenter().addObserver(ImNotifications::kFriendListUpdate, [self](const base::Notification&) {
        base::MainQueue::shared()->async([self] {
            if (self) self->updateFriendList();
        });
    }, this);
    toolkit::setBackgroundColor(this, toolkit::rgba(0xEAEAEA));
    setTitle(QString::fromStdString(LocalizedStrings::text("contact_tab_friend")));
    auto* add = new toolkit::BarButtonItem(QString::fromStdString(LocalizedStrings::text("common_add")), [this] { onAddClick(); });
    add->setObjectName("addItem");
    navigationItem()->setRightBarButtonItem(add);
    makeTableView(UIColorUtility::zarvoTableDefaultColor());
    layoutSubviews();
    // Runs after makeTableView so the first fill reaches a table; earlier, the null check in
    // updateFriendList would skip reloadData.
    updateFriendList();
}

void FriendListViewController::updateFriendList() {
    // All three lists are emptied so rows_ never keeps items from an earlier build whose children
    // no longer match.
    friends_.clear();
    blackList_.clear();
    rows_.clear();
    auto db = ContactsIm::store();
    auto manager = ContactsIm::manager();
    // With no store, or a value that is not an array, the friend group stays empty and its title
    // reads "0/0".
    const base::Value stored = db ? db->selectFriendList() : base::Value();
    size_t online = 0;
    if (stored.is_array()) {
        for (const auto& row : stored) {
            auto item = std::make_shared<FriendNodeItem>();
            item->contentValue = row;
            // Online friends are inserted at index `online`, which then grows, so they keep store
            // order at the front and offline ones follow. For example, A (offline), B (online), C
            // (online) gives [A], then [B, A], then [B, C, A], counted "2/3".
            if (manager && manager->isUserOnline(PayloadJson::text(row, "XmppId")))
                friends_.insert(friends_.begin() + static_cast<long>(online++), item);
            else friends_.push_back(item);
        }
    }
    // Only the final friend is marked, which the cell uses for its last-row look.
    if (!friends_.empty()) friends_.back()->isLast = true;
    friendTitle_ = std::make_shared<FriendNodeItem>();
    friendTitle_->isParentNode = true;
    friendTitle_->name = LocalizedStrings::text("contact_tab_friend");
    friendTitle_->descInfo = std::to_string(online) + "/" + std::to_string(friends_.size());
    friendTitle_->children = friends_;
    // Copying the remembered state keeps the friend group open or closed across rebuilds; the
    // black list title is rebuilt closed each time.
    friendTitle_->expanded = friendIsExpanded_;
    rows_.push_back(friendTitle_);
    // Children go right after their title only when it is open, which is the layout selectRow
    // relies on when it erases.
    if (friendIsExpanded_) rows_.insert(rows_.end(), friends_.begin(), friends_.end());
    blackTitle_ = std::make_shared<FriendNodeItem>();
    blackTitle_->isParentNode = true;
    blackTitle_->name = LocalizedStrings::text("common_black_list");
    // The black list title's children are the just-cleared blackList_, so opening it splices no
    // rows.
    blackTitle_->children = blackList_;
    rows_.push_back(blackTitle_);
    if (tableView()) tableView()->reloadData();
}

void FriendListViewController::onAddClick() {
    if (navigationController()) navigationController()->pushViewController(new AddIndexViewController, true);
}

int FriendListViewController::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

double FriendListViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // Indexes the same rows_ whose size numberOfRowsInSection reported; at() throws rather than
    // reading past the end.
    const FriendNodeItem& item = *rows_.at(static_cast<size_t>(indexPath.row));
    if (item.isParentNode) return FriendTitleListCell::getCellHeight();
    // A friend's height depends on the length of its DescInfo text, while titles share one height.
    return FriendListCell::getCellHeightForDesc(PayloadJson::text(item.contentValue, "DescInfo"));
}

toolkit::TableViewCell* FriendListViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                      const toolkit::IndexPath& indexPath) {
    const FriendNodeItem& item = *rows_.at(static_cast<size_t>(indexPath.row));
    if (item.isParentNode) {
        // Separate reuse identifiers keep title cells and friend cells apart, so the static_cast
        // matches the class created under each identifier.
        auto* cell = static_cast<FriendTitleListCell*>(tableView.dequeueReusableCellWithIdentifier("Parent Node Cell"));
        if (!cell) cell = new FriendTitleListCell("Parent Node Cell");
        cell->setTitle(QString::fromStdString(item.name));
        // The black list title has no descInfo, so its count label is set empty.
        cell->setDesc(item.descInfo ? QString::fromStdString(*item.descInfo) : QString());
        cell->setExpanded(item.expanded);
        cell->refresh();
        return cell;
    }
    auto* cell = static_cast<FriendListCell*>(tableView.dequeueReusableCellWithIdentifier("Node Cell"));
    if (!cell) cell = new FriendListCell("Node Cell");
    cell->setUserInfoDic(item.contentValue);
    cell->setIsLast(item.isLast);
    cell->refreshUI();
    return cell;
}

void FriendListViewController::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void FriendListViewController::selectRow(int row) {
    // Rows outside rows_ are ignored.
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    // Holds its own shared pointer, so the item stays alive while rows_ is changed below.
    const FriendNodeItemPtr item = rows_[static_cast<size_t>(row)];
    if (item->isParentNode) {
        // The visible title cell is updated at once so its arrow turns. After the reload,
        // cellForRowAtIndexPath sets the same state again, and setExpanded ignores that because
        // nothing has changed.
        item->expanded = !item->expanded;
        if (auto* cell = qobject_cast<FriendTitleListCell*>(tableView()->cellForRowAtIndexPath({0, row})))
            cell->setExpanded(item->expanded);
        if (item->expanded) {
            // Opening inserts the children right after the title. For example, the friends title
            // at row 0 with 3 friends puts them at rows 1–3.
            rows_.insert(rows_.begin() + row + 1, item->children.begin(), item->children.end());
        } else {
            // Erases exactly children.size() rows after the title. This holds because an open
            // title's children are always the rows directly below it.
            rows_.erase(rows_.begin() + row + 1, rows_.begin() + row + 1 + static_cast<long>(item->children.size()));
        }
        // Only the friend group's state is remembered for the next rebuild.
        if (item == friendTitle_) friendIsExpanded_ = item->expanded;
        tableView()->reloadData();
        return;
    }
    const std::string jid = PayloadJson::text(item->contentValue, "XmppId");
    auto* card = new FYViewController;
    card->setUserId(jid);
    auto manager = ContactsIm::manager();
    card->setUserInfo(manager ? manager->getUserInfoByUserId(jid) : base::Value());
    // Without a navigation controller nothing takes the card, so it is deleted.
    if (navigationController()) navigationController()->pushViewController(card, true);
    else delete card;
}
