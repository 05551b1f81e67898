/*
 * Runs a one-to-one chat screen: message table, input bar, voice overlays, a title that shows
 * typing, the peer's presence picture and an optional background image. prepareViews builds what
 * does not depend on the conversation and can run early through prepareAhead; bindConversation
 * then ties the screen to userId_, observes notifications, restores the draft and shows a running
 * location share. layoutSubviews and keepTableAboveBar keep the table above the growing bar and
 * the keyboard, and an application-wide event filter dismisses the keyboard on presses outside the
 * bar. Leaving stores the draft and clears the current session.
 */
#include "chat/single/ImChatVC.h"

#include "app/seams/ContactsScreens.h"
#include "chat/base/ChatNotifications.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/ChatNewMessageToast.h"
#include "chat/single/JoinShareView.h"
#include "chat/single/KeptChatLayouts.h"
#include "chat/widgets/PullRefreshHeaderView.h"
#include "general/bubble/MenuImageView.h"
#include "app/web/ZarvoWebView.h"
#include "chat/base/TextCellClass.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/categories/UIImageGrayImage.h"
#include "general/imaging/QtImGraphics.h"
#include "general/markup/PictureFetcher.h"
#include "general/overlays/VoiceRecordingView.h"
#include "general/overlays/VoiceTimeRemindView.h"
#include "general/platform/LocalizedStrings.h"
#include "im/KX_DataController.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/IMTextBar.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/NextPaint.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/LongPressGestureRecognizer.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/platform/ApplicationState.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace {

// Settings key tested only for null: with no value the background image view is hidden and the
// table gets the chat colour.
constexpr const char* kChatBGImageDic = "chatBGImageDic";
// Keys of the delayed calls, so the typing reset and the presence refresh can each be cancelled
// alone.
constexpr const char* kTypingResetKey = "typingReset";
constexpr const char* kPresenceKey = "presence";
// The bar rests with one 45-high row showing; its full 480 height reaches below the view for the
// panels it opens.
constexpr double kBarRowHeight = 45;
constexpr double kBarHeight = 480;
// Side of the square voice-recording and time-remind overlays.
constexpr double kOverlaySide = 150;
// How close to the end of the content counts as reading at the end (the
// footer spacer and a little more).
constexpr double kAtEndSlack = 20;
// How far the table reaches under the input bar's top edge.
constexpr double kBarOverlap = 5;

// Centred black text on the given font, for the two lines of the title view.
QLabel* titleViewLabel(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    return label;
}

}  // namespace

ImChatVC::ImChatVC(QWidget* parent)
    : ZarvoViewController(parent),
      // Rows are laid out by the text cell's class; a font or width of its
      // own makes the cache lay them out again.
      layoutCache_([](const MessageFacts& facts, const QFont&, double) -> TextCellCachePtr {
          // The layout is taken from the text cell class current at the time; with none the cache
          // gets nullptr. Only the message facts are copied into a fresh Message; the font and
          // width arguments are not used here.
          const auto cls = TextCellClass::current();
          if (!cls) return nullptr;
          Message message;
          message.setMessageId(facts.messageId);
          message.message = facts.message;
          message.messageDirection = facts.messageDirection;
          message.from = facts.from;
          message.messageDate = facts.messageDate;
          return cls->getCellCacheByMessage(message);
      }) {
    setObjectName("ImChatVC");
}

ImChatVC::~ImChatVC() {
    // The quit observer goes first so quitting cannot store a draft from a screen being destroyed.
    stopObservingQuit();
    // The layout cache is handed to the keeper, if it still exists, under the conversation's id.
    if (auto keeper = layoutKeeper_.lock()) keeper->keep(userId_, layoutCache_);
    // Every registration is undone, the event filter, the observers and the delayed calls, so none
    // calls into a deleted screen.
    qApp->removeEventFilter(this);
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    toolkit::DelayedCalls::cancelAll(this);
}

std::shared_ptr<KX_IMManager> ImChatVC::im() const { return KX_IMManager::sharedInstance(); }

void ImChatVC::setName(const std::string& name) {
    name_ = name;
    setTitle(QString::fromStdString(name));
    if (titleLabel_) titleLabel_->setText(QString::fromStdString(name));
}

// ---- Loading ----

void ImChatVC::viewDidLoad() {
    // Views first: bindConversation uses textBar_, titleLabel_ and the table.
    prepareViews();
    bindConversation();
}

