/*
 * Shows the contacts tab as a table of two sections: section 0 is one row holding the entry strip,
 * and section 1 is the rows_ snapshot of the shared tree. ContactTreeLoader builds the tree and
 * calls back reloadTree, which copies the visible rows and reloads the table. A department tap
 * changes the shared tree and then takes the snapshot again. Notifications are moved to the main
 * queue behind a QPointer. The strip is built with the first entry-row cell, and updateFont lays
 * it out again on font changes and on resizes of its row.
 */
#include "contacts/tree/UserListView.h"

#include "contacts/common/Hairline.h"
#include "im/contacts/ZarvoContactDatasourceManager.h"

#include "contacts/card/FYViewController.h"
#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/friends/FriendListViewController.h"
#include "contacts/groups/GroupListVC.h"
#include "contacts/session/MessageHelperVC.h"
#include "contacts/tree/ContactTreeLoader.h"
#include "contacts/tree/EntryButton.h"
#include "contacts/tree/TreeRows.h"

#include "app/seams/PublicNumberScreens.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/categories/UIColorUtility.h"
#include "general/markup/ChatFontSize.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QShowEvent>
#include <QPointer>

#include <cmath>

namespace {

QString localized(const char* key) { return QString::fromStdString(LocalizedStrings::text(key)); }

}  // namespace

UserListView::UserListView(QWidget* parent) : MainTabView(parent), tableView_(new toolkit::TableView(this)) {
    setObjectName("userListView");
    auto manager = ContactsIm::manager();
    // Without a manager, the group button is still shown.
    hasGroupList_ = manager ? manager->hasGroupList() : true;
    // Starts the build now; the table is filled when the loader's reload comes back on the main
    // queue.
    loadContractList();
    tableView_->setObjectName("tableView");
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, UIColorUtility::zarvoTableDefaultColor());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    auto& center = base::NotificationCenter::defaultCenter();
    QPointer<UserListView> self(this);
    center.addObserver(ImNotifications::kUserListUpdate, [self](const base::Notification&) {
        // Posted from the first sync's queue: the loader only queues work.
        base::MainQueue::shared()->async([self] {
            // The pointer is checked on the main queue, because the view may be gone by the time
            // the queued block runs.
            if (self) self->loadContractList();
        });
    }, this);
    center.addObserver(ImNotifications::kNotificationCurrentFontUpdate, [self](const base::Notification&) {
        base::MainQueue::shared()->async([self] {
            if (self) self->updateFont();
        });
    }, this);
}

UserListView::~UserListView() {
    // Observers are removed first and the table loses its data source and delegate, so neither a
    // notification nor the table calls into a view being destroyed.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    tableView_->setDataSource(nullptr);
    tableView_->setDelegate(nullptr);
}

void UserListView::resizeEvent(QResizeEvent* event) {
    MainTabView::resizeEvent(event);
    tableView_->setGeometry(0, 0, width(), height());
    // The strip exists only once the entry row has been made.
    if (strip_) updateFont();
}

void UserListView::loadContractList() {
    // The reload captures this as a raw pointer; the loader runs it only while the view, as
    // receiver, lives.
    ContactTreeLoader::load(this, [this] { reloadTree(); });
}

void UserListView::reloadTree() {
    // This is a copy of the visible rows: later changes to the shared tree reach this view only at
    // the next reload.
    rows_ = ZarvoContactDatasourceManager::getInstance().ZarvoDataSourceItem();
    tableView_->reloadData();
}

// --- the entry buttons

QWidget* UserListView::initTableViewHeader(QWidget* parent) {
    strip_ = new QWidget(parent);
    strip_->setObjectName("entryStrip");
    // The row gets its width from the table after it is made, and a hidden
    // tab's rows get theirs only when the tab shows.
    parent->installEventFilter(this);
    toolkit::setBackgroundColor(strip_, Qt::white);
    stripLine_ = new QWidget(strip_);
    toolkit::setBackgroundColor(stripLine_, toolkit::rgba(0xA1A1A1));
    // Each button calls its handler through a member pointer, so all four are made the same way.
    auto make = [this](const char* icon, const char* key, const char* name, void (UserListView::*action)()) {
        auto* button = new EntryButton(ContactImages::named(icon), localized(key), strip_);
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, [this, action] { (this->*action)(); });
        return button;
    };
    friendBtn_ = make("buddy_header_icon_newfriend.png", "contact_tab_friend", "friendBtn", &UserListView::friendBtnHandle);
    // Without a group list there are three buttons, and updateFont spreads them over the row.
    if (hasGroupList_)
        groupBtn_ = make("buddy_header_icon_group.png", "contact_tab_group", "groupBtn", &UserListView::groupBtnHandle);
    notReadBtn_ = make("buddy_header_icon_discussGroup.png", "contact_tab_not_read", "notReadBtn",
                       &UserListView::notReadBtnHandle);
    publicNumberBtn_ = make("buddy_header_icon_public@3x.png", "contact_tab_public_number", "publicNumberBtn",
                            &UserListView::onPublicNumberClick);
    updateFont();
    return strip_;
}

