/*
 * Shows the message list of one notice session, `userId_`, in a table that `viewDidLoad` builds
 * and that must exist before the other methods run. Rows come from `KX_IMManager`: the first page
 * at offset 0, older pages at offset `rows_.size()` inserted before the existing rows when the
 * list is pulled to its top, and live messages appended from update notifications. Each row is
 * drawn by a notice cell class, a registered message cell class, a text cell with a layout cached
 * in `layouts_` by message id, or a plain text row, tried in that order. `buildPictureList` turns
 * the cached layouts into `pictures_`, which opens a photo browser on a tap. Voice messages play
 * through a `RemoteAudioPlayer` whose events reach the screen through `PlayerEvents`. While
 * `playingId_` is set, the screen posts the playing time every second and the download progress as
 * notifications.
 */
#include "chat/notices/ImSystemVC.h"

#include "app/registry/ZarvoMessageManager.h"
#include "app/seams/ContactSelection.h"
#include "app/seams/ContactsScreens.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/web/ZarvoWebView.h"
#include "chat/base/ChatNotifications.h"
#include "chat/base/ChatTextCell.h"
#include "chat/base/FYTapGestureRecognizer.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/TextCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/cells/viewers/MWPhotoBrowserNavController.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/notices/NoticeCellClass.h"

#include "general/bubble/MenuImageView.h"
#include "general/categories/UIColorUtility.h"
#include "general/markup/PictureFetcher.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "input/emotion/EmotionManager.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/voice/RemoteAudioPlayerDelegate.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/WheelForwarding.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/Logger.h"
#include "base/NotificationCenter.h"

#include <QGraphicsOpacityEffect>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// File name of a layout's first picture when that picture failed; `textCell` lays such rows out
// again rather than showing the cached layout.
constexpr const char* kFailedPicture = "aio_ogactivity_fail@2x.png";
// Key of the one-second play-progress call, so it can be cancelled without touching the screen's
// other delayed calls.
constexpr const char* kPlayProgressKey = "notice-play-progress";

// The toast over the list saying new messages wait below; a tap scrolls to them.
class NoticeToast : public QWidget {
public:
    // A fixed 100x40 toast: background, icon and a white bold label at fixed frames; `onTap` runs
    // on release, and `list` receives the wheel events.
    NoticeToast(std::function<void()> onTap, QAbstractScrollArea* list, QWidget* parent)
        : QWidget(parent), onTap_(std::move(onTap)), list_(list) {
        setObjectName("newMessageToast");
        setAttribute(Qt::WA_TranslucentBackground);
        background_ = new toolkit::ImageView(toolkit::ImageBundle::shared().image("notificationToast.png"), this);
        toolkit::setFrame(background_, QRectF(0, 0, 100, 40));
        auto* icon = new toolkit::ImageView(toolkit::ImageBundle::shared().image("notificationToastCommentIcon.png"), this);
        toolkit::setFrame(icon, QRectF(12, 7, 20, 20));
        auto* label = new QLabel(QString::fromUtf8("下面有新消息"), this);
        label->setFont(toolkit::Fonts::boldSystemFont(10));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(palette);
        toolkit::setFrame(label, QRectF(35, 5, 70, 20));
        resize(100, 40);
    }

protected:
    // Any release over the toast counts as a tap; an empty `onTap_` is skipped.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onTap_) onTap_();
    }
    // The wheel over the toast scrolls the list under it.
    void wheelEvent(QWheelEvent* event) override { toolkit::forwardWheel(event, list_); }

private:
    toolkit::ImageView* background_;
    std::function<void()> onTap_;
    // Held weakly, so it becomes null if the list is destroyed first.
    QPointer<QAbstractScrollArea> list_;
};

// `rfind` from position 0 can only match at the start: "rbt-notice-7" with "rbt-notice" gives 0,
// so true; an empty prefix is always true.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// The voice player's news, held by the player weakly.
class ImSystemVC::PlayerEvents : public RemoteAudioPlayerDelegate {
public:
    // The screen is held through a `QPointer`, so player callbacks that arrive after the screen is
    // destroyed do nothing.
    explicit PlayerEvents(ImSystemVC* screen) : screen_(screen) {}
    void downloadProgress(float progress) override {
        if (screen_) screen_->playerProgress(progress);
    }
    void remoteAudioPlayerReady(RemoteAudioPlayer&) override {}
    void remoteAudioPlayerDidStartPlaying(RemoteAudioPlayer&) override {
        if (screen_) screen_->playerStarted();
    }
    void remoteAudioPlayerDidFinishPlaying(RemoteAudioPlayer&) override {
        if (screen_) screen_->playerFinished();
    }
    // After an error the message stays marked as playing until tapped again.
    void remoteAudioPlayerErrorOccured(RemoteAudioPlayer&, int) override {}

private:
    QPointer<ImSystemVC> screen_;
};

