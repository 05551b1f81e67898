// History, paging, read marks, arriving rows, scrolling and the keyboard of
// the one-to-one chat screen.
#include "chat/single/ImChatVC.h"

#include "chat/single/ChatNewMessageToast.h"
#include "chat/widgets/PullRefreshHeaderView.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/IMTextBar.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/NextPaint.h"
#include "toolkit/lists/TableView.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QLabel>
#include <QPointer>

#include <string>
#include <unordered_set>
#include <utility>

namespace {
constexpr double kKeyboardSeconds = 0.2;
constexpr double kHeaderSpacer = 10;
constexpr double kOlderPageDrop = 30;
// Rows inserted by one task of the main queue; the rest follow in the next.
constexpr size_t kArrivalBatch = 20;
}  // namespace

void ImChatVC::loadData() {
    auto manager = im();
    requestNewestPage([manager, jid = userId_](PageAnswer completion) {
        manager->getMsgListByUserId(jid, kPageSize, 0, std::move(completion));
    });
}

void ImChatVC::loadPeerCardAndData() {
    auto manager = im();
    QPointer<QLabel> subtitle(subtitleLabel_);
    subtitleLabel_->clear();
    requestNewestPage([manager, jid = userId_, subtitle](PageAnswer completion) {
        // One worker reads the page, then the card: the main thread neither
        // waits for the store nor wakes a second worker. The page comes
        // first, so it is more often in before the screen's first paint and
        // the screen paints once, with its rows; the line under the title
        // follows within the same paint or the next.
        base::GlobalQueue::shared()->async([manager, jid, subtitle, completion = std::move(completion)]() mutable {
            manager->readMsgListByUserId(jid, kPageSize, 0, std::move(completion));
            const std::string desc = PayloadJson::text(manager->getUserInfoByUserId(jid), "DescInfo");
            base::MainQueue::shared()->async([subtitle, desc] {
                if (subtitle) subtitle->setText(QString::fromStdString(desc));
            });
        });
    });
}

void ImChatVC::requestNewestPage(const std::function<void(PageAnswer)>& request) {
    messageList_.clear();
    arrivals_.clear();
    const uint64_t generation = ++pageGeneration_;
    pageLoading_ = true;
    QPointer<ImChatVC> self(this);
    request([self, generation](std::vector<MessagePtr> page) {
        if (self && self->pageGeneration_ == generation) self->pageLoaded(std::move(page));
    });
    // Read while the store reads the page: the answer comes on the main
    // queue, after this returns.
    readTextFont();
}

void ImChatVC::pageLoaded(std::vector<MessagePtr> page) {
    pageLoading_ = false;
    // A message announced while the page was read can be in it already.
    std::unordered_set<std::string> paged;
    for (const auto& m : page) {
        if (!m->messageId().empty()) paged.insert(m->messageId());
    }
    std::erase_if(arrivals_, [&](const MessagePtr& m) { return paged.count(m->messageId()) > 0; });
    messageList_.insert(messageList_.end(), page.begin(), page.end());
    markReadedForMsgList(page);
    // The rows are made once, at the end of the conversation. The table
    // reaches under the input bar: its footer spacer, not the last row,
    // stands at its bottom edge there.
    if (messageList_.empty())
        table_->reloadData();
    else
        table_->reloadDataShowingEnd();
    addImageToImageList();
    // Neither the unread count nor the peer's presence shows on this screen:
    // the frame of the page waits for neither.
    if (!firstPageLoaded_) toolkit::NextPaint::afterPending(this, [this] { clearUnreadInBackground(); });
    firstPageLoaded_ = true;
    if (std::exchange(presenceAfterPage_, false)) toolkit::NextPaint::afterPending(this, [this] { refreshPresence(); });
    if (!arrivals_.empty()) queueArrivals();
    if (pendingImageData_) {
        const std::string data = std::move(*pendingImageData_);
        pendingImageData_.reset();
        sendImageData(data);
    }
}

void ImChatVC::clearUnreadInBackground() {
    // Clearing reads every unread row of the conversation and rewrites the
    // unread counts: nothing the open screen shows waits for it.
    auto manager = im();
    const std::string jid = userId_;
    base::GlobalQueue::shared()->async([manager, jid] { manager->clearNotReadMsgByJid(jid); });
}

