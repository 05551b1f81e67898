/*
 * Lays out a voice bubble in one of three arrangements and keeps its speaker animation and seconds
 * label in step with the screen's playback. refreshUI() derives the shown seconds and the bubble
 * width from the payload. For type 2 it then picks the group or the one-to-one layout, and both
 * hand sent messages to layOutSent(). Afterwards it starts or stops the speaker by asking the
 * voice delegate whether this message is playing. tapBubble() asks the delegate to play or stop.
 * playProcess(), fed by the observer the constructor registers and the destructor removes,
 * rewrites the label while this message plays.
 */
#include "chat/cells/voice/SingleChatVoiceCell.h"

#include "chat/base/ChatNotifications.h"
#include "chat/base/GroupMemberNames.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/SingleChatVoiceCellDelegate.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/cells/common/BubblePicture.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/common/CellLabels.h"
#include "chat/cells/common/FrameAnimationView.h"
#include "chat/cells/common/PeerFileName.h"
#include "chat/cells/common/SendAcknowledgement.h"
#include "chat/cells/common/SendStateMarks.h"
#include "general/bubble/BubbleMenuLists.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/VoicePayload.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include "base/NotificationCenter.h"

#include <QLabel>

#include <algorithm>

namespace {

// The height of the bubble in every layout; the seconds label takes the same height.
constexpr double kVoiceBubbleHeight = 32;
// Passed as the cycle of the four speaker frames.
constexpr double kAnimationCycle = 1.0;

// Four frames per side, loaded once on the first call: index 0 for own messages, index 1 for
// received ones. front() doubles as the still image.
const QList<QImage>& speakerFrames(bool received) {
    static const QList<QImage> frames[2] = {
        [] {
            QList<QImage> list;
            for (int i = 1; i <= 4; ++i)
                list << UIImageBrom::imageWithName("Chat_VoiceBubble_Myself_Icon" + std::to_string(i) + ".png");
            return list;
        }(),
        [] {
            QList<QImage> list;
            for (int i = 1; i <= 4; ++i)
                list << UIImageBrom::imageWithName("Chat_VoiceBubble_Friend_Icon" + std::to_string(i) + ".png");
            return list;
        }(),
    };
    return frames[received ? 1 : 0];
}

void setVoiceBubble(MenuImageView* bubble, const char* name, int leftCap, int topCap) {
    BubblePicture::setStretched(bubble, UIImageBrom::imageWithName(name), leftCap, topCap);
}

}  // namespace

SingleChatVoiceCell::SingleChatVoiceCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    // Runs first, since everything below uses the base's bubble, head and marks.
    initBackViewAndHeaderName();
    CellActions::applyMenu(backView_, BubbleMenuLists::Cell::Voice);
    // A starting frame only; refreshUI() sets the real width and position.
    toolkit::setFrame(backView_, QRectF(0, 0, 200, kVoiceBubbleHeight));
    new toolkit::TapGestureRecognizer(backView_, [this](toolkit::TapGestureRecognizer&) { tapBubble(); });
    headView_->setCornerRadius(5);
    headView_->setBorder(0, Qt::transparent);

    speaker_ = new FrameAnimationView(backView_);
    speaker_->setObjectName("speakerView");
    speaker_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    // Placeholder text, replaced on every refreshUI().
    secondsLabel_ = new QLabel(QStringLiteral("01:55"), contentView());
    secondsLabel_->setObjectName("secondsLabel");
    secondsLabel_->setFont(toolkit::Fonts::systemFont(12));
    toolkit::setFrame(secondsLabel_, QRectF(48, 7, 137, 18));
    // The base's marks stand above the label.
    actIndView_->raise();
    msgSendFailedImageView_->raise();

    // The observer is registered under this cell, which lets the destructor remove it. Its payload
    // carries the message id and the time played.
    base::NotificationCenter::defaultCenter().addObserver(
        ChatNotifications::kNotifyPlayProcess,
        [this](const base::Notification& note) {
            playProcess(PayloadJson::text(note.userInfo, ChatNotifications::kNotifyPlayVoiceTimeMsgId),
                        PayloadJson::number(note.userInfo, ChatNotifications::kNotifyPlayVoiceTimeTime));
        },
        this);
    // An acknowledgement for this message re-runs refreshUI(), which redraws the send marks.
    SendAcknowledgement::observe(this, [this] { return message(); }, [this] { refreshUI(); });
}

SingleChatVoiceCell::~SingleChatVoiceCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr SingleChatVoiceCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<SingleChatVoiceCell>("SingleChatVoiceCell");
    return cls;
}

double SingleChatVoiceCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    // Group rows get 20 more for the sender's name: the bubble there starts at 22.5, so its bottom
    // is at 54.5.
    return chatType == Message::kGroupChat ? 57 : 37;
}

int SingleChatVoiceCell::shownSeconds(const Message& message) {
    const int64_t seconds = VoicePayload::fromJson(message.message).seconds;
    // Clamping keeps the label and the width in range: 0 shows 01'', and 75 shows 60''.
    return static_cast<int>(std::clamp<int64_t>(seconds, 1, 60));
}

double SingleChatVoiceCell::bubbleWidth(int seconds) {
    // Worked values: 3 s gives 60; 4 s gives (0.2 + 0.3) × 200 = 100; 9 s gives (0.7 + 0.3) × 200
    // = 200; 10 s and more give 200.
    if (seconds <= 3) return 60;
    if (seconds <= 9) return ((seconds - 2) * 0.1 + 0.3) * 200;
    return 200;
}

QString SingleChatVoiceCell::secondsText(int seconds) { return QString::asprintf("%02d''", seconds); }

SingleChatVoiceCellDelegate* SingleChatVoiceCell::voiceDelegate() const {
    // Null when there is no delegate or it is not a SingleChatVoiceCellDelegate; callers then skip
    // all play control.
    return dynamic_cast<SingleChatVoiceCellDelegate*>(delegate());
}

void SingleChatVoiceCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    backView_->setMessage(factsOf(*m));
    // Hidden on every refresh; only layOutSent() can show it again, through SendStateMarks.
    msgSendFailedImageView_->hide();
    const int seconds = shownSeconds(*m);
    const double width = bubbleWidth(seconds);
    // Only type 2 is laid out. Any other type keeps its previous frames but still gets the
    // animation state and the label below.
    if (m->messageType == 2) {
        if (isGroupVoice_)
            layOutGroup(width);
        else
            layOutOneToOne(width);
    }
    // Recomputed on each refresh, so a reused cell does not keep animating for another message's
    // playback.
    SingleChatVoiceCellDelegate* voice = voiceDelegate();
    if (voice && voice->playingVoiceWithMsgId(m->messageId()))
        speaker_->startAnimating();
    else
        speaker_->stopAnimating();
    // Resets the label to the full length; during playback, playProcess() overwrites it.
    secondsLabel_->setText(secondsText(seconds));
}

void SingleChatVoiceCell::layOutOneToOne(double width) {
    const MessagePtr& m = message();
    nameLabel_->hide();
    headView_->hide();
    CellLabels::setTextColor(secondsLabel_, Qt::black);
    if (m->messageDirection == Message::kIncoming) {
        // A received bubble sits at the left edge, and its seconds label sits just right of it: a
        // width of 100 puts the label at x 109.
        toolkit::setFrame(backView_, QRectF(5, 2.5, width, kVoiceBubbleHeight));
        setVoiceBubble(backView_, "chat_Avoice_bg", 20, 17);
        toolkit::setFrame(speaker_, QRectF(15, 7, 18, 18));
        speaker_->setStillImage(speakerFrames(true).front());
        speaker_->setAnimationImages(speakerFrames(true), kAnimationCycle);
        toolkit::setFrame(secondsLabel_, QRectF(width + 9, 2.5, 25, kVoiceBubbleHeight));
        // A received message never shows the sending spinner.
        actIndView_->stopAnimating();
        return;
    }
    layOutSent(width);
}

void SingleChatVoiceCell::layOutGroup(double width) {
    const MessagePtr& m = message();
    CellLabels::setTextColor(secondsLabel_, UIColorUtility::zarvoTextBlackColor());
    if (m->messageDirection != Message::kIncoming) {
        layOutSent(width);
        return;
    }
    const std::string name = GroupMemberNames::displayName(m->nickName);
    toolkit::setFrame(nameLabel_, QRectF(50, 5, 100, 20));
    nameLabel_->setText(QString::fromStdString(name));
    // The name colour is the delegate's hex for that name, or 0 without a delegate.
    CellLabels::setTextColor(nameLabel_,
                             UIColorUtility::colorWithHex(delegate() ? delegate()->getColorHex(name) : 0, 1));
    nameLabel_->show();
    toolkit::setFrame(headView_, QRectF(5, 5, 35, 35));
    // Falls back to "default_header" until setIcon() supplies an image.
    headView_->setImage(icon_.isNull() ? UIImageBrom::imageWithName("default_header") : icon_);
    headView_->show();
    // The bubble sits below the name and right of the 35-point head. The label starts at width +
    // 54, 4 points past the bubble's right edge.
    toolkit::setFrame(backView_, QRectF(50, 22.5, width, kVoiceBubbleHeight));
    setVoiceBubble(backView_, "chat_Avoice_bg", 20, 15);
    toolkit::setFrame(speaker_, QRectF(15, 7, 18, 18));
    speaker_->setStillImage(speakerFrames(true).front());
    speaker_->setAnimationImages(speakerFrames(true), kAnimationCycle);
    toolkit::setFrame(secondsLabel_, QRectF(width + 54, 22.5, 25, kVoiceBubbleHeight));
    actIndView_->stopAnimating();
}