// Only names the object; the table, player and toast are built in `viewDidLoad`.
ImSystemVC::ImSystemVC(QWidget* parent) : ZarvoViewController(parent) { setObjectName("ImSystemVC"); }

// Observers go first, so no notification lambda capturing `this` runs during teardown; then the
// self-rescheduling progress calls are cancelled and playback stops.
ImSystemVC::~ImSystemVC() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
    toolkit::DelayedCalls::cancelAll(this);
    if (player_) player_->stop();
}

// A per-screen text cell class wins over the global one; both may be null, in which case text rows
// fall back to `plainTextRow`.
std::shared_ptr<const TextCellClass> ImSystemVC::textClass() const {
    return textCellClass_ ? textCellClass_ : TextCellClass::current();
}

// --- loading

void ImSystemVC::viewDidLoad() {
    // Builds the header image button, the table, the observers, the player and the toast, then
    // lays them out and loads the first page. The table must exist first, because the refresh
    // observer and the toast both use `table_`.
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), UIColorUtility::zarvoChatBgColor());
    headerImage_ = new toolkit::ImageView;
    headerImage_->setObjectName("headerImage");
    headerImage_->setCornerRadius(2);
    headerImage_->resize(30, 30);
    headerImage_->setFixedSize(30, 30);
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(headerImage_));

    // Marks this session as the open one in the IM manager; `selfPopedViewController` clears it.
    KX_IMManager::sharedInstance()->setCurrentSessionUserId(userId_);

    table_ = new toolkit::TableView(view());
    table_->setObjectName("noticeTable");
    toolkit::setBackgroundColor(table_, UIColorUtility::zarvoChatBgColor());
    table_->setSeparatorsVisible(false);
    table_->setDataSource(this);
    table_->setDelegate(this);
    auto* header = new QWidget;
    // Blank 10-pixel spacers above the first row and below the last.
    header->resize(320, 10);
    table_->setTableHeaderView(header);
    auto* footer = new QWidget;
    footer->resize(320, 10);
    table_->setTableFooterView(footer);

    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(ImNotifications::kNotificationMessageUpdate,
                       [this](const base::Notification& note) { messageUpdate(note); }, this);
    center.addObserver(PictureFetcher::kRefreshTableView, [this](const base::Notification&) { table_->reloadData(); },
                       this);

    player_ = std::make_unique<RemoteAudioPlayer>();
    // The screen keeps the only strong reference to the events object, so the player's weak
    // reference ends with the screen.
    playerEvents_ = std::make_shared<PlayerEvents>(this);
    player_->setDelegate(playerEvents_);

    // A tap on the toast scrolls animated to the last row and fades the toast out.
    toast_ = new NoticeToast([this] { scrollToBottom(true); showToast(false); }, table_, view());
    // Presses on the list's viewport pass through `eventFilter`, which closes any open bubble
    // menu.
    table_->viewport()->installEventFilter(this);
    toast_->hide();
    layoutSubviews();
    loadFirstPage();
}

// Does nothing before `viewDidLoad`. Otherwise the table fills the view and the toast sits 110
// pixels from the right and 50 from the bottom: a 320x480 view puts it at (210, 430).
void ImSystemVC::layoutSubviews() {
    if (!table_) return;
    toolkit::setFrame(table_, QRectF(QPointF(0, 0), view()->size()));
    if (toast_) {
        // Over the list's bottom, at the right, where an input bar would be.
        toolkit::setFrame(toast_, QRectF(view()->width() - 110, view()->height() - 50, 100, 40));
        toast_->raise();
    }
}

