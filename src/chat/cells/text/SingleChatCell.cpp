/*
 * Draws one text message. The constructor builds the bubble, rich-text label, upload overlay,
 * spinner and failed mark, and subscribes to transfer, send-acknowledgement and emotion-load
 * notifications. getCellCacheByMessage measures the text once, and refreshUI lays every view out
 * from that cache and the message direction. Transfer updates for the shown message shrink a grey
 * overlay over the label as the upload advances, and refresh the row when it ends. Menu items, the
 * failed-mark tap and double taps leave through the delegate or the notification center. The
 * destructor drops every observer registered with the cell as owner.
 */
#include "chat/cells/text/SingleChatCell.h"

#include "chat/base/SingleChatCellDelegate.h"
#include "chat/base/TextCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/common/SendAcknowledgement.h"
#include "chat/cells/common/SendStateMarks.h"
#include "general/bubble/BubbleMenuLists.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/markup/ChatFontSize.h"
#include "im/manager/ImNotifications.h"
#include "im/payloads/PayloadJson.h"
#include "input/emotion/EmotionManager.h"
#include "input/stickers/CollectionFaceManager.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTextMargin = 5;
constexpr double kTextMinWidth = 30;

// Text is measured in this font, two points under the user's chosen chat size, so row heights
// follow that setting.
QFont textCellFont() { return toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize() - 2); }

}  // namespace

SingleChatCell::SingleChatCell(const QString& reuseIdentifier, QWidget* parent)
    : ChatTextCell(reuseIdentifier, Style::Default, parent) {
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    toolkit::setBackgroundColor(this, Qt::transparent);
    QWidget* content = contentView();

    backView_ = new MenuImageView(content);
    backView_->setObjectName("backView");
    backView_->setDelegate(this);
    // A double tap (the 2 below) on the bubble hands the message and its cached layout to the
    // delegate. It does nothing before a message is set or without a delegate.
    auto* doubleTap = new toolkit::TapGestureRecognizer(
        backView_,
        [this](toolkit::TapGestureRecognizer&) {
            if (delegate_ && message_) delegate_->browserMessage(message_, textCache_);
        },
        2);
    doubleTap->setObjectName("doubleTap");

    label_ = new CTLabel(backView_);
    label_->setObjectName("contentLabel");
    label_->setProperty("tag", kLabelTag);
    label_->setNumberOfLines(0);
    label_->setDelegate(this);
    toolkit::setBackgroundColor(label_, Qt::transparent);

    // This is a semi-transparent grey overlay over the label while a picture uploads. Its height
    // is the share still left to send.
    progressView_ = new QWidget(backView_);
    progressView_->setObjectName("progressView");
    toolkit::setBackgroundColor(progressView_, toolkit::rgba(0xD3D3D3, 0.5));
    progressLabel_ = new QLabel(progressView_);
    progressLabel_->setAlignment(Qt::AlignCenter);
    QPalette palette = progressLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    progressLabel_->setPalette(palette);
    progressView_->hide();

    spinner_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, content);
    spinner_->setObjectName("actIndView");
    spinner_->setHidesWhenStopped(true);
    spinner_->hide();

    failedView_ = new toolkit::ImageView(UIImageBrom::imageWithName("tips_message_failed.png"), content);
    failedView_->setObjectName("msgSendFailedImageView");
    failedView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    failedView_->hide();
    // A tap on the failed mark goes to tapFailed, which resends only a message in the failed
    // state.
    new toolkit::TapGestureRecognizer(failedView_, [this](toolkit::TapGestureRecognizer&) { tapFailed(); });

    auto& center = base::NotificationCenter::defaultCenter();
    center.addObserver(
        ImNotifications::kNotifyFileManagerUpdate,
        [this](const base::Notification& note) {
            // The payload must be an object. The message id is read from its nested "message"
            // value, while "propress" and "status" sit at the top level.
            if (!note.object.is_object()) return;
            const base::Value& transferred = note.object.value("message", base::Value());
            transferProgress(PayloadJson::text(transferred, "messageId"),
                             PayloadJson::number(note.object, "propress"), PayloadJson::text(note.object, "status"),
                             ImNotifications::messageOf(note));
        },
        this);
    // The message is read when the acknowledgement arrives, not when subscribing, so a reused cell
    // refreshes for the message it shows now.
    SendAcknowledgement::observe(this, [this] { return message_; }, [this] { refreshUI(); });
    center.addObserver(
        EmotionManager::kNotificationEmotionImageDidLoad,
        [this](const base::Notification& note) {
            // Only the cell showing the message whose emotion image finished loading asks the
            // delegate to reload its row.
            if (message_ && note.object.is_string() && note.object.get<std::string>() == message_->messageId() &&
                delegate_)
                delegate_->refreshTableViewCell(this);
        },
        this);
}

// Without this, notification lambdas that capture this would run on a destroyed cell.
SingleChatCell::~SingleChatCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr SingleChatCell::classInfo() {
    static const ClassPtr cls = TextCellClass::describe<SingleChatCell>();
    return cls;
}

