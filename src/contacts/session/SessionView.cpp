#include "contacts/session/SessionView.h"

#include "contacts/common/ContactsIm.h"
#include "contacts/requests/FriendNotifyViewController.h"
#include "contacts/session/HeaderLoadingView.h"
#include "contacts/session/SessionCellV2.h"
#include "contacts/session/SessionListBuilder.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ChatScreens.h"
#include "app/seams/GroupScreens.h"
#include "app/seams/PublicNumberScreens.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/categories/UIColorUtility.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationItem.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "base/SerialQueue.h"

#include <QEvent>
#include <QHideEvent>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <unordered_map>

using base::Value;

namespace {

constexpr double kScrollQuiet = 0.3;

std::string rowKey(const Value& row) { return PayloadJson::text(row, "XmppId"); }

}  // namespace

SessionView::SessionView(QWidget* parent)
    : MainTabView(parent),
      tableView_(new toolkit::TableView(this)),
      readerQueue_(base::SerialQueue::create(kReaderListQueue)) {
    setObjectName("sessionView");
    auto& center = base::NotificationCenter::defaultCenter();
    QPointer<SessionView> self(this);
    for (const char* name : {ImNotifications::kNotificationSessionListUpdate, ImNotifications::kNotificationSessionListRemove}) {
        center.addObserver(name, [self](const base::Notification&) {
            if (self) self->refreshTableView();
        }, this);
    }
    center.addObserver(ImNotifications::kAppWorkStateChange, [self](const base::Notification&) {
        if (self) self->updateNavBar();
    }, this);
    center.addObserver(ImNotifications::kMsgNotReadCountChange, [self](const base::Notification& note) {
        const bool all = note.object.is_null();
        base::MainQueue::shared()->async([self, all] {
            if (!self) return;
            self->updateNavBar();
            if (all) self->tableView_->reloadData();
        });
    }, this);
    center.addObserver(ImNotifications::kNotificationCurrentFontUpdate, [self](const base::Notification&) {
        base::MainQueue::shared()->async([self] {
            if (!self) return;
            self->rowHeight_ = SessionCellV2::getCellHeight();
            self->tableView_->reloadData();
        });
    }, this);

    tableView_->setObjectName("tableView");
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, UIColorUtility::zarvoTableDefaultColor());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    tableView_->viewport()->installEventFilter(this);
    rowHeight_ = SessionCellV2::getCellHeight();
    tableView_->registerCell(SessionCellV2::reuseIdentifier(1), [this]() -> toolkit::TableViewCell* {
        while (!readyCells_.empty()) {
            QPointer<SessionCellV2> cell = readyCells_.back();
            readyCells_.pop_back();
            if (cell) return cell;
        }
        return SessionCellV2::make(1, this);
    });
    reloadTableView();
    if (!loaded_) {
        QPointer<SessionView> self(this);
        base::MainQueue::shared()->async([self] {
            if (self && !self->loaded_) self->prepareRowCells();
        });
    }
}

SessionView::~SessionView() {
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    toolkit::DelayedCalls::cancelAll(this);
    if (loadingView_) delete loadingView_.data();
    tableView_->setDataSource(nullptr);
    tableView_->setDelegate(nullptr);
}

void SessionView::resizeEvent(QResizeEvent* event) {
    MainTabView::resizeEvent(event);
    tableView_->setGeometry(0, 0, width(), height());
}

SessionCellV2* SessionView::currentCell() const { return currentCell_; }
HeaderLoadingView* SessionView::loadingView() const { return loadingView_; }

// --- the list

void SessionView::reloadTableView() {
    if (!willRefreshTableview_) return;
    ++rebuilding_;
    QPointer<SessionView> self(this);
    base::GlobalQueue::shared()->async([self] {
        auto manager = ContactsIm::manager();
        auto db = ContactsIm::store();
        const Value notify = db ? db->getLastFriendNotify() : Value();
        Value sessions = manager ? manager->getSessionList() : Value();
        Value rows = SessionListBuilder::build(std::move(sessions), notify, [&manager](const std::string& jid) {
            return manager && manager->isStickWithJid(jid);
        });
        base::MainQueue::shared()->async([self, rows = std::move(rows)]() mutable {
            if (!self) return;
            --self->rebuilding_;
            std::vector<Value> list;
            list.reserve(rows.size());
            for (auto& row : rows) list.push_back(std::move(row));
            self->install(std::move(list));
        });
    });
}