// Clears the rows and asks for the first page at offset 0. The unread count is cleared at once,
// without waiting for the page.
void ImSystemVC::loadFirstPage() {
    rows_.clear();
    QPointer<ImSystemVC> self(this);
    auto manager = KX_IMManager::sharedInstance();
    manager->getMsgListByUserId(userId_, kPageSize, 0, [self](std::vector<MessagePtr> page) {
        // The screen may be gone when the page arrives.
        if (!self) return;
        self->rows_.insert(self->rows_.end(), page.begin(), page.end());
        self->table_->reloadData();
        // `buildPictureList` reads only layouts already cached in `layouts_`, so it runs after the
        // reload.
        self->buildPictureList();
        self->scrollToBottom(false);
    });
    manager->clearSystemMsgNotReadWithJid(userId_);
}

void ImSystemVC::viewWillAppear(bool animated) {
    ZarvoViewController::viewWillAppear(animated);
    // The header icon depends only on whether the session id starts with "rbt-notice".
    headerImage_->setImage(toolkit::ImageBundle::shared().image(
        startsWith(userId_, "rbt-notice") ? "rbt_notice@2x.png" : "icon_speaker_h39.png"));
    scrollToBottom(false);
}

void ImSystemVC::viewWillDisappear(bool animated) {
    ZarvoViewController::viewWillDisappear(animated);
    // Leaving the screen stops the voice; clearing `playingId_` also stops progress posts and the
    // cells' playing state.
    if (player_) player_->stop();
    playingId_.reset();
    toolkit::DelayedCalls::cancel(this, kPlayProgressKey);
}

void ImSystemVC::selfPopedViewController() {
    ZarvoViewController::selfPopedViewController();
    auto manager = KX_IMManager::sharedInstance();
    // Clears the open session and this session's unread messages when the screen is popped.
    manager->setCurrentSessionUserId(std::nullopt);
    manager->clearNotReadMsgByJid(userId_);
}

// --- pages and new messages

void ImSystemVC::loadOlderMessages() {
    // Only one older-page request at a time. The flag is reset in the callback, even for an empty
    // page.
    if (loadingOlder_) return;
    loadingOlder_ = true;
    QPointer<ImSystemVC> self(this);
    KX_IMManager::sharedInstance()->getMsgListByUserId(
        userId_, kPageSize, static_cast<int>(rows_.size()), [self](std::vector<MessagePtr> page) {
            if (!self) return;
            self->loadingOlder_ = false;
            // Keeps the reader's place after rows are prepended: the distance from the offset to
            // the content's end, `h - y`, is preserved, less 30. For example, h 1000, y 0 and a
            // new height of 1600 give 1600 - 1000 - 30 = 570, clamped at 0.
            const double h = self->table_->contentSize().height();
            const double y = self->table_->contentOffset().y();
            self->rows_.insert(self->rows_.begin(), page.begin(), page.end());
            self->table_->reloadData();
            if (!page.empty()) {
                const double offset = self->table_->contentSize().height() - (h - y) - 30;
                self->table_->setContentOffset(QPointF(0, std::max(0.0, offset)));
            }
            self->buildPictureList();
        });
}

void ImSystemVC::scrollViewDidScroll(toolkit::TableView& table) {
    // Edge detection: only the move from below the top to the top loads a page, not every scroll
    // event while resting there.
    const bool atTop = table.contentOffset().y() <= 0;
    // Reaching the top from below is the pull that asks for older messages.
    if (atTop && !atTop_ && !rows_.empty()) loadOlderMessages();
    atTop_ = atTop;
    // The largest offset; once the reader is within `kNearEnd` of it, the toast has nothing left
    // to announce.
    const double end = table.contentSize().height() - table.viewport()->height();
    if (toast_ && toast_->isVisible() && table.contentOffset().y() >= end - kNearEnd) showToast(false);
}

void ImSystemVC::messageUpdate(const base::Notification& note) {
    // Only notes whose object is this session's id and whose userInfo carries "message" are taken.
    if (!note.object.is_string() || note.object.get<std::string>() != userId_) return;
    if (!note.userInfo.is_object() || !note.userInfo.contains("message")) return;
    MessagePtr message = ImNotifications::messageOf(note);
    if (!message) return;
    rows_.push_back(message);
    table_->reloadData();
    buildPictureList();
    // The new row is either scrolled into view or announced by the toast; the unread count is
    // cleared because the reader is on this screen.
    scrollToBottomWithCheck();
    KX_IMManager::sharedInstance()->clearSystemMsgNotReadWithJid(userId_);
}