void ImChatVC::prepareViews() {
    // prepareAhead and viewDidLoad both call this; only the first call builds.
    if (viewsPrepared_) return;
    viewsPrepared_ = true;
    // Nothing here depends on the conversation: a screen can be made ready
    // before anyone asks for it. The widget itself is the view (view() would
    // load the screen).
    QWidget* root = this;
    ZarvoViewController::viewDidLoad();
    // The screen lays itself out for the application frame below the
    // navigation bar (its container gives it that frame when it shows).
    const QRectF app = toolkit::Screen::applicationFrame();
    // Height is the application frame less the navigation bar: an 800-high frame with a 44-high
    // bar gives 756.
    root->resize(static_cast<int>(app.width()),
                 static_cast<int>(app.height() - toolkit::Screen::metrics().navigationBarHeight));
    toolkit::setBackgroundColor(root, UIColorUtility::zarvoChatBgColor());
    rootFrame_ = QRectF(QPointF(0, 0), QSizeF(root->size()));
    auto* container = new QWidget;
    // A 65 x 44 container puts the 30 x 30 card button at its right end (x 35), centred vertically
    // (y 7).
    container->setFixedSize(65, 44);
    auto* card = new QPushButton(container);
    card->setObjectName("cardButton");
    card->setFlat(true);
    card->setIcon(QIcon(QPixmap::fromImage(UIImageBrom::imageWithName("header_icon_single.png"))));
    card->setIconSize(QSize(30, 30));
    card->setStyleSheet("QPushButton { border: none; background: transparent; }");
    card->setGeometry(35, 7, 30, 30);
    connect(card, &QPushButton::clicked, this, [this] { onCardClick(); });
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(container));
    buildTitleView();

    buildTable();
    headImageView_ = new toolkit::ImageView(UIImageGrayImage::grayscaleImage(UIImageBrom::imageWithName("default_header")));
    headImageView_->setObjectName("peerHeadImageView");
    headImageView_->setParent(root);
    headImageView_->hide();

    // Pulling the table past its top asks for the page before the rows shown.
    refreshHeader_ = new PullRefreshHeaderView(table_, root);
    refreshHeader_->setOnRefresh([this] { loadOlderPage(); });
    initTextbar();

    recordingView_ = new VoiceRecordingView(QRectF(0, 0, kOverlaySide, kOverlaySide), root);
    recordingView_->setObjectName("voiceRecordingView");
    recordingView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    recordingView_->hide();
    remindView_ = new VoiceTimeRemindView(QRectF(0, 0, kOverlaySide, kOverlaySide), root);
    remindView_->setObjectName("voiceTimeRemindView");
    remindView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    remindView_->hide();
    buildVoice();
}

void ImChatVC::prepareAhead() {
    prepareViews();
    stockCommonCells();
    // A screen prepared early and not yet shown ignores the bar's notifications; bindConversation
    // turns them back on.
    textBar_->setObservesNotifications(false);
    // Qt asks each widget for its accessibility interface the first time the
    // widget shows, whether or not a screen reader listens, and keeps it for
    // the widget's life: asked here, the open finds them made.
    QAccessible::queryAccessibleInterface(this);
    for (QWidget* widget : findChildren<QWidget*>()) QAccessible::queryAccessibleInterface(widget);
}