void ImChatVC::willSendImageData(const std::string& imageData) {
    if (firstPageLoaded_) sendImageData(imageData);
    else pendingImageData_ = imageData;
}

void ImChatVC::loadOlderPage() {
    // A page is already on its way: a second one would bring the same rows.
    if (loadingOlder_) return;
    loadingOlder_ = true;
    const uint64_t generation = pageGeneration_;
    QPointer<ImChatVC> self(this);
    im()->getMsgListByUserId(userId_, kPageSize, static_cast<int>(messageList_.size()),
                             [self, generation](std::vector<MessagePtr> page) {
                                 if (!self) return;
                                 self->loadingOlder_ = false;
                                 if (self->pageGeneration_ == generation) self->olderPageLoaded(std::move(page));
                                 else if (self->refreshHeader_) self->refreshHeader_->finishLoading();
                             });
}

void ImChatVC::olderPageLoaded(std::vector<MessagePtr> page) {
    flushArrivals(true);
    // The top row in sight stays in its place, 30 points lower (rows not
    // measured before, above or below it, do not move it).
    const double contentHeight = table_->contentSize().height();
    const double offset = table_->contentOffset().y();
    const std::vector<toolkit::IndexPath> inSight = table_->indexPathsForVisibleRows();
    const double anchorY = inSight.empty() ? 0 : table_->rectForRowAtIndexPath(inSight.front()).top() - offset;
    markReadedForMsgList(page);
    messageList_.insert(messageList_.begin(), page.begin(), page.end());
    table_->reloadData();
    double target = table_->contentSize().height() - (contentHeight - offset);
    if (!inSight.empty()) {
        const int row = inSight.front().row + static_cast<int>(page.size());
        target = table_->rectForRowAtIndexPath(toolkit::IndexPath::forRow(row, 0)).top() - anchorY;
    }
    table_->setContentOffset(QPointF(0, std::max(0.0, target - kOlderPageDrop)));
    if (refreshHeader_) {
        refreshHeader_->raise();
        refreshHeader_->finishLoading();
    }
    addImageToImageList();
}

void ImChatVC::markReadedForMsgList(const std::vector<MessagePtr>& messages) {
    std::vector<MessagePtr> unread;
    for (const auto& m : messages) {
        if (m && m->messageDirection == Message::kIncoming && m->messageType != 101 && m->messageState != Message::kRead)
            unread.push_back(m);
    }
    if (!unread.empty()) im()->sendReadStateWithMessagesIdArray(unread, userId_);
}

void ImChatVC::updateMessageList(const base::Notification& note) {
    if (!note.object.is_string() || note.object.get<std::string>() != userId_) return;
    const MessagePtr message = ImNotifications::messageOf(note);
    if (!message) return;
    arrivals_.push_back(message);
    if (message->messageDirection == Message::kIncoming) markReadedForMsgList({message});
    queueArrivals();
}

void ImChatVC::updateHistoryMessageList(const base::Notification& note) {
    if (!note.object.is_string() || note.object.get<std::string>() != userId_) return;
    // A message the sync stored first is dropped when it also arrives live,
    // so the store is the only place that has all of them.
    loadData();
}

void ImChatVC::flushArrivals(bool all) {
    arrivalsQueued_ = false;
    if (arrivals_.empty() || !table_ || pageLoading_) return;
    dropTimeRowOverNothing(*arrivals_.front());
    const int first = static_cast<int>(messageList_.size());
    const size_t count = all ? arrivals_.size() : std::min(arrivals_.size(), kArrivalBatch);
    std::vector<toolkit::IndexPath> paths;
    for (size_t i = 0; i < count; ++i) {
        paths.push_back(toolkit::IndexPath::forRow(static_cast<int>(messageList_.size()), 0));
        messageList_.push_back(std::move(arrivals_[i]));
    }
    arrivals_.erase(arrivals_.begin(), arrivals_.begin() + static_cast<long>(count));
    if (first == 0) table_->reloadData();
    else table_->insertRowsAtIndexPaths(paths);
    addImageToImageList();
    scrollToBottomWithCheck(true);
    if (!arrivals_.empty()) queueArrivals();
}