void ImSystemVC::scrollToBottom(bool animated) {
    // A no-op before `viewDidLoad` or on an empty list; otherwise the last row of section 0 is
    // aligned at the bottom.
    if (!table_ || rows_.empty()) return;
    table_->scrollToRowAtIndexPath({0, static_cast<int>(rows_.size()) - 1},
                                   toolkit::TableView::ScrollPosition::Bottom, animated);
}

void ImSystemVC::scrollToBottomWithCheck() {
    const double offset = table_->contentOffset().y();
    const double height = table_->viewport()->height();
    const double content = table_->contentSize().height();
    // Content that fits the viewport needs neither scrolling nor the toast.
    if (content <= height) return;
    // With height 500 and content 2000, a reader at offset 1500 is at the end (2000 > 2000 -
    // `kNearEnd` for a positive `kNearEnd`) and is scrolled to 1500. A reader at offset 0 only
    // gets the toast, as long as `kNearEnd` is under 1500.
    if (offset + height > content - kNearEnd) {
        table_->setContentOffset(QPointF(0, content - height), true);
    } else {
        showToast(true);
    }
}

void ImSystemVC::showToast(bool shown) {
    // Asking for the state already shown does nothing.
    if (!toast_ || toast_->isVisible() == shown) return;
    // Shown first even when hiding, so the fade-out is visible; the completion sets the final
    // visibility after the 0.5 second animation.
    toast_->setVisible(true);
    toast_->raise();
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(toast_->graphicsEffect());
    // The opacity effect is made once and reused by later fades; it is parented to the toast.
    if (!fade) {
        fade = new QGraphicsOpacityEffect(toast_);
        toast_->setGraphicsEffect(fade);
    }
    QWidget* toast = toast_;
    toolkit::Animator::animate(
        toast_, 0.5, toolkit::Animator::Curve::EaseInOut, [fade, shown](double t) { fade->setOpacity(shown ? t : 1 - t); },
        [toast, shown](bool) { toast->setVisible(shown); });
}

bool ImSystemVC::eventFilter(QObject* watched, QEvent* event) {
    // Any touch on the screen closes an open bubble menu; the touch goes on.
    if (event->type() == QEvent::MouseButtonPress) MenuImageView::cancelHighlighted();
    return ZarvoViewController::eventFilter(watched, event);
}

// --- rows

int ImSystemVC::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

// A null cache entry counts as a miss. A fresh layout from the text class is stored through
// `updateTextCache`, which skips empty ids, so such messages are laid out again on every call.
// Returns null when there is no text class.
TextCellCachePtr ImSystemVC::layoutFor(const MessagePtr& message) {
    auto found = layouts_.find(message->messageId());
    if (found != layouts_.end() && found->second) return found->second;
    auto cls = textClass();
    if (!cls) return nullptr;
    TextCellCachePtr layout = cls->getCellCacheByMessage(*message);
    updateTextCache(message->messageId(), layout);
    return layout;
}

double ImSystemVC::heightForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& indexPath) {
    // Uses the same dispatch as `cellForRowAtIndexPath`, so each row's height matches the cell it
    // gets; 44 when nothing applies.
    const MessagePtr& message = rows_.at(static_cast<size_t>(indexPath.row));
    const int32_t type = message->messageType;
    if (type == kNoticeType || type == kOrderNotifyType) {
        if (auto cls = NoticeCellClass::named(type == kNoticeType ? NoticeCellClass::kNoticeCellName
                                                                  : NoticeCellClass::kOrderCellName)) {
            return cls->getCellHeightByContent(message->message);
        }
    } else if (type != 1 && type != 3) {
        if (auto cls = MsgCellClass::drawable(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(type))) {
            return cls->getCellHeightWihtMessage(*message, Message::kSystemChat);
        }
    }
    if (TextCellCachePtr layout = layoutFor(message)) return layout->CellSize.height();
    return 44;
}