void SessionView::prepareRowCells() {
    const int tall = testAttribute(Qt::WA_Resized) ? height() : (screen() ? screen()->availableGeometry().height() : 800);
    const size_t wanted = static_cast<size_t>(std::ceil(tall / rowHeight_)) + 1;
    QWidget* viewport = tableView_->viewport();
    while (readyCells_.size() < wanted) {
        SessionCellV2* cell = SessionCellV2::make(1, this, viewport);
        cell->ensurePolished();
        cell->resize(viewport->width(), static_cast<int>(rowHeight_));
        readyCells_.emplace_back(cell);
    }
}

// The people of the rows the first list shows are read from the store in
// one go, not one read per row.
void SessionView::readShownHeadFiles() {
    shownHeadFiles_.clear();
    auto db = ContactsIm::store();
    if (!db) return;
    const double tall = tableView_->viewport()->height() > 0 ? tableView_->viewport()->height() : height();
    const size_t shown = std::min(rows_.size(), static_cast<size_t>(std::ceil(tall / rowHeight_)) + 1);
    IMDataManager::IdList jids;
    for (size_t i = 0; i < shown; ++i)
        if (PayloadJson::integer(rows_[i], "ChatType") == 1) jids.push_back(rowKey(rows_[i]));
    if (jids.empty()) return;
    const Value users = db->selectUsersDicByXmppIds(jids);
    if (!users.is_object()) return;
    for (const auto& jid : jids) {
        auto found = users.find(jid);
        shownHeadFiles_[jid] = found != users.end() ? PayloadJson::text(*found, "HeaderSrc") : std::string();
    }
}

// The list rebuilds once the news has paused; a stream of news that never
// pauses is not allowed to hold it back longer than kRebuildLongestWait.
void SessionView::refreshTableView() {
    const double now = toolkit::DelayedCalls::now();
    if (rebuildWaitingSince_ < 0) rebuildWaitingSince_ = now;
    const double waited = now - rebuildWaitingSince_;
    toolkit::DelayedCalls::cancel(this, "reloadTableView");
    toolkit::DelayedCalls::after(this, std::clamp(kRebuildLongestWait - waited, 0.0, kRebuildPause), [this] {
        rebuildWaitingSince_ = -1;
        reloadTableView();
    }, "reloadTableView");
}

// Brings the table from the rows it shows to `next` by removals, moves,
// insertions and reloads of the rows that differ; the first list is loaded
// whole.
void SessionView::install(std::vector<Value> next) {
    rowHeight_ = SessionCellV2::getCellHeight();
    if (!loaded_) {
        loaded_ = true;
        rows_ = std::move(next);
        readShownHeadFiles();
        tableView_->reloadData();
        shownHeadFiles_.clear();
        rebuildUnreadRows();
        return;
    }
    using toolkit::IndexPath;
    // The table keeps its first visible row in place when rows go in above
    // it; a list read from its very top stays at the top, so a conversation
    // that comes to the top is seen there.
    const bool atTop = tableView_->contentOffset().y() <= 0;
    std::unordered_map<std::string, size_t> wanted;
    for (size_t i = 0; i < next.size(); ++i) wanted.emplace(rowKey(next[i]), i);
    // The rows that stay keep their cells: the longest run of shown rows
    // whose places in `next` keep their order. Every other shown row goes
    // and every other row of `next` comes in, each in one batch (a table
    // change per row would lay the table out once per row).
    std::vector<long> place(rows_.size(), -1);
    for (size_t i = 0; i < rows_.size(); ++i) {
        auto found = wanted.find(rowKey(rows_[i]));
        if (found != wanted.end()) place[i] = static_cast<long>(found->second);
    }
    std::vector<size_t> tails;                       // index into rows_ of the run's tail per length
    std::vector<long> previous(rows_.size(), -1);   // the row before each in its run
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (place[i] < 0) continue;
        auto at = std::lower_bound(tails.begin(), tails.end(), place[i],
                                   [&place](size_t t, long p) { return place[t] < p; });
        if (at != tails.begin()) previous[i] = static_cast<long>(*(at - 1));
        if (at == tails.end()) tails.push_back(i);
        else *at = i;
    }
    std::vector<bool> stays(rows_.size(), false);
    std::vector<bool> stayed(next.size(), false);
    for (long i = tails.empty() ? -1 : static_cast<long>(tails.back()); i >= 0; i = previous[static_cast<size_t>(i)]) {
        stays[static_cast<size_t>(i)] = true;
        stayed[static_cast<size_t>(place[static_cast<size_t>(i)])] = true;
    }
    std::vector<IndexPath> gone;
    std::vector<Value> kept;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (stays[i]) kept.push_back(std::move(rows_[i]));
        else gone.push_back({0, static_cast<int>(i)});
    }
    rows_ = std::move(kept);
    if (!gone.empty()) tableView_->deleteRowsAtIndexPaths(gone);
    // `next` in; the rows that stayed and changed are reloaded.
    std::vector<IndexPath> added;
    std::vector<IndexPath> changed;
    size_t k = 0;
    for (size_t i = 0; i < next.size(); ++i) {
        if (!stayed[i]) added.push_back({0, static_cast<int>(i)});
        else if (rows_[k++] != next[i]) changed.push_back({0, static_cast<int>(i)});
    }
    rows_ = std::move(next);
    if (!added.empty()) tableView_->insertRowsAtIndexPaths(added);
    if (!changed.empty()) tableView_->reloadRowsAtIndexPaths(changed);
    // What a row shows also hangs on the manager (a pin, a draft, a count)
    // with its dictionary unchanged: the rows on screen look again, and only
    // those that show something new are laid out again.
    for (const auto& path : tableView_->indexPathsForVisibleRows())
        if (auto* cell = static_cast<SessionCellV2*>(tableView_->cellForRowAtIndexPath(path))) cell->refreshUI();
    if (atTop && tableView_->contentOffset().y() > 0) tableView_->setContentOffset(QPointF(0, 0), false);
    if (currentCell_) swRow_ = rowOf(*currentCell_);
    rebuildUnreadRows();
}