void ImChatVC::dropTimeRowOverNothing(const Message& next) {
    // Two time rows in a row: the first heads nothing. So it is when a failed
    // message is sent again after the program restarted (the new message
    // gets a time row of its own).
    if (next.messageType != kMessageTypeTimestamp || messageList_.empty() ||
        messageList_.back()->messageType != kMessageTypeTimestamp)
        return;
    const MessagePtr heading = messageList_.back();
    messageList_.pop_back();
    table_->deleteRowsAtIndexPaths({toolkit::IndexPath::forRow(static_cast<int>(messageList_.size()), 0)});
    im()->deleteMsg(*heading, userId_);
}

void ImChatVC::queueArrivals() {
    if (arrivalsQueued_) return;
    arrivalsQueued_ = true;
    QPointer<ImChatVC> self(this);
    base::MainQueue::shared()->async([self] {
        if (self) self->flushArrivals(false);
    });
}

void ImChatVC::showNewRow(const MessagePtr& message) {
    if (pageLoading_) {
        // It follows the page (and whatever arrived before it).
        arrivals_.push_back(message);
        return;
    }
    flushArrivals(true);
    messageList_.push_back(message);
    const int row = static_cast<int>(messageList_.size()) - 1;
    if (row == 0) table_->reloadData();
    else table_->insertRowsAtIndexPaths({toolkit::IndexPath::forRow(row, 0)});
    scrollToBottomWithCheck(true);
    addImageToImageList();
}

void ImChatVC::scrollToBottomWithCheck(bool check) {
    const double contentHeight = table_->contentSize().height();
    const double tableHeight = table_->height();
    // A scroll to the end still under way counts as being there.
    const double offset = table_->targetContentOffset().y();
    const bool taller = contentHeight - tableHeight > 0;
    if ((!check || offset + tableHeight > contentHeight - kScrollCheckDistance) && taller) {
        table_->setContentOffset(QPointF(0, contentHeight - tableHeight), true);
        hidePopView();
    } else if (taller) {
        showPopView();
    }
}

void ImChatVC::scrollToBottom_tableView() {
    const double excess = table_->contentSize().height() - table_->height();
    if (excess > 0) table_->setContentOffset(QPointF(0, excess), false);
}

void ImChatVC::showPopView() {
    if (!toast_) {
        toast_ = new ChatNewMessageToast(view());
        toast_->setOnTap([this] { scrollToBottom_tableView(); });
        toast_->setWheelTarget(table_);
    }
    QWidget* plus = textBar_ ? textBar_->exportExpandButton() : nullptr;
    const double x = (plus ? toolkit::frame(plus).x() : view()->width() - 40) - 60;
    const double y = (textBar_ ? toolkit::frame(textBar_).y() : view()->height()) - 50;
    toolkit::setFrame(toast_, x, y, ChatNewMessageToast::kWidth, ChatNewMessageToast::kHeight);
    toast_->showAnimated();
}

void ImChatVC::hidePopView() {
    if (toast_ && toast_->isShowing()) toast_->hideAnimated();
}

void ImChatVC::scrollViewDidScroll(toolkit::TableView& tableView) {
    const double contentHeight = tableView.contentSize().height();
    const double tableHeight = tableView.height();
    if (contentHeight - tableHeight > 0 &&
        tableView.contentOffset().y() + tableHeight > contentHeight - kScrollCheckDistance)
        hidePopView();
}

void ImChatVC::setKeyBoardHeight(double height, bool scrollToBottom) {
    keyboardHeight_ = height;
    QWidget* header = table_->tableHeaderView();
    const double headerHeight = header ? header->height() : kHeaderSpacer;
    const double contentHeight = table_->contentSize().height();
    const double used = contentHeight - headerHeight + kHeaderSpacer;
    double newHeader = kHeaderSpacer;
    bool scroll = false;
    if (tableFrame_.height() > used && height > 0) {
        // A short conversation sits just above the keyboard.
        newHeader = used < tableFrame_.height() - height ? height + kHeaderSpacer
                                                         : tableFrame_.height() - used + kHeaderSpacer;
    } else {
        scroll = scrollToBottom;
    }
    if (header && header->height() != newHeader) {
        header->resize(320, static_cast<int>(newHeader));
        table_->setTableHeaderView(header);
    }
    tableAnimation_ = toolkit::Animator::animateFrame(table_, tableFrame_.translated(0, -height), kKeyboardSeconds,
                                                      toolkit::Animator::Curve::EaseInOut,
                                                      [this](bool) { keepTableAboveBar(); });
    if (scroll) scrollToBottomWithCheck(false);
}