toolkit::TableViewCell* ImSystemVC::cellForRowAtIndexPath(toolkit::TableView& table, const toolkit::IndexPath& indexPath) {
    const int row = indexPath.row;
    const MessagePtr& message = rows_.at(static_cast<size_t>(row));
    const int32_t type = message->messageType;
    // Each kind reuses cells under its own identifier, so a dequeued cell is always of the class
    // that made it.
    if (type == kNoticeType || type == kOrderNotifyType) {
        const bool notice = type == kNoticeType;
        if (auto cls = NoticeCellClass::named(notice ? NoticeCellClass::kNoticeCellName : NoticeCellClass::kOrderCellName)) {
            const QString identifier = notice ? "Cell Notice " : "Cell Order Notify ";
            auto* cell = static_cast<NoticeCell*>(table.dequeueReusableCellWithIdentifier(identifier));
            if (!cell) {
                // The delegate is set only on new cells; reused cells keep it.
                cell = cls->makeCell(identifier);
                cell->setDelegate(this);
            }
            // Notice cells take the raw body, order cells the whole message.
            if (notice) {
                cell->setContent(message->message);
            } else {
                cell->setMessage(message);
            }
            cell->refreshUI();
            return cell;
        }
    } else if (type != 1 && type != 3) {
        if (auto cls = MsgCellClass::drawable(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(type))) {
            // Type 2 uses "cell voice"; any other type uses "Cell <type>", e.g. type 5 gives "Cell
            // 5".
            const QString identifier = type == 2 ? QString("cell voice") : QString("Cell %1").arg(type);
            auto* cell = static_cast<ZarvoMsgBaloonBaseCell*>(table.dequeueReusableCellWithIdentifier(identifier));
            if (!cell) {
                cell = cls->makeCell(identifier);
                // The width is set only at creation, from the viewport's width then.
                cell->setFrameWidth(table.viewport()->width());
                cell->setChatType(Message::kSystemChat);
                cell->setDelegate(this);
            }
            cell->setOwerViewController(this);
            cell->setMessage(message);
            cell->refreshUI();
            return cell;
        }
    }
    // With no text class or layout, the row falls back to a plain row.
    if (ChatTextCell* cell = textCell(table, message, row)) return cell;
    return plainTextRow(table, message);
}

ChatTextCell* ImSystemVC::textCell(toolkit::TableView& table, const MessagePtr& message, int row) {
    // Returns null when there is no text class or no layout. Rows with pictures and rows without
    // use separate identifiers.
    auto cls = textClass();
    TextCellCachePtr layout = layoutFor(message);
    if (!cls || !layout) return nullptr;
    const bool pictures = !layout->images.empty();
    const QString identifier = pictures ? "ImageCellId" : "cell text";
    auto* cell = static_cast<ChatTextCell*>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = cls->makeCell(identifier);
        cell->setFrameWidth(view()->width());
        cell->setDelegate(this);
    }
    if (pictures && layout->images.front().fileName == kFailedPicture) {
        // The picture had failed: laid out again for this display only.
        layout = cls->getCellCacheByMessage(*message);
    }
    cell->setMessage(message);
    cell->setTextCache(layout);
    cell->refreshUI();
    if (!pictures) return cell;
    MenuImageView* bubble = cell->backView();
    // A reused cell still carries the recognizers from its earlier rows; they are removed so one
    // tap opens one browser.
    for (auto* old : bubble->findChildren<FYTapGestureRecognizer*>()) delete old;
    const ImageDescriptor& first = layout->images.front();
    // The file's header only: this runs for every picture row shown.
    if (!first.emotion && QImageReader(first.fileName).canRead()) {
        // Emotion pictures and unreadable files get no tap at all.
        QPointer<ChatTextCell> weakCell(cell);
        new FYTapGestureRecognizer(bubble, [this, weakCell](toolkit::TapGestureRecognizer& tap) {
            if (!weakCell) return;
            // The row is read from the bubble's "tag" at tap time rather than captured, because a
            // reused cell's tag is reset to its current row.
            const int tagged = weakCell->backView()->property("tag").toInt();
            // The tap point is mapped into the content label's coordinates, which
            // `indexForCellImagesAtLocation` expects.
            const QPointF inLabel = weakCell->contentLabel()->mapFrom(weakCell->backView(), tap.location().toPoint());
            displayImage(tagged, inLabel);
        });
        bubble->setProperty("tag", row);
    }
    return cell;
}

toolkit::TableViewCell* ImSystemVC::plainTextRow(toolkit::TableView& table, const MessagePtr& message) {
    // No text cell in this program: the body's words in a plain row.
    auto* cell = table.dequeueReusableCellWithIdentifier("plain text");
    if (!cell) {
        cell = new toolkit::TableViewCell("plain text");
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
    }
    cell->textLabel()->setText(QString::fromStdString(EmotionManager::shareInstance().decodeToTextByMessage(message->message)));
    return cell;
}

// --- pictures