// The unread rows are counted on the reader queue from a copy of the rows
// and handed over on the main thread.
void SessionView::rebuildUnreadRows() {
    std::vector<std::pair<std::string, bool>> keys;
    keys.reserve(rows_.size());
    for (const auto& row : rows_) keys.emplace_back(rowKey(row), PayloadJson::integer(row, "ChatType") == 2);
    QPointer<SessionView> self(this);
    readerQueue_->async([self, keys = std::move(keys)] {
        auto manager = ContactsIm::manager();
        std::vector<int> unread;
        for (size_t i = 0; i < keys.size() && manager; ++i) {
            const int64_t count = keys[i].second ? manager->getNotReadMsgCountByGroupId(keys[i].first)
                                                 : manager->getNotReadMsgCountByJid(keys[i].first);
            if (count > 0) unread.push_back(static_cast<int>(i));
        }
        base::MainQueue::shared()->async([self, unread = std::move(unread)]() mutable {
            if (self) self->unreadRows_ = std::move(unread);
        });
    });
}

int SessionView::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

double SessionView::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return rowHeight_; }

toolkit::TableViewCell* SessionView::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                         const toolkit::IndexPath& indexPath) {
    const Value& row = rows_.at(static_cast<size_t>(indexPath.row));
    SessionCellV2* cell = SessionCellV2::cellForRow(tableView, row, this);
    const std::string jid = cell->jid();
    cell->setHasNotRead(swRow_ && *swRow_ == indexPath.row);
    std::string name = PayloadJson::text(row, "Name");
    if (name.empty()) name = jid.substr(0, jid.find('@'));
    cell->setName(name);
    if (auto head = shownHeadFiles_.find(jid); head != shownHeadFiles_.end()) cell->setHeadFile(head->second);
    cell->refreshUI();
    return cell;
}

// --- title and loading bar

void SessionView::updateNavBar() {
    auto manager = ContactsIm::manager();
    const int32_t state = manager ? manager->appWorkState() : 0;
    showLoadingBar(state == 1 || state == 2);
    if (!isVisible() || !rootViewController()) return;
    switch (state) {
    case 0: rootViewController()->setTitle(QStringLiteral("未登录")); break;
    case 1: rootViewController()->setTitle(QStringLiteral("连接中...")); break;
    case 2: rootViewController()->setTitle(QStringLiteral("接收中...")); break;
    case 4: rootViewController()->setTitle(QStringLiteral("无网络连接")); break;
    default: setTitleForCount(); break;
    }
}