void ImChatVC::bindConversation() {
    // Tells the next viewWillAppear that this bind already read the font, so it does not read it
    // twice.
    boundForAppearance_ = true;
    im()->setCurrentSessionUserId(userId_);
    // What arrives from here on reaches the screen; what came before is in
    // the page, asked for first so the store reads it while the screen is
    // set up.
    observeNotifications();
    loadPeerCardAndData();
    textBar_->setObservesNotifications(true);
    photoIndex_.clear();
    // Every chat opens in normal sending mode (the settings file is written
    // only when another mode was left on).
    auto& settings = ZarvoUserCacheManager::shareInstance();
    const base::Value burnMode = settings.appObjectForKey(IMTextBar::kBurnAfterReadingStatusKey);
    // Writes only when the stored mode is not already "OFF", so an ordinary open writes nothing.
    if (!burnMode.is_string() || burnMode.get<std::string>() != "OFF")
        settings.setAppObject("OFF", IMTextBar::kBurnAfterReadingStatusKey);

    // Falls back to the name when no title was set; the label then shows whichever it is.
    if (title().isEmpty()) setTitle(QString::fromStdString(name_));
    titleLabel_->setText(title());
    // The peer counts as online until refreshPresence asks.
    online_ = true;
    // Quitting with the chat open leaves it too: what is typed is kept.
    if (!quitObserver_) {
        // Registered once per screen; stopObservingQuit removes it and resets the id, so a later
        // bind registers again.
        quitObserver_ = toolkit::ApplicationState::addObserver([this](toolkit::ApplicationState::Event event) {
            if (event == toolkit::ApplicationState::Event::WillTerminate) storeDraft();
        });
    }

    // The input this conversation left unsent.
    const base::Value unsent = im()->getNotSendTextByJid(userId_);
    // A draft is restored only when it is an object holding inputItems; anything else leaves the
    // bar empty.
    if (unsent.is_object() && unsent.contains("inputItems")) textBar_->setAttributedTextWithItems(unsent["inputItems"]);
    refreshChatBGImageView();

    // The unread count is cleared once the first page is in (see pageLoaded).
    qApp->installEventFilter(this);

    // A live location share of this chat that still runs shows its bar.
    const auto shareId = im()->getShareLocationIdByJid(userId_);
    // The bar shows only for a non-empty share id that still has participants; the sharer's id is
    // fetched with it.
    if (shareId && !shareId->empty() && shareHasParticipants(*shareId)) {
        shareId_ = shareId;
        shareFromId_ = im()->getShareLocationFromIdByShareLocationId(*shareId);
        initJoinShareView();
    }
    // Places the bar and table for the bound screen at once, before the first show.
    layoutSubviews();
}

void ImChatVC::buildTitleView() {
    auto* titleView = new QWidget;
    // The title view is 320 x 44: the title 18 bold at y 5, the subtitle 10 at y 27.
    titleView->setFixedSize(320, 44);
    titleLabel_ = titleViewLabel(titleView, toolkit::Fonts::boldSystemFont(18));
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setGeometry(0, 5, 320, 20);
    subtitleLabel_ = titleViewLabel(titleView, toolkit::Fonts::systemFont(10));
    subtitleLabel_->setObjectName("subtitleLabel");
    subtitleLabel_->setGeometry(0, 27, 320, 12);
    navigationItem()->setTitleView(titleView);
}

void ImChatVC::buildTable() {
    table_ = new toolkit::TableView(this);
    table_->setObjectName("chatTableView");
    table_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(table_, UIColorUtility::zarvoChatBgColor());
    table_->setDataSource(this);
    table_->setDelegate(this);
    auto* header = new QWidget;
    // 10-high spacers above and below the rows; the footer is part of what kAtEndSlack counts as
    // the end.
    header->resize(320, 10);
    table_->setTableHeaderView(header);
    auto* footer = new QWidget;
    footer->resize(320, 10);
    table_->setTableFooterView(footer);
    // An installed keyword animation is handed the table once, with no rows and empty text.
    ChatCompanions::playKeywordAnimation(table_, 0, {});
    new toolkit::LongPressGestureRecognizer(
        table_->viewport(), [this](toolkit::LongPressGestureRecognizer&, toolkit::LongPressGestureRecognizer::State state) {
            // Only the start of a long press shows the alert, not each later state change.
            if (state == toolkit::LongPressGestureRecognizer::State::Began) showBackgroundEasterEgg();
        });
}