void SingleChatVoiceCell::layOutSent(double width) {
    nameLabel_->hide();
    headView_->hide();
    // An own bubble ends 5 points from the right edge: in a cell 375 wide, a bubble 100 wide
    // starts at 270.
    const QRectF bubble(frameWidth() - 5 - width, 5, width, kVoiceBubbleHeight);
    toolkit::setFrame(backView_, bubble);
    setVoiceBubble(backView_, "chat_Bvoice_bg", 20, 15);
    // The speaker sits at the bubble's right end, mirroring the 15-point inset of the received
    // layouts.
    toolkit::setFrame(speaker_, QRectF(width - 31, 7, 18, 18));
    speaker_->setStillImage(speakerFrames(false).front());
    speaker_->setAnimationImages(speakerFrames(false), kAnimationCycle);
    // The label sits 29 left of the bubble (25 wide plus a 4-point gap). The send marks sit 30
    // left of the label, with their bottom 2 above the bubble's: bubble bottom 37 gives a mark
    // frame from 5 to 35.
    const double secondsX = bubble.left() - 29;
    toolkit::setFrame(secondsLabel_, QRectF(secondsX, 5, 25, kVoiceBubbleHeight));
    SendStateMarks::show(message()->messageState, QRectF(secondsX - 30, bubble.bottom() - 32, 30, 30), actIndView_,
                         msgSendFailedImageView_);
}

void SingleChatVoiceCell::tapBubble() {
    const MessagePtr& m = message();
    SingleChatVoiceCellDelegate* voice = voiceDelegate();
    if (!m || !voice) return;
    // A tap on the message that is playing passes no id and an empty path, then stops the
    // animation.
    if (voice->playingVoiceWithMsgId(m->messageId())) {
        voice->playVoiceWithMsgIdWithFilePath(std::nullopt, std::string());
        speaker_->stopAnimating();
        return;
    }
    const VoicePayload payload = VoicePayload::fromJson(m->message);
    // Without an http URL, the payload's file path is played directly. Otherwise the delegate gets
    // a cache file name and the URL.
    if (payload.httpUrl.empty()) {
        voice->playVoiceWithMsgIdWithFilePath(m->messageId(), payload.filePath);
    } else {
        // The name becomes a file of the voice cache: one plain name only.
        voice->playVoiceWithMsgIdWithFileNameAndVoiceUrl(
            m->messageId(), PeerFileName::localName(payload.fileName, m->messageId()), payload.httpUrl);
    }
    // The label shows 00'' until the first play report arrives.
    secondsLabel_->setText(QStringLiteral("00''"));
    speaker_->startAnimating();
}

void SingleChatVoiceCell::playProcess(const std::string& messageId, double seconds) {
    const MessagePtr& m = message();
    // Reports reach every voice cell. Only the cell showing that message reacts, and an empty id
    // matches none.
    if (!m || messageId.empty() || messageId != m->messageId()) return;
    // The seconds played are truncated, then counted from 1: 0.4 s shows 01'', 7.9 s shows 08'',
    // and anything from 59 s on shows 60''.
    const int played = static_cast<int>(seconds);
    secondsLabel_->setText(secondsText(std::clamp(played + 1, 1, 60)));
}

QRectF SingleChatVoiceCell::getCellBackViewFrame() const {
    const QRectF full = ZarvoMsgBaloonBaseCell::getCellBackViewFrame();
    const QRectF bubble = toolkit::frame(backView_);
    // The bubble's own top counts half.
    return full.translated(0, -(bubble.top() + contentView()->pos().y()) / 2);
}

void SingleChatVoiceCell::onMenuActionWithType(int type) {
    // No copy for a voice.
    if (type != MenuImageView::kCopy) CellActions::perform(type, *this);
}