void SessionView::setTitleForCount() {
    QPointer<SessionView> self(this);
    base::GlobalQueue::shared()->async([self] {
        auto manager = ContactsIm::manager();
        const int64_t count = manager ? manager->getAppNotReaderCount() : 0;
        base::MainQueue::shared()->async([self, count] {
            if (!self || !self->isVisible() || !self->rootViewController()) return;
            auto manager = ContactsIm::manager();
            const int32_t state = manager ? manager->appWorkState() : 0;
            if (state == 0 || state == 1 || state == 2 || state == 4) return;
            self->rootViewController()->setTitle(count == 0 ? QStringLiteral("Pirun")
                                                            : QStringLiteral("Pirun(%1)").arg(count));
        });
    });
}

void SessionView::showLoadingBar(bool shown) {
    ZarvoMainVC* root = rootViewController();
    toolkit::NavigationController* navigation = root ? root->navigationController() : nullptr;
    if (shown) {
        if (!loadingView_ && navigation) {
            toolkit::NavigationBar* bar = navigation->navigationBar();
            loadingView_ = new HeaderLoadingView(
                QRectF(0, bar->height() - HeaderLoadingView::kHeight, bar->width(), HeaderLoadingView::kHeight), bar);
            loadingView_->show();
            loadingView_->raise();
        }
        if (root) root->setLoadingViewWithHidden(false);
    } else {
        if (root) root->setLoadingViewWithHidden(true);
        if (loadingView_) delete loadingView_.data();
    }
}

// --- showing and hiding

void SessionView::showEvent(QShowEvent* event) {
    MainTabView::showEvent(event);
    updateNavBar();
}

void SessionView::hideEvent(QHideEvent* event) {
    MainTabView::hideEvent(event);
    if (!event->spontaneous()) updateNavBar();
}

// Coming back to the tab shows the global search above the first row; coming
// back from a conversation leaves the list where the user had scrolled it.
void SessionView::tabDidShow() {
    if (ZarvoMainVC* root = rootViewController()) {
        tableView_->setTableHeaderView(root->mySearchDisplayController()->searchBar());
        // To the very top: the search bar above the first row stays in reach
        // (a desktop cannot pull the list down to uncover it).
        if (!rows_.empty()) tableView_->setContentOffset(QPointF(0, 0), false);
    }
}

void SessionView::tabDidHide() { tableView_->takeTableHeaderView(); }

// --- the unread jump

void SessionView::scrollToNotReadMsg() {
    ++currentNotReaderIndex_;
    if (currentNotReaderIndex_ >= 0 && currentNotReaderIndex_ < static_cast<int>(unreadRows_.size())) {
        const int row = unreadRows_[static_cast<size_t>(currentNotReaderIndex_)];
        if (row < static_cast<int>(rows_.size()))
            tableView_->scrollToRowAtIndexPath({0, row}, toolkit::TableView::ScrollPosition::Top, true);
        return;
    }
    currentNotReaderIndex_ = -1;
    tableView_->setContentOffset(QPointF(0, 0), true);
}

void SessionView::scrollingEnded() {
    const auto visible = tableView_->indexPathsForVisibleRows();
    if (visible.empty() || unreadRows_.empty()) return;
    const int first = visible.front().row;
    for (size_t i = 0; i < unreadRows_.size(); ++i) {
        currentNotReaderIndex_ = static_cast<int>(i);
        if (unreadRows_[i] >= first - 1) break;
    }
}

void SessionView::scrollViewDidEndDragging(toolkit::TableView&, bool willDecelerate) {
    if (!willDecelerate) scrollingEnded();
}

bool SessionView::eventFilter(QObject* watched, QEvent* event) {
    // A wheel scroll ends when the wheel has rested a moment.
    if (watched == tableView_->viewport() && event->type() == QEvent::Wheel) {
        toolkit::DelayedCalls::cancel(this, "scrollingEnded");
        toolkit::DelayedCalls::after(this, kScrollQuiet, [this] { scrollingEnded(); }, "scrollingEnded");
    }
    return MainTabView::eventFilter(watched, event);
}

// --- opening a conversation

void SessionView::closeOpenButtons() {
    if (currentCell_) currentCell_->hideUtilityButtonsAnimated(false);
    currentCell_ = nullptr;
    swRow_.reset();
}