void ImChatVC::observeNotifications() {
    auto& center = base::NotificationCenter::defaultCenter();
    // Every observer is registered under this owner, so a single removeObserver(this) drops all of
    // them.
    const void* owner = this;
    namespace N = ImNotifications;
    center.addObserver(IMTextBar::kExpandViewItemHandleNotification, [this](const base::Notification& note) {
        // A note whose object is not a number is ignored.
        if (note.object.is_number()) expandItemHandle(note.object.get<int>());
    }, owner);
    // Receipts and failures may be posted from the stream's queue.
    center.addObserver(N::kXmppStreamDidSendMessage, [this](const base::Notification& n) { onSendReceipt(n, false); }, owner,
                       base::MainQueue::shared());
    center.addObserver(N::kXmppStreamSendMessageFailed, [this](const base::Notification& n) { onSendReceipt(n, true); },
                       owner, base::MainQueue::shared());
    center.addObserver(ZarvoMsgBaloonBaseCell::kXmppStreamReSendMessage,
                       [this](const base::Notification& n) { onResendAsked(n); }, owner);
    center.addObserver(ChatNotifications::kBurnAfterReadMsgDestruction,
                       [this](const base::Notification& n) { onBurnDestruction(n); }, owner);
    center.addObserver(N::kRevokeMsg, [this](const base::Notification& n) { onPeerRevoke(n); }, owner);
    center.addObserver(IMTextBar::kCollectionEmotionHandleNotification,
                       [this](const base::Notification& n) { onCollectionEmotion(n); }, owner);
    center.addObserver(ZarvoWebView::kWillSendRedPackNotification, [this](const base::Notification& n) { onRedPack(n); },
                       owner);
    center.addObserver(N::kNotificationMessageUpdate, [this](const base::Notification& n) { updateMessageList(n); }, owner);
    center.addObserver(N::kNotificationOfflineMessageUpdate,
                       [this](const base::Notification& n) { updateHistoryMessageList(n); }, owner);
    center.addObserver(N::kTyping, [this](const base::Notification& n) { onTyping(n); }, owner);
    center.addObserver(PictureFetcher::kRefreshTableView, [this](const base::Notification&) {
        if (!table_) return;
        // A picture that arrived makes its row taller: whoever read at the
        // end, or was being taken there, stays at the end (the reload stops
        // a scroll under way).
        const bool atEnd = table_->targetContentOffset().y() + table_->height() >=
                           table_->contentSize().height() - kAtEndSlack;
        // Cached layouts are dropped because the new picture changes row heights.
        layoutCache_.clear();
        table_->reloadData();
        if (atEnd) scrollToBottom_tableView();
    }, owner);
    center.addObserver(N::kBeignShareLocation, [this](const base::Notification& n) { onBeginShareLocation(n); }, owner);
    center.addObserver(N::kEndShareLocation, [this](const base::Notification& n) { onEndShareLocation(n); }, owner);
}

void ImChatVC::initTextbar() {
    const double w = width(), h = height();
    // The bar's top sits 45 above the view's bottom: on a 700-high view at y 655, its 480 height
    // running past the view.
    textBar_ = new IMTextBar(QRectF(0, h - kBarRowHeight, w, kBarHeight), this);
    textBar_->setObjectName("textBar");
    textBar_->setRootFrame(QRectF(0, 0, w, h));
    textBar_->setDelegate(this);
    textBar_->setHasVoice(true);
    textBar_->setHasExpandKeyboard(true);
    textBar_->setMaxLine(8);
    toolkit::setBackgroundColor(textBar_, toolkit::rgba(0xEBECEF));
    textBar_->setExpandViewType(4);
    textBar_->setBorderColor(toolkit::rgba(0xADADAD));
    QPointer<IMTextBar> bar = textBar_;
    // An empty shortcut inserts nothing; otherwise the insertion runs on a later pass of the main
    // queue, skipped if the bar was deleted meanwhile, and a missing tip name inserts "[]".
    textBar_->setSelectedEmotion([bar](const std::string& shortCut) {
        if (shortCut.empty()) return;
        base::MainQueue::shared()->async([bar, shortCut] {
            if (!bar) return;
            const auto tip = InputServices::emotions().getEmotionTipNameForShortCut(shortCut, bar->currentPKId());
            bar->insertEmojiTextWithTipsName("[" + tip.value_or("") + "]", shortCut);
        });
    });
    textBar_->initUI();
    textBar_->setSendButtonTitle(QString::fromStdString(LocalizedStrings::text("common_send")));
    textBar_->setTextViewBackgroundImage(toolkit::ImageBundle::shared().image("chat_bottom_textfield@2x.png"),
                                         QMargins(5, 5, 5, 5));
    textBar_->show();
    textBar_->installEventFilter(this);
    // A view with no height yet leaves the bar unplaced, so layoutSubviews places it once there is
    // a size.
    barPlaced_ = h > 0;
}

