/*
 * Builds the explore tab's list from a fixed row table and routes taps to screens or queued
 * actions. rowsFor turns two facts about the user into an ordered list of keys, where "Cap" marks
 * a 10-high spacer. cellForRowAtIndexPath looks each key up in kExploreRows, while
 * didSelectRowAtIndexPath compares it directly. A font change reloads the list because row heights
 * follow the font, and a user-type change rebuilds the keys. Both observers are registered with
 * this view as owner and removed in the destructor.
 */
#include "profile/explore/ExploreView.h"

#include "profile/common/ProfileNeighbours.h"
#include "profile/common/ProfileSettings.h"
#include "profile/common/ProfileStyle.h"
#include "profile/common/TabNavigation.h"
#include "profile/dressup/ZRDressUpController.h"
#include "profile/explore/ScanCodeTableViewCell.h"
#include "profile/files/FileManagerViewController.h"
#include "profile/me/MySelfView.h"
#include "profile/me/ZRCommonCell.h"
#include "profile/qrcode/QrTextDispatcher.h"
#include "profile/qrcode/ZCZBarViewController.h"

#include "app/tabs/ZarvoMainVC.h"
#include "app/web/ZarvoWebView.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

namespace {

// One entry per tool row. titleText is used only when titleKey is null, and first and last are
// applied once, when the cell is created.
struct ExploreRow {
    const char* key;
    const char* icon;
    const char* titleKey;  // a string-table key, else the text itself (titleText)
    const char* titleText;
    bool disclosure;
    bool first;
    bool last;
};

const ExploreRow kExploreRows[] = {
    {"ScanCode", "QRCode", "explore_tab_qrcode", nullptr, true, true, false},
    {"zrDressUp", "specific_character.png", "explore_tab_personality_dress_up", nullptr, true, false, false},
    {"fileManager", "groupshare_localfile_normal.png", "explore_tab_my_file", nullptr, true, false, true},
    {"orderManager", "orderManager.png", nullptr, "订单管理", true, false, true},
    {"oneclickclear", "explore_notice.png", "explore_tab_onekeyread", nullptr, false, true, true},
    {"clearSessionList", "explore_notice.png", "explore_tab_clear_message_list", nullptr, false, true, true},
    {"noticemanager", "explore_notice.png", nullptr, "发布公告", false, true, true},
};

// A linear search: "Cap" and any unknown key give nullptr, which cellForRowAtIndexPath draws as a
// blank spacer.
const ExploreRow* exploreRow(const std::string& key)
{
    for (const ExploreRow& row : kExploreRows)
        if (key == row.key) return &row;
    return nullptr;
}

}  // namespace

ExploreView::ExploreView(QWidget* parent) : MainTabView(parent), tableView_(new toolkit::TableView(this))
{
    setObjectName(QStringLiteral("exploreView"));
    tableView_->setObjectName(QStringLiteral("exploreTableView"));
    tableView_->setSeparatorsVisible(false);
    tableView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setBackgroundColor(tableView_, UIColorUtility::zarvoTableDefaultColor());
    rows_ = rowsFor(MySelfView::storedUserIsMerchant(), KX_IMManager::sharedInstance()->isPirunManager());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);

    base::NotificationCenter& center = base::NotificationCenter::defaultCenter();
    // The QPointer makes a notification delivered after the view is gone do nothing.
    QPointer<ExploreView> self(this);
    center.addObserver(
        ImNotifications::kNotificationCurrentFontUpdate,
        [self](const base::Notification&) {
            if (self) self->tableView_->reloadData();
        },
        this, base::MainQueue::shared());
    center.addObserver(
        MySelfView::kUserTypeInfoDidChangeNotification,
        [self](const base::Notification&) {
            if (self) self->reloadRows();
        },
        this, base::MainQueue::shared());
}