void SessionView::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void SessionView::selectRow(int row) {
    closeOpenButtons();
    tableView_->deselectRowAtIndexPath({0, row});
    auto* cell = static_cast<SessionCellV2*>(tableView_->cellForRowAtIndexPath({0, row}));
    if (!cell || cell->jid().empty()) return;
    unreadRows_.erase(std::remove(unreadRows_.begin(), unreadRows_.end(), row), unreadRows_.end());
    auto manager = ContactsIm::manager();
    const std::string jid = cell->jid();
    const std::string name = cell->name();
    toolkit::ViewController* screen = nullptr;
    switch (cell->chatType()) {
    case 1:
        if (manager) manager->clearNotReadMsgByJid(jid);
        screen = ChatScreens::shared().makeChatVC(jid, name);
        break;
    case 2:
        if (manager) manager->clearNotReadMsgByGroupId(jid);
        screen = GroupScreens::shared().makeGroupChatVC(jid, name);
        break;
    case 3:
        if (jid.rfind(SessionListBuilder::kFriendNotifyJid, 0) == 0) {
            screen = new FriendNotifyViewController;
        } else {
            if (manager) manager->clearNotReadMsgByJid(jid);
            screen = ChatScreens::shared().makeSystemVC(jid, jid.rfind("rbt-notice", 0) == 0 ? "公告通知" : "系统消息");
        }
        break;
    case 4:
        screen = PublicNumberScreens::shared().makePublicNumberVC();
        break;
    default:
        break;
    }
    push(screen);
}

void SessionView::push(toolkit::ViewController* screen) {
    if (!screen) return;
    ZarvoMainVC* root = rootViewController();
    toolkit::NavigationController* navigation = root ? root->navigationController() : nullptr;
    if (navigation) navigation->pushViewController(screen, true);
    else delete screen;
}

// --- the rows' buttons

std::optional<int> SessionView::rowOf(const SessionCellV2& cell) const {
    toolkit::IndexPath path;
    if (!tableView_->indexPathForCell(&cell, &path)) return std::nullopt;
    return path.row;
}

void SessionView::sessionCellSwipeStateChanged(SessionCellV2& cell, int state) {
    if (currentCell_ && currentCell_ != &cell) {
        QPointer<SessionCellV2> other = currentCell_;
        currentCell_ = nullptr;
        swRow_.reset();
        other->hideUtilityButtonsAnimated(false);
    }
    if (state != 0) {
        swRow_ = rowOf(cell);
        currentCell_ = &cell;
    } else if (currentCell_ == &cell) {
        swRow_.reset();
        currentCell_ = nullptr;
    }
}

void SessionView::sessionCellLeftButtonPressed(SessionCellV2& cell, int index) {
    if (index != 0) return;
    auto manager = ContactsIm::manager();
    if (!manager || cell.jid().empty()) return;
    const int32_t chatType = static_cast<int32_t>(PayloadJson::integer(cell.infoDic(), "ChatType"));
    if (manager->isStickWithJid(cell.jid())) manager->removeStickWithJid(cell.jid(), chatType);
    else manager->setStickWithJid(cell.jid(), chatType);
    // The row moves when the list rebuilds: left open, its buttons would
    // stay with the place it leaves, on whichever row comes there.
    cell.hideUtilityButtonsAnimated(true);
}

void SessionView::sessionCellRightButtonPressed(SessionCellV2& cell, int index) {
    auto manager = ContactsIm::manager();
    if (index == 0) {
        if (cell.chatType() != 4 && cell.hasNotRead() && manager) {
            if (cell.chatType() == 2) manager->clearNotReadMsgByGroupId(cell.jid());
            else manager->clearNotReadMsgByJid(cell.jid());
        }
        cell.hideUtilityButtonsAnimated(true);
        return;
    }
    if (index != 1) return;
    const auto row = rowOf(cell);
    if (!row || *row >= static_cast<int>(rows_.size())) return;
    const std::string jid = rowKey(rows_[static_cast<size_t>(*row)]);
    if (jid.empty()) return;
    willRefreshTableview_ = false;
    if (manager) manager->removeSessionById(jid);
    willRefreshTableview_ = true;
    if (currentCell_ == &cell) {
        currentCell_ = nullptr;
        swRow_.reset();
    }
    cell.hideUtilityButtonsAnimated(false);
    rows_.erase(rows_.begin() + *row);
    tableView_->deleteRowsAtIndexPaths({toolkit::IndexPath{0, *row}});
    rebuildUnreadRows();
}