void ImChatVC::layoutSubviews() {
    if (!table_) return;
    const double w = view()->width(), h = view()->height();
    rootFrame_ = QRectF(0, 0, w, h);
    // The table is 40 shorter than the view and raised by the keyboard height; keepTableAboveBar
    // then lifts it clear of the bar.
    tableFrame_ = QRectF(0, 0, w, h - 40);
    toolkit::setFrame(table_, tableFrame_.translated(0, -keyboardHeight_));
    keepTableAboveBar();
    if (bgImageView_) toolkit::setFrame(bgImageView_, tableFrame_);
    if (refreshHeader_) toolkit::setFrame(refreshHeader_, 0, 0, w, PullRefreshHeaderView::kHeight);
    const double overlayX = w / 2 - kOverlaySide / 2;
    // The overlays are centred across and start one navigation bar plus 150 down.
    const double overlayY = toolkit::Screen::metrics().navigationBarHeight + kOverlaySide;
    if (recordingView_) toolkit::setFrame(recordingView_, overlayX, overlayY, kOverlaySide, kOverlaySide);
    if (remindView_) toolkit::setFrame(remindView_, overlayX, overlayY, kOverlaySide, kOverlaySide);
    if (textBar_ && (!barPlaced_ || textBar_->rootFrame().size() != rootFrame_.size())) {
        // The bar places itself from here on; only a new size of the
        // screen puts it back at rest.
        textBar_->setRootFrame(rootFrame_);
        textBar_->setFrame(QRectF(0, h - kBarRowHeight, w, kBarHeight));
        barPlaced_ = h > 0;
    }
    // The join-share bar stays above views added or relaid after it.
    if (joinShareView_) joinShareView_->raise();
}

// ---- Typing, presence, background ----

void ImChatVC::onTyping(const base::Notification& note) {
    // Only typing by this conversation's peer changes the title.
    if (!note.object.is_string() || note.object.get<std::string>() != userId_) return;
    titleLabel_->setText(QString::fromUtf8(kTypingTitle));
    // Cancelled and set again: each typing note pushes the reset back, so the title returns
    // kTypingSeconds after the last one.
    toolkit::DelayedCalls::cancel(this, kTypingResetKey);
    toolkit::DelayedCalls::after(this, kTypingSeconds, [this] { titleLabel_->setText(title()); }, kTypingResetKey);
}

void ImChatVC::viewWillAppear(bool animated) {
    ZarvoViewController::viewWillAppear(animated);
    // Bound in this push, the font was read with the page's request.
    if (!std::exchange(boundForAppearance_, false)) readTextFont();
    // Any pending refresh is dropped so only one presence cycle runs.
    toolkit::DelayedCalls::cancel(this, kPresenceKey);
    // Nothing on screen shows the peer's presence: neither the first frame
    // of the chat nor the frame of its page waits for it.
    if (pageLoading_) presenceAfterPage_ = true;
    else toolkit::NextPaint::after(this, [this] { refreshPresence(); });
}

void ImChatVC::refreshPresence() {
    toolkit::DelayedCalls::cancel(this, kPresenceKey);
    const auto presence = im()->userOnlineStatus(userId_);
    // Only "online" and "away" count as online; any other status, or none, shows the picture grey.
    online_ = presence && (*presence == "online" || *presence == "away");
    // The picture is read from the store on a worker: the main thread does
    // not wait for the store.
    auto manager = im();
    const bool online = online_;
    // The QPointer lets the main-queue step skip an image view deleted while the worker read the
    // store.
    QPointer<toolkit::ImageView> view(headImageView_);
    base::GlobalQueue::shared()->async([manager, jid = userId_, online, view] {
        QImage image = QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(jid));
        base::MainQueue::shared()->async([image = std::move(image), online, view]() mutable {
            if (!view) return;
            // No stored picture gives the default header, still greyed when offline.
            if (image.isNull()) image = UIImageBrom::imageWithName("default_header");
            view->setImage(online ? image : UIImageGrayImage::grayscaleImage(image));
        });
    });
    // Re-arms itself every kPresenceSeconds under one key, so one call at most is pending.
    toolkit::DelayedCalls::after(this, kPresenceSeconds, [this] { refreshPresence(); }, kPresenceKey);
}

void ImChatVC::refreshChatBGImageView() {
    // The background view is made once and reused by later calls.
    if (!bgImageView_) {
        bgImageView_ = new toolkit::ImageView(view());
        bgImageView_->setObjectName("chatBackgroundView");
        bgImageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
        toolkit::setFrame(bgImageView_, tableFrame_);
    }
    // With no background setting the table goes back to the chat colour and the image view is
    // hidden.
    if (ZarvoUserCacheManager::shareInstance().appObjectForKey(kChatBGImageDic).is_null()) {
        toolkit::setBackgroundColor(table_, UIColorUtility::zarvoChatBgColor());
        bgImageView_->hide();
        return;
    }
    toolkit::setBackgroundColor(table_, Qt::transparent);
    QImage image;
    // The conversation's own picture first, then the common one; the first that loads wins.
    for (const std::string& key : {"chatBGImageFor_" + userId_, std::string("chatBGImageFor_Common")}) {
        const auto path = KX_DataController::getInstance().getSourcePath(key);
        if (path && image.load(QString::fromStdString(*path))) break;
    }
    if (image.isNull()) {
        // When neither loads the view is deleted, and the next call makes it afresh.
        delete bgImageView_;
        bgImageView_ = nullptr;
        return;
    }
    bgImageView_->setImage(image);
    bgImageView_->show();
    // Lowered under the table, whose background was made transparent so the picture shows through.
    bgImageView_->lower();
}

