/*
 * Lists friend requests read once from the store when the view loads, one FriendNotifyCell per
 * request. Tapping a row opens that request's detail screen; a cell's agree button comes back
 * here. Agreeing keeps the request, starts a FriendAnswerWait and sends the agreement on the
 * global queue; the wait's success opens the chat with the kept request.
 */
#include "contacts/requests/FriendNotifyViewController.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/requests/AddFriendViewController.h"
#include "contacts/requests/FriendAnswerWait.h"
#include "contacts/requests/FriendRequestChat.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"

FriendNotifyViewController::FriendNotifyViewController(QWidget* parent) : ContactsTableScreen(parent) {
    setObjectName("FriendNotifyViewController");
}

void FriendNotifyViewController::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    wait_ = new FriendAnswerWait(view(), [this] { openChatSession(); }, this);
    auto db = ContactsIm::store();
    // A missing store or a non-array result leaves the list empty. The list is not reread after an
    // agree, so rows keep the states they were loaded with.
    const base::Value rows = db ? db->selectFriendNotifys() : base::Value();
    if (rows.is_array()) rows_.assign(rows.begin(), rows.end());
    setTitle(QStringLiteral("新朋友"));
    makeTableView(UIColorUtility::zarvoTableDefaultColor());
    tableView()->reloadData();
    layoutSubviews();
}

int FriendNotifyViewController::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

double FriendNotifyViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return FriendNotifyCell::getCellHeight();
}

toolkit::TableViewCell* FriendNotifyViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                        const toolkit::IndexPath& indexPath) {
    // Cells under this identifier are always FriendNotifyCells; the delegate is set once, on
    // creation.
    auto* cell = static_cast<FriendNotifyCell*>(tableView.dequeueReusableCellWithIdentifier("Notify Cell"));
    if (!cell) {
        cell = new FriendNotifyCell("Notify Cell");
        cell->setDelegate(this);
    }
    cell->setUserDic(rows_.at(static_cast<size_t>(indexPath.row)));
    cell->refreshUI();
    return cell;
}

void FriendNotifyViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath);
    const base::Value& row = rows_.at(static_cast<size_t>(indexPath.row));
    // Rows without a JID do nothing.
    if (PayloadJson::text(row, "XmppId").empty() || !navigationController()) return;
    auto* request = new AddFriendViewController;
    request->setUserInfoDic(row);
    navigationController()->pushViewController(request, true);
}

void FriendNotifyViewController::agreeAddFriendWihtUserInfoDic(const base::Value& request) {
    const std::string jid = PayloadJson::text(request, "XmppId");
    if (jid.empty()) return;
    // Kept for openChatSession; a later agree replaces it, just as begin replaces the awaited JID.
    currentAgreeDic_ = request;
    wait_->begin(jid);
    base::GlobalQueue::shared()->async([jid] {
        if (auto manager = ContactsIm::manager()) manager->agreeFriendRequestWithXmppId(jid);
    });
}

void FriendNotifyViewController::openChatSession() {
    FriendRequestChat::open(navigationController(), PayloadJson::text(currentAgreeDic_, "XmppId"),
                            PayloadJson::text(currentAgreeDic_, "Name"));
}