double SingleChatCell::textWidthLimit() {
    // This is a static local, fixed from the screen width at the first call: 240 on a 320-wide
    // screen, 281.25 on a 375-wide one.
    static const double limit = toolkit::Screen::applicationFrame().width() * 240 / 320;
    return limit;
}

TextCellCachePtr SingleChatCell::getCellCacheByMessage(const Message& message) {
    const double limit = textWidthLimit();
    auto cache = TextCellCache::build(ZarvoMsgBaloonBaseCell::factsOf(message), textCellFont(), limit);
    // An empty body skips the rounding below. It gets text 30 wide and 0 high, and a row 40 high.
    if (message.message.empty()) {
        cache->textSize = QSizeF(kTextMinWidth, 0);
        cache->CellSize = QSizeF(kTextMinWidth, 40);
        return cache;
    }
    // The measured size is rounded down after adding one point, and the height gets 3 more. The
    // width is raised to at least 30 and the row is 30 higher. For example, 52.4 x 18.2 gives text
    // 53 x 22 and a row 53 x 52.
    const double width = std::floor(cache->textSize.width() + 1);
    const double height = std::floor(cache->textSize.height() + 1) + 3;
    cache->textSize = QSizeF(std::max(width, kTextMinWidth), height);
    cache->CellSize = QSizeF(std::max(width, kTextMinWidth), height + 30);
    return cache;
}

void SingleChatCell::refreshUI() {
    if (!message_) return;
    // A layout is built here only when the screen has not set one through setTextCache.
    if (!textCache_) textCache_ = getCellCacheByMessage(*message_);
    // The favourite item is offered only when the laid-out text holds pictures.
    CellActions::applyMenu(backView_, BubbleMenuLists::Cell::Text, !textCache_->images.empty());
    backView_->setText(QString::fromStdString(message_->message));
    backView_->setMessage(ZarvoMsgBaloonBaseCell::factsOf(*message_));

    const double w = textCache_->textSize.width();
    const double h = textCache_->CellSize.height();
    // The bubble is 25 wider than the text and 10 shorter than the row. Text 53 wide with a row 52
    // high gives a 78 x 42 bubble.
    const QSizeF bubbleSize(w + 25, h - 10);
    failedView_->hide();
    const int32_t direction = message_->messageDirection;
    // Received bubbles sit at the left margin. Own bubbles align right against frameWidth_, so
    // setFrameWidth must come first. Any other direction keeps the previous frame and colours.
    if (direction == Message::kIncoming) {
        toolkit::setFrame(backView_, QRectF(QPointF(kTextMargin, kTextMargin), bubbleSize));
        backView_->setImage(QImage());
        label_->setTextColor(UIColorUtility::leftBallocFontColor());
        spinner_->stopAnimating();
    } else if (direction == Message::kMine) {
        // With frameWidth_ 320 and a 78-wide bubble, the bubble starts at x = 320 - 5 - 78 = 237,
        // 5 down.
        const QRectF bubble(QPointF(frameWidth_ - kTextMargin - bubbleSize.width(), kTextMargin), bubbleSize);
        toolkit::setFrame(backView_, bubble);
        backView_->setImage(QImage());
        label_->setTextColor(UIColorUtility::rightBallocFontColor());
        // The spinner and failed mark are set for the send state at a spot derived from the
        // bubble's frame.
        SendStateMarks::show(message_->messageState, SendStateMarks::besideBubble(bubble), spinner_, failedView_);
    }

    if (!textCache_->attString.isEmpty()) {
        // The label sits 10 in from an own bubble's left or 15 in from a received one's, 12 down.
        // It is as wide as the text and 20 shorter than the bubble.
        const double left = direction == Message::kMine ? 10 : 15;
        const QRectF labelFrame(left, 12, w, bubbleSize.height() - 20);
        // With a frameRef in the cache, the text is shown before the label is sized. Otherwise the
        // label is sized first, and if showIn returns true the delegate stores the updated cache
        // under the message id.
        if (textCache_->frameRef()) {
            // The text goes in first: a shown label resized with the previous
            // message's text would lay that text out again for nothing.
            textCache_->showIn(*label_);
            toolkit::setFrame(label_, labelFrame);
            // Laid out now, while a cell about to be shown is still hidden:
            // done at show instead, the label's change of font after the
            // layout would ask the bubble for a layout once more.
            label_->layoutIfNeeded();
        } else {
            toolkit::setFrame(label_, labelFrame);
            if (textCache_->showIn(*label_) && delegate_) delegate_->updateTextCache(message_->messageId(), textCache_);
        }
    } else {
        // With no attributed text the label is cleared and collapsed to an empty frame, which also
        // collapses the progress overlay below.
        label_->setAttString(AttributedString(), {});
        toolkit::setFrame(label_, QRectF());
    }
    const QRectF labelFrame = toolkit::frame(label_);
    QRectF overlay = labelFrame;
    // propress is a percentage still left to send: 40 on a 22-high label gives an overlay 8.8 high
    // from the label's top.
    overlay.setHeight(labelFrame.height() * message_->propress / 100.0);
    toolkit::setFrame(progressView_, overlay);
    progressLabel_->setGeometry(0, 0, static_cast<int>(overlay.width()), static_cast<int>(overlay.height()));
}