void ImSystemVC::buildPictureList() {
    // Lists, in row order, each row whose cached layout has a first picture with an HTTP address;
    // rows not laid out yet are left out. For example, pictures in rows 1 and 4 give {row 1: index
    // 0} and {row 4: index 1}.
    pictures_.clear();
    int n = 0;
    for (size_t r = 0; r < rows_.size(); ++r) {
        auto found = layouts_.find(rows_[r]->messageId());
        if (found == layouts_.end() || !found->second || found->second->images.empty()) continue;
        const ImageDescriptor& first = found->second->images.front();
        if (first.httpUrl.isEmpty()) continue;
        pictures_[static_cast<int>(r)] = KXDisplayImage{first.httpUrl.toStdString(), n, static_cast<int>(r)};
        ++n;
    }
}

void ImSystemVC::displayImage(int row, const QPointF& pointInLabel) {
    int index = 0;
    // A negative hit-test result is read as the first picture.
    if (auto* cell = dynamic_cast<ChatTextCell*>(table_->cellForRowAtIndexPath({0, row}))) {
        index = std::max(0, cell->indexForCellImagesAtLocation(pointInLabel));
    }
    auto entry = pictures_.find(row);
    // Only a row's first picture can be browsed; any other picture, or a row missing from
    // `pictures_`, shows an alert instead.
    if (entry == pictures_.end() || index != 0) {
        (new toolkit::AlertView(QString::fromUtf8("您所查看的图片不存在"), QString(), nullptr,
                                QString::fromUtf8("确定")))
            ->show();
        return;
    }
    // Saved so closing the browser returns the list to this offset.
    savedOffset_ = table_->contentOffset();
    // `imageIndex` runs densely from 0 to n-1, so every slot gets its URL.
    std::vector<ChatCompanions::BrowserPhoto> photos(pictures_.size());
    for (const auto& [r, picture] : pictures_) photos[static_cast<size_t>(picture.imageIndex)].url = picture.imagePath;
    QPointer<ImSystemVC> self(this);
    toolkit::ViewController* browser =
        ChatCompanions::makePhotoBrowser(std::move(photos), entry->second.imageIndex, [self] {
            if (!self) return;
            // Back where the reader was.
            self->dismissViewControllerAnimated(true, [self] {
                if (self) self->table_->setContentOffset(self->savedOffset_, true);
            });
        });
    auto* wrapper = new MWPhotoBrowserNavController(browser);
    wrapper->setNavigationBarHidden(true);
    wrapper->setModalTransitionStyle(toolkit::ViewController::TransitionStyle::CrossDissolve);
    presentViewController(wrapper, true);
}

// --- cell delegates

void ImSystemVC::updateTextCache(const std::string& messageId, const TextCellCachePtr& cache) {
    // The first layout stored for an id stays; `refreshCellForMsg` erases the entry before laying
    // out again.
    if (messageId.empty() || !cache || layouts_.count(messageId)) return;
    layouts_[messageId] = cache;
}

void ImSystemVC::refreshTableViewCell(toolkit::TableViewCell* cell) {
    toolkit::IndexPath path;
    // Reloads the row only if the cell is still shown in the table.
    if (cell && table_->indexPathForCell(cell, &path)) table_->reloadRowsAtIndexPaths({path});
}

void ImSystemVC::refreshCellForMsg(const MessagePtr& message) {
    if (!message) return;
    // Drops the stale layout, lays it out again, and rebuilds the picture list, whose rows depend
    // on it.
    layouts_.erase(message->messageId());
    layoutFor(message);
    buildPictureList();
    table_->reloadData();
}