ExploreView::~ExploreView() { base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

std::vector<std::string> ExploreView::rowsFor(bool merchant, bool manager)
{
    // Example: a user who is neither merchant nor manager gets nine keys: Cap, ScanCode,
    // zrDressUp, fileManager, Cap, oneclickclear, Cap, clearSessionList, Cap. A merchant gets
    // orderManager after fileManager, and a manager gets noticemanager plus a closing Cap, so both
    // facts give eleven keys.
    std::vector<std::string> rows = {"Cap", "ScanCode", "zrDressUp", "fileManager"};
    if (merchant) rows.push_back("orderManager");
    for (const char* key : {"Cap", "oneclickclear", "Cap", "clearSessionList", "Cap"}) rows.push_back(key);
    if (manager) {
        rows.push_back("noticemanager");
        rows.push_back("Cap");
    }
    return rows;
}

std::string ExploreView::orderManagerUrl() { return ProfileSettings::serviceWebSite() + "/api/order/index.velko"; }

void ExploreView::reloadRows()
{
    // Reads both facts again, as the constructor does, so a change of merchant or manager status
    // adds or removes rows.
    rows_ = rowsFor(MySelfView::storedUserIsMerchant(), KX_IMManager::sharedInstance()->isPirunManager());
    tableView_->reloadData();
}

void ExploreView::setVisible(bool visible)
{
    MainTabView::setVisible(visible);
    if (visible) {
        if (ZarvoMainVC* root = rootViewController())
            root->navigationItem()->setTitle(ProfileStyle::text("tab_title_explore"));
    }
}

void ExploreView::setNotReadCount(int64_t count, const std::string& key)
{
    if (key.empty()) return;
    // A repeated key overwrites its count, and the whole list is reloaded after each call.
    counts_[key] = count;
    tableView_->reloadData();
}

void ExploreView::resizeEvent(QResizeEvent* event)
{
    MainTabView::resizeEvent(event);
    tableView_->setGeometry(0, 0, width(), height());
}

int ExploreView::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

double ExploreView::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath)
{
    // The row index must be within rows_. This holds while reloadData follows every change of
    // rows_, as reloadRows does.
    const std::string& key = rows_[static_cast<size_t>(indexPath.row)];
    if (key == "Cap") return 10;
    // Font size + 32 for the scanner row, e.g. 50 at size 18.
    if (key == "ScanCode") return ScanCodeTableViewCell::getCellHeight();
    return ZRCommonCell::getCellHeight();
}

toolkit::TableViewCell* ExploreView::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                           const toolkit::IndexPath& indexPath)
{
    const std::string& key = rows_[static_cast<size_t>(indexPath.row)];
    const ExploreRow* row = exploreRow(key);
    if (!row) {
        // All spacers share one reuse identifier and are transparent and unselectable, so only the
        // list background shows.
        toolkit::TableViewCell* cell = tableView.dequeueReusableCellWithIdentifier("Cell");
        if (!cell) {
            cell = new toolkit::TableViewCell("Cell");
            cell->setSeparatorVisible(false);
            cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
            toolkit::setBackgroundColor(cell, Qt::transparent);
        }
        return cell;
    }
    // Each tool has its own identifier, so a reused cell always comes from the same key, and the
    // disclosure and first/last settings made only on creation stay correct.
    const QString identifier = QString::fromUtf8(row->key) + " Cell";
    auto* cell = qobject_cast<ZRCommonCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new ZRCommonCell(identifier);
        cell->setObjectName(QString::fromUtf8(row->key) + "Row");
        if (row->disclosure) cell->setAccessoryType(toolkit::TableViewCell::Accessory::DisclosureIndicator);
        if (row->first) cell->setIsFirst(true);
        if (row->last) cell->setIsLast(true);
    }
    // Icon and title are set and refeshUI is called on every use, so a reload after a font change
    // also reaches cells that already exist.
    cell->setIconImage(UIImageBrom::imageWithName(row->icon));
    cell->setTitle(row->titleKey ? ProfileStyle::text(row->titleKey) : QString::fromUtf8(row->titleText));
    cell->refeshUI();
    return cell;
}

void ExploreView::push(QWidget* screen) { TabNavigation::push(rootViewController(), screen); }

void ExploreView::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    const std::string key = rows_[static_cast<size_t>(indexPath.row)];
    // Spacer "Cap" rows match no branch, so tapping one only deselects it.
    if (key == "ScanCode") {
        TabNavigation::presentScanner(rootViewController());
    } else if (key == "zrDressUp") {
        push(new ZRDressUpController);
    } else if (key == "fileManager") {
        push(new FileManagerViewController);
    } else if (key == "orderManager") {
        auto* browser = new ZarvoWebView;
        browser->setUrl(orderManagerUrl());
        browser->setNavBarHidden(true);
        browser->setFromOrderManager(true);
        push(browser);
    } else if (key == "oneclickclear") {
        // Both clearing actions are queued on the shared global queue; the tap returns at once and
        // the list is not reloaded here.
        base::GlobalQueue::shared()->async([] { KX_IMManager::sharedInstance()->clearAllNoRead(); });
    } else if (key == "clearSessionList") {
        base::GlobalQueue::shared()->async([] {
            auto manager = KX_IMManager::sharedInstance();
            manager->clearAllNoRead();
            // Unread counts are cleared before the conversation list is deleted, within one queued
            // task.
            manager->deleteSessionList();
        });
    } else if (key == "noticemanager") {
        push(ProfileNeighbours::shared().makeBusinessNotice());
    }
}