void SingleChatCell::transferProgress(const std::string& messageId, double propress, const std::string& status,
                                      const MessagePtr& transferred) {
    // Every cell receives every transfer update, so only the one showing this message id reacts.
    if (!message_ || messageId.empty() || messageId != message_->messageId()) return;
    // The notification's value is the fraction sent; it is stored as the whole percentage left,
    // never below zero. For example, 0.25 sent stores 75.
    message_->propress = static_cast<int32_t>(std::max((1 - propress) * 100, 0.0));
    const QRectF labelFrame = toolkit::frame(label_);
    // Values up to 1 are progress steps. Above 1 the transfer has ended: a "failed" status only
    // hides the overlay. Any other status asks the delegate to refresh the row, with the
    // transferred message when one came, else the cell's own.
    if (propress <= 1) {
        QRectF overlay = labelFrame;
        overlay.setHeight((1 - propress) * labelFrame.height());
        toolkit::setFrame(progressView_, overlay);
        progressLabel_->setGeometry(0, 0, static_cast<int>(overlay.width()), static_cast<int>(overlay.height()));
        progressLabel_->setText(QString::asprintf("%d%%", message_->propress));
        progressView_->show();
        progressView_->raise();
    } else if (status == "failed") {
        toolkit::setFrame(progressView_, labelFrame);
        progressView_->hide();
    } else {
        progressView_->hide();
        if (delegate_) delegate_->refreshCellForMsg(transferred ? transferred : message_);
    }
}

void SingleChatCell::tapFailed() {
    // The resend notification carries the message twice: as a value under "message" and as the
    // attached object.
    if (!message_ || message_->messageState != Message::kFailed) return;
    base::NotificationCenter::defaultCenter().post(base::Notification{
        ZarvoMsgBaloonBaseCell::kXmppStreamReSendMessage, nullptr, base::Value{{"message", message_->toValue()}},
        message_});
}

// The label's image index is asked for only when the point falls inside one of its image rects. A
// point elsewhere, including between images, gives -1.
int SingleChatCell::indexForCellImagesAtLocation(const QPointF& point) const {
    const auto& rects = label_->imagesRect();
    for (const QRectF& rect : rects)
        if (rect.contains(point)) return static_cast<int>(label_->indexForCellImagesAtLocation(point));
    return -1;
}

QRectF SingleChatCell::getCellBackViewFrame() const {
    // The bubble's frame is moved from content-view coordinates into the cell, then by the row's
    // origin in the table. When the cell is not found in a table, the cell's own frame origin is
    // used.
    const QRectF inCell = toolkit::frame(backView_).translated(contentView()->pos());
    QPointF origin = toolkit::frame(this).topLeft();
    toolkit::IndexPath path;
    if (toolkit::TableView* table = tableView(); table && table->indexPathForCell(this, &path))
        origin = table->rectForRowAtIndexPath(path).topLeft();
    return inCell.translated(origin);
}

void SingleChatCell::onMenuActionWithType(int type) {
    if (!message_) return;
    switch (type) {
    case MenuImageView::kCopy:
        // Copy puts the body on the clipboard as decoded to text by the emotion manager, not the
        // raw stored body.
        backView_->setClipboardWitxthText(
            QString::fromStdString(EmotionManager::shareInstance().decodeToTextByMessage(message_->message)));
        break;
    case MenuImageView::kForward:
    case MenuImageView::kDelete:
    case MenuImageView::kWithdraw:
        // These three items are left to the delegate and do nothing without one.
        if (delegate_) delegate_->processEvent(type, message_);
        break;
    case MenuImageView::kFavourite: addFavourites(); break;
    default: break;
    }
}

void SingleChatCell::addFavourites() {
    if (!textCache_) return;
    CollectionFaceManager& stickers = CollectionFaceManager::shareInstance();
    for (const ImageDescriptor& image : textCache_->images) {
        // Emotion images and images without an address are skipped. Each other image's local file
        // is saved as a collection face with its address and gif flag.
        if (image.emotion || image.httpUrl.isEmpty()) continue;
        const bool gif = image.isGifPicture();
        stickers.saveCollectionFaceWithImageData(stickers.getResourceWithFilePathName(image.fileName.toStdString()),
                                                 gif,
                                                 base::Value{{"httpUrl", image.httpUrl.toStdString()}, {"isGif", gif}});
    }
}

std::optional<bool> SingleChatCell::attributedLabelShouldFollowLink(CTLabel&, const LinkResult& link) {
    // A link whose text is all digits returns false, and any other returns true. A link without a
    // URL is tested by its phone number.
    static const QRegularExpression digits("^[0-9]+$");
    const QString text = link.url ? link.url->toString() : link.phoneNumber;
    return !digits.match(text).hasMatch();
}

bool SingleChatCell::openURL(const QUrl& url) {
    // The delegate is passed as the presenting screen when it is a view controller; otherwise null
    // is passed.
    return CellActions::openInBrowser(dynamic_cast<toolkit::ViewController*>(delegate_), url.toString().toStdString());
}