void ImSystemVC::processEvent(int32_t event, const MessagePtr& pressedMessage) {
    // A cell hands in its own message: deleting the row hands that cell to
    // another row, so the pressed message is held here.
    const MessagePtr message = pressedMessage;
    if (!message) return;
    if (event == ZarvoMsgBaloonBaseCellDelegate::kDelete) {
        auto it = std::find_if(rows_.begin(), rows_.end(),
                               [&](const MessagePtr& row) { return row->messageId() == message->messageId(); });
        if (it == rows_.end()) return;
        // The index is taken before the erase, for the table's delete. Row numbers shift
        // afterwards, so the picture list is rebuilt.
        const int row = static_cast<int>(it - rows_.begin());
        rows_.erase(it);
        table_->deleteRowsAtIndexPaths({{0, row}});
        KX_IMManager::sharedInstance()->deleteMsg(*message, userId_);
        buildPictureList();
    } else if (event == ZarvoMsgBaloonBaseCellDelegate::kForward) {
        // Without a picker, forwarding does nothing.
        std::shared_ptr<ContactSelection> picker = ContactsScreens::shared().makeContactSelection();
        if (!picker) return;
        picker->setMessage(message);
        auto* nav = new ZarvoNavController(picker->screen());
        // The picker lives as long as its screen.
        auto* holder = new QObject(picker->screen());
        // The lambda's copy keeps the picker alive after this function returns; it is released
        // when the holder, a child of the picker's screen, is destroyed with that screen.
        QObject::connect(holder, &QObject::destroyed, [picker]() mutable { picker.reset(); });
        // Presents from the navigation controller when there is one, otherwise from this screen.
        if (toolkit::NavigationController* own = navigationController()) {
            own->presentViewController(nav, true);
        } else {
            presentViewController(nav, true);
        }
    }
}

void ImSystemVC::openWebUrl(const std::string& url) {
    auto* web = new ZarvoWebView;
    web->setUrl(url);
    web->setFromMsgList(true);
    // The web view is pushed only when the screen sits in a navigation controller.
    if (toolkit::NavigationController* nav = navigationController()) nav->pushViewController(web, true);
}

// --- voice

bool ImSystemVC::playingVoiceWithMsgId(const std::string& messageId) {
    // True only while this exact id is the one playing.
    return playingId_ && *playingId_ == messageId;
}

void ImSystemVC::playVoiceWithMsgIdWithFilePath(const std::optional<std::string>& messageId,
                                                const std::string& filePath) {
    playingId_ = messageId;
    if (messageId) {
        if (startsWith(filePath, "http://")) {
            player_->prepareForURL(filePath, true);
        } else {
            player_->prepareForFilePath(filePath, true);
        }
        return;
    }
    player_->stop();
    toolkit::DelayedCalls::cancel(this, kPlayProgressKey);
    table_->reloadData();
}

void ImSystemVC::playVoiceWithMsgIdWithFileNameAndVoiceUrl(const std::optional<std::string>& messageId,
                                                           const std::string& fileName, const std::string& voiceUrl) {
    // Like the file-path variant, but the table reloads in both cases.
    playingId_ = messageId;
    if (messageId) {
        player_->prepareForFileName(fileName, voiceUrl, true);
    } else {
        player_->stop();
        toolkit::DelayedCalls::cancel(this, kPlayProgressKey);
    }
    table_->reloadData();
}

// Whole seconds, truncated; 0 before the player exists.
int ImSystemVC::playCurrentTime() { return player_ ? static_cast<int>(player_->currentTime()) : 0; }

double ImSystemVC::getCurrentDownloadProgress() { return downloadProgress_; }

void ImSystemVC::playerStarted() { reportPlayProgress(); }

void ImSystemVC::reportPlayProgress() {
    // Posts the playing time with the message id, then schedules itself one second later under
    // `kPlayProgressKey`; the chain ends once `playingId_` is cleared.
    if (!playingId_) return;
    base::NotificationCenter::defaultCenter().post(
        ChatNotifications::kNotifyPlayProcess, nullptr,
        base::Value{{ChatNotifications::kNotifyPlayVoiceTimeTime, player_->currentTime()},
                    {ChatNotifications::kNotifyPlayVoiceTimeMsgId, *playingId_}});
    toolkit::DelayedCalls::after(this, 1.0, [this] { reportPlayProgress(); }, kPlayProgressKey);
}

void ImSystemVC::playerProgress(float progress) {
    // With nothing playing, the download counts as complete (1) and nothing is posted.
    if (!playingId_) {
        downloadProgress_ = 1;
        return;
    }
    downloadProgress_ = progress;
    base::NotificationCenter::defaultCenter().post(
        ChatNotifications::kNotifyDownloadProgress, nullptr,
        base::Value{{ChatNotifications::kNotifyDownloadProgressProgress, progress},
                    {ChatNotifications::kNotifyDownloadProgressMsgId, *playingId_}});
}

void ImSystemVC::playerFinished() {
    // Clears the playing id, stops the progress posts and reloads so cells leave their playing
    // state.
    playingId_.reset();
    toolkit::DelayedCalls::cancel(this, kPlayProgressKey);
    table_->reloadData();
}