void ImChatVC::showBackgroundEasterEgg() {
    auto* alert = new toolkit::AlertView(QString::fromUtf8("恭喜你！"),
                                         QString::fromUtf8("恭喜你发现了又一大隐藏功能。是否立即更换聊天背景"), this,
                                         QString::fromUtf8("忽略"), {QString::fromUtf8("立即体验")});
    alert->show();
}

void ImChatVC::onCardClick() {
    // Outside a navigation controller the tap does nothing; otherwise the peer's card is pushed
    // with the stored user info.
    if (auto* nav = navigationController())
        nav->pushViewController(ContactsScreens::shared().makeUserCard(userId_, im()->getUserInfoByUserId(userId_)), true);
}

void ImChatVC::keepTableAboveBar() {
    // Nothing moves while a table animation runs, so the two do not fight over the frame.
    if (!table_ || !textBar_ || toolkit::Animator::isRunning(tableAnimation_)) return;
    QRectF wanted = tableFrame_.translated(0, -keyboardHeight_);
    // The bar grows upwards with its text: the table's last row stays above it.
    const double limit = toolkit::frame(textBar_).y() + kBarOverlap;
    // moveBottom shifts the frame and keeps its height: a wanted bottom of 660 with the bar's top
    // at 600 gives a limit of 605, and the table moves up 55.
    if (wanted.bottom() > limit) wanted.moveBottom(limit);
    // Set only when different, so repeated bar events leave an unchanged table alone.
    if (toolkit::frame(table_) != wanted) toolkit::setFrame(table_, wanted);
}

bool ImChatVC::eventFilter(QObject* watched, QEvent* event) {
    // The bar's moves and resizes arrive here because the bar has this filter installed; they are
    // never consumed.
    if (watched == textBar_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        keepTableAboveBar();
        return false;
    }
    // Only presses count, and only while the screen is loaded and visible.
    if (event->type() != QEvent::MouseButtonPress || !isViewLoaded() || !view()->isVisible()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses on widgets outside this screen are ignored.
    if (!widget || (widget != view() && !view()->isAncestorOf(widget))) return false;
    // A press that a child passes on to its parents is seen once.
    auto* press = static_cast<QMouseEvent*>(event);
    if (press == lastPress_ && press->timestamp() == lastPressTime_) return false;
    lastPress_ = press;
    lastPressTime_ = press->timestamp();
    // While the input pop is shown, presses leave the keyboard alone.
    if (inputPopShown_) return false;
    const QPoint local = view()->mapFromGlobal(press->globalPosition().toPoint());
    // A press outside the bar drops its keyboard; one inside keeps it. The filter returns false
    // throughout, so the press still reaches its widget.
    if (textBar_ && !toolkit::frame(textBar_).contains(local)) textBar_->needFirstResponder(false);
    MenuImageView::cancelHighlighted();
    return false;
}

// ---- Leaving ----

void ImChatVC::selfPopedViewController() {
    // The quit observer is removed before the draft is stored, so quitting after leaving does not
    // store it again.
    clearUnreadInBackground();
    ZarvoViewController::selfPopedViewController();
    stopObservingQuit();
    storeDraft();
    // A null session tells the manager no chat is open.
    im()->setCurrentSessionUserId(std::nullopt);
}

void ImChatVC::storeDraft() {
    // The draft is kept as text and input items under this conversation's id.
    if (textBar_) im()->setNotSendText(textBar_->getSendAttributedText(), textBar_->getAttributedTextItems(), userId_);
}

void ImChatVC::stopObservingQuit() {
    if (quitObserver_) toolkit::ApplicationState::removeObserver(quitObserver_);
    // Zero marks that no observer is registered, so bindConversation adds one next time.
    quitObserver_ = 0;
}

void ImChatVC::goBack() {
    im()->setCurrentSessionUserId(std::nullopt);
    // Drops the delayed calls and every observer registered under this screen, then clears the
    // conversation's unread count.
    toolkit::DelayedCalls::cancelAll(this);
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    im()->clearNotReadMsgByJid(userId_);
}