void UserListView::updateFont() {
    if (!strip_) return;
    // d is the offset from size 18, truncated. At size 20, d is 2, the side is 78 and the titles
    // are 16.
    const int d = static_cast<int>(std::trunc(ChatFontSize::currentFontSize() - 18));
    const double side = 76 + d;
    const double titleSize = 15 + d / 2.0;
    std::vector<EntryButton*> buttons{friendBtn_};
    if (groupBtn_) buttons.push_back(groupBtn_);
    buttons.push_back(notReadBtn_);
    buttons.push_back(publicNumberBtn_);
    const double n = static_cast<double>(buttons.size());
    const double rowWidth = strip_->parentWidget()->width();
    // The gaps are equal at both ends and between buttons. For example, four buttons of 76 across
    // 400 give (400 - 304) / 5 = 19.2.
    const double gap = (rowWidth - n * side) / (n + 1);
    // The strip fills its row, with the line along the row's bottom.
    const double height = std::min(side + 10, kEntryRowHeight);
    // At the largest sizes the titles would run past the row's bottom: they
    // rise just enough to show whole.
    const QFont titleFont = toolkit::Fonts::systemFont(titleSize);
    // At d 0 the top is 57, unless 76 minus the title font's line height is smaller.
    const double titleTop = std::min(57 + d / 2.0, std::min(side, height) - QFontMetricsF(titleFont).height());
    for (size_t k = 0; k < buttons.size(); ++k) {
        EntryButton* button = buttons[k];
        toolkit::setFrame(button, gap + k * (side + gap), 0, side, side);
        button->setFont(titleFont);
        // The icon is centred across the button; the public account icon sits two points higher.
        button->setIconOrigin(QPointF((side - EntryButton::kIconSide) / 2, button == publicNumberBtn_ ? 13 : 15));
        button->setTitleTop(titleTop);
    }
    toolkit::setFrame(strip_, 0, 0, rowWidth, height);
    toolkit::setFrame(stripLine_, Hairline::snap(QRectF(0, height - 0.5, rowWidth, 0.5)));
}

bool UserListView::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the row that holds the strip matter; the event still goes on to the base
    // filter.
    if (event->type() == QEvent::Resize && strip_ && watched == strip_->parentWidget()) updateFont();
    return MainTabView::eventFilter(watched, event);
}

void UserListView::push(toolkit::ViewController* screen) {
    ZarvoMainVC* root = rootViewController();
    toolkit::NavigationController* navigation = root ? root->navigationController() : nullptr;
    // Callers hand over new screens, so without a navigation controller the screen is deleted
    // instead of shown.
    if (navigation) navigation->pushViewController(screen, true);
    else delete screen;
}

void UserListView::friendBtnHandle() { push(new FriendListViewController); }
void UserListView::groupBtnHandle() { push(new GroupListVC); }
void UserListView::notReadBtnHandle() { push(new MessageHelperVC); }
void UserListView::onPublicNumberClick() { push(PublicNumberScreens::shared().makePublicNumberVC()); }

// --- the table

int UserListView::numberOfSectionsInTableView(toolkit::TableView&) { return 2; }

int UserListView::numberOfRowsInSection(toolkit::TableView&, int section) {
    // Section 0 holds only the entry row; section 1 has one row per snapshot item.
    return section == 0 ? 1 : static_cast<int>(rows_.size());
}

double UserListView::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    if (indexPath.section == 0) return kEntryRowHeight;
    // at() throws for a row beyond the snapshot rather than reading past it.
    return TreeRows::heightOf(*rows_.at(static_cast<size_t>(indexPath.row)));
}

toolkit::TableViewCell* UserListView::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                          const toolkit::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto* cell = tableView.dequeueReusableCellWithIdentifier("topcell");
        if (!cell) {
            cell = new toolkit::TableViewCell("topcell");
            cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
            cell->setSeparatorVisible(false);
            // The strip is built only with the first entry-row cell; a reused cell brings its
            // strip along.
            initTableViewHeader(cell->contentView())->show();
        }
        return cell;
    }
    return TreeRows::cellFor(tableView, *rows_.at(static_cast<size_t>(indexPath.row)));
}

void UserListView::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath);
    // Only tree rows react here; the entry row's buttons take their own clicks.
    if (indexPath.section == 1) selectTreeRow(indexPath.row);
}

void UserListView::selectTreeRow(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    const ZarvoDatasourceItemPtr item = rows_[static_cast<size_t>(row)];
    if (item->isParentNode) {
        // The cell is looked up so its arrow turns at once; the reload after it brings in the
        // opened or closed branch.
        TreeRows::toggleDepartment(*tableView_, rows_, row, tableView_->cellForRowAtIndexPath({1, row}));
        reloadTree();
        return;
    }
    auto* card = new FYViewController;
    card->setUserId(item->jid);
    auto manager = ContactsIm::manager();
    // Without a manager, the card gets an empty value as user info.
    card->setUserInfo(manager ? manager->getUserInfoByUserId(item->jid) : base::Value());
    push(card);
}

// --- showing and hiding

// The people's unread badges are read as their rows are filled: the rows on
// show are filled again whenever the tree comes into view, so they show the
// counts of now, not those of when the tree was last opened or closed.
void UserListView::showEvent(QShowEvent* event) {
    MainTabView::showEvent(event);
    // Spontaneous shows, which come from the window system, do not refill the table.
    if (!event->spontaneous()) tableView_->reloadData();
}

// A tab change, not the return from a card: that leaves the tree where the
// user had scrolled it.
void UserListView::tabDidShow() {
    ZarvoMainVC* root = rootViewController();
    if (!root) return;
    root->setTitle(localized("tab_title_contact"));
    // While the tab shows, the search bar of the root's search controller becomes this table's
    // header.
    tableView_->setTableHeaderView(root->mySearchDisplayController()->searchBar());
    // To the very top: the search bar above the first row stays in reach (a
    // desktop cannot pull the list down to uncover it).
    tableView_->setContentOffset(QPointF(0, 0), false);
}

// The search bar leaves the table again when the tab hides.
void UserListView::tabDidHide() { tableView_->takeTableHeaderView(); }
