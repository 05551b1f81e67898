// Delivery states, resend, delete, revoke, forward, burn-after-read, row
// taps and full-screen reading in the one-to-one chat screen.
#include "chat/single/ImChatVC.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/overlay/RedPackageView.h"
#include "app/platform/AppSettings.h"
#include "app/seams/ContactsScreens.h"
#include "chat/cells/burn/BurnAfterReadMessages.h"
#include "chat/cells/burn/MessageBrowserVC.h"
#include "chat/cells/seams/MediaViewers.h"
#include "chat/cells/viewers/MWPhotoBrowserNavController.h"
#include "chat/cells/viewers/PreviewMsgVC.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/PaymentPageAddress.h"
#include "im/KX_DataController.h"
#include "im/file/SafeFileName.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/BurnAfterReadPayload.h"
#include "im/payloads/ContactCardPayload.h"
#include "im/payloads/ProductCardPayload.h"
#include "im/payloads/RedPacketPayload.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/VoicePayload.h"
#include "im/service/ImHttpApi.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPointer>

#include <regex>

namespace {

// The pattern by which a text holds an image object.
bool holdsImageObject(const std::string& text) {
    // The pattern ignores case in the whole tag, but the type check below is exact, so
    // type="IMAGE" is matched and passed over. Each search resumes after the previous match: for
    // `[obj type="emoji" value="a"][obj type="image" value="b"]` the first match is skipped and
    // the second returns true.
    static const std::regex pattern(R"re(\[obj type="(.*?)" value="(.*?)"(.*?)\])re", std::regex::icase);
    std::smatch match;
    auto begin = text.cbegin();
    while (std::regex_search(begin, text.cend(), match, pattern)) {
        if (match[1].str() == "image") return true;
        begin = match.suffix().first;
    }
    return false;
}

// The picture is encoded as PNG first. If that fails, whatever partial bytes were written are
// cleared and the buffer is rewound before the JPEG attempt at quality 100, so the two encodings
// never mix in one result.
std::string encodedPicture(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        bytes.clear();
        buffer.seek(0);
        image.save(&buffer, "JPEG", 100);
    }
    return bytes.toStdString();
}

// An empty string stands for "no usable path", and the callers stop on it.
std::string fileUnder(const std::string& folder, const std::string& name) {
    return SafeFileName::inFolder(folder, name).value_or("");
}

}  // namespace

// ---- Receipts and failures ----

void ImChatVC::onSendReceipt(const base::Notification& note, bool failed) {
    // A receipt for a message no longer in the list is ignored.
    const std::string id = PayloadJson::text(note.object, "messageId");
    const int row = rowOfMessageId(id);
    if (row < 0) return;
    Message& message = *messageList_[row];
    // Success only raises a state that is below kSent, so a later receipt never lowers a state
    // already past it. Failure only replaces states up to kSent.
    if (!failed && message.messageState < Message::kSent) message.messageState = Message::kSent;
    else if (failed && message.messageState <= Message::kSent) message.messageState = Message::kFailed;
    // Every row draws its state marks again, whether or not its cell follows
    // the notification itself.
    table_->reloadRowsAtIndexPaths({toolkit::IndexPath::forRow(row, 0)});
}

void ImChatVC::onResendAsked(const base::Notification& note) {
    const MessagePtr message = ImNotifications::messageOf(note);
    // The message must still be listed. It is kept in resendCandidate_ because the choice arrives
    // later, in alertViewClickedButtonAtIndex.
    if (!message || rowOfMessageId(message->messageId()) < 0) return;
    resendCandidate_ = message;
    QStringList buttons{QString::fromUtf8("删除")};
    // A burn-after-read message gets only the delete button, so it can be removed but never sent
    // again.
    if (message->messageType != kMessageTypeBurnAfterRead) buttons << QString::fromUtf8("重发");
    auto* alert = new toolkit::AlertView(QString::fromUtf8("重发该消息？"), QString(), this, QString::fromUtf8("取消"),
                                         buttons);
    alert->setTag(kResendAlertTag);
    alert->show();
}

void ImChatVC::alertViewClickedButtonAtIndex(toolkit::AlertView& alertView, int buttonIndex) {
    if (alertView.tag() == kResendAlertTag) {
        // Index 1 is the first entry of the buttons list and index 2 the second. Deleting goes
        // through processEvent, so a time row left heading nothing is removed too.
        if (buttonIndex == 1 && resendCandidate_) processEvent(ZarvoMsgBaloonBaseCellDelegate::kDelete, resendCandidate_);
        else if (buttonIndex == 2) reSendMsg();
        return;
    }
    // For any other alert, only button 1 does anything: it opens the background chooser. The
    // callback checks the guarded pointer in case the screen has closed.
    if (buttonIndex != 1) return;
    QImage current = bgImageView_ ? bgImageView_->image() : QImage();
    QPointer<ImChatVC> self(this);
    auto* chooser = ChatCompanions::makeBackgroundChooser(current, userId_, [self] {
        if (self) self->refreshChatBGImageView();
    }, true);
    if (auto* nav = navigationController()) nav->pushViewController(chooser, true);
}

// The list entry is erased before the table row is deleted, so the table's row count matches the
// list. The store deletion runs even when the row is no longer shown.
void ImChatVC::removeFailedMsg() {
    if (!resendCandidate_) return;
    const int row = rowOfMessageId(resendCandidate_->messageId());
    if (row >= 0) {
        messageList_.erase(messageList_.begin() + row);
        table_->deleteRowsAtIndexPaths({toolkit::IndexPath::forRow(row, 0)});
    }
    im()->deleteMsg(*resendCandidate_, userId_);
}

void ImChatVC::reSendMsg() {
    // The candidate is held in a local pointer, so the same message stays alive through every
    // branch below.
    const MessagePtr candidate = resendCandidate_;
    if (!candidate) return;
    // The row stays until a send has really started: a type without a way
    // to send it again keeps its failed row.
    switch (candidate->messageType) {
    case kMessageTypeLocation:
    case kMessageTypeContactCard:
    case kMessageTypeFile:
    case kMessageTypeRedPacket:
    case kMessageTypeProductCard: {
        const auto parts = resendParts(*candidate);
        // Without resend parts, nothing is removed and the failed row stays.
        if (!parts) return;
        removeFailedMsg();
        sendMessage(parts->first, parts->second, candidate->messageType);
        return;
    }
    case kMessageTypeShake: {
        removeFailedMsg();
        // The failed row is removed before the shake is sent. If no message comes back, no new row
        // appears.
        if (const MessagePtr shake = im()->sendShockToUserId(userId_)) showNewRow(shake);
        return;
    }
    case kMessageTypeVoice: {
        const VoicePayload voice = VoicePayload::fromJson(candidate->message);
        QFile file(QString::fromStdString(voice.filePath));
        // A missing path or an unreadable file returns before removal. The file is read on the
        // main thread, before the upload starts.
        if (voice.filePath.empty() || !file.open(QIODevice::ReadOnly)) return;
        const std::string data = file.readAll().toStdString();
        removeFailedMsg();
        // The upload waits for the service: off the main thread.
        QPointer<ImChatVC> self(this);
        // The upload result comes back on the main queue. If the screen is gone by then, the
        // result is dropped.
        base::GlobalQueue::shared()->async([self, data, voice] {
            const auto url = ImHttpApi::updateLoadVoiceFile(data, voice.filePath);
            base::MainQueue::shared()->async([self, url, data, voice] {
                if (self)
                    self->sendVoiceUrl(url, static_cast<int>(voice.seconds), data, voice.fileName, voice.filePath);
            });
        });
        return;
    }
    case kMessageTypeText: {
        // A text holding an image object is resent as a picture, taken from the resource cache
        // under the old message id. If nothing is cached, the failed row is kept.
        if (holdsImageObject(candidate->message)) {
            const QImage picture = KX_DataController::getInstance().getResourceImage<QImage>(candidate->messageId());
            if (picture.isNull()) return;
            removeFailedMsg();
            sendPicture(encodedPicture(picture));
            return;
        }
        removeFailedMsg();
        // An empty extension is passed as no value rather than as an empty string.
        const MessagePtr message = createMessage(
            candidate->message,
            candidate->extendInformation.empty() ? std::nullopt : std::optional<std::string>(candidate->extendInformation),
            kMessageTypeText);
        // The row is shown before the send starts, so a receipt for it can find its row.
        showNewRow(message);
        im()->sendMessageToUserId(message, userId_);
        return;
    }
    case kMessageTypeVideo: {
        const base::Value video = PayloadJson::parseObject(candidate->message);
        const std::string folder = im()->getDownloadFilePath().value_or("");
        // Both names are looked up under the download folder. Only a missing video file stops the
        // resend; a missing thumbnail just gives a null image.
        const std::string videoPath = fileUnder(folder, PayloadJson::text(video, "FileName"));
        if (videoPath.empty()) return;
        const QImage thumb(QString::fromStdString(fileUnder(folder, PayloadJson::text(video, "ThumbName"))));
        removeFailedMsg();
        sendVideoPath(videoPath, thumb, PayloadJson::text(video, "FileSize"),
                      static_cast<double>(PayloadJson::integer(video, "Duration")));
        return;
    }
    default:
        return;
    }
}

std::optional<std::pair<std::string, std::string>> ImChatVC::resendParts(const Message& message) {
    std::string text = message.message;
    std::string extend = message.extendInformation;
    // A row read back from the store, or one a cell read its payload into,
    // carries the JSON as its text: the text other clients read is made again.
    const bool textIsPayload = extend.empty() ? PayloadJson::parseObject(text).size() > 0 : text == extend;
    // Plain text and every file message are resent exactly as stored.
    if (!textIsPayload || message.messageType == kMessageTypeFile) return std::make_pair(text, extend);
    // When the payload arrived only as the text, it becomes the extension, and the text is rebuilt
    // from it below.
    if (extend.empty()) extend = text;
    switch (message.messageType) {
    case kMessageTypeContactCard: {
        const base::Value user = im()->getUserInfoByName(ContactCardPayload::fromJson(extend).userId);
        text = ContactCardPayload::text(PayloadJson::text(user, "Name"), PayloadJson::text(user, "DescInfo"));
        break;
    }
    // For example, a red packet whose text and extension are the same JSON leaves with
    // RedPacketPayload::kText as its text and that JSON as its extension.
    case kMessageTypeRedPacket: text = RedPacketPayload::kText; break;
    case kMessageTypeProductCard: text = ProductCardPayload::fromJson(extend).text(); break;
    // Of the types reSendMsg passes in, only a location reaches this branch.
    default:
        // A location read back from the store has lost its link text: it
        // stays as it is.
        return std::nullopt;
    }
    return std::make_pair(text, extend);
}

// ---- The bubble menu ----

void ImChatVC::processEvent(int32_t event, const MessagePtr& pressedMessage) {
    // A cell hands in its own message: the rows' changes below hand that
    // cell to another row, so the pressed message is held here.
    const MessagePtr message = pressedMessage;
    if (!message) return;
    switch (event) {
    case ZarvoMsgBaloonBaseCellDelegate::kForward: forwardMessage(message); break;
    case ZarvoMsgBaloonBaseCellDelegate::kDelete: deleteMessage(message); break;
    case ZarvoMsgBaloonBaseCellDelegate::kRevoke: revokeMessage(message); break;
    default: break;
    }
}

void ImChatVC::deleteMessage(const MessagePtr& message) {
    const int row = rowOfMessageId(message->messageId());
    if (row < 0) return;
    std::vector<toolkit::IndexPath> paths{toolkit::IndexPath::forRow(row, 0)};
    // When the row is last, the check below does not read row + 1.
    const bool last = row == static_cast<int>(messageList_.size()) - 1;
    const bool timeRowAbove = row > 0 && messageList_[row - 1]->messageType == kMessageTypeTimestamp;
    // A time row that would stand over nothing goes with the message.
    if (timeRowAbove && (last || messageList_[row + 1]->messageType == kMessageTypeTimestamp)) {
        const MessagePtr timeRow = messageList_[row - 1];
        // The time row's path goes first, so the paths stay in ascending order. For example, in
        // [T, A, T, B], deleting A removes rows 0 and 1, and deleting B removes rows 2 and 3.
        paths.insert(paths.begin(), toolkit::IndexPath::forRow(row - 1, 0));
        im()->deleteMsg(*timeRow, userId_);
        // The range erases the time row and the message together.
        messageList_.erase(messageList_.begin() + row - 1, messageList_.begin() + row + 1);
    } else {
        messageList_.erase(messageList_.begin() + row);
    }
    table_->deleteRowsAtIndexPaths(paths);
    im()->deleteMsg(*message, userId_);
    addImageToImageList();
}

void ImChatVC::revokeMessage(const MessagePtr& message) {
    const int row = rowOfMessageId(message->messageId());
    if (row < 0) return;
    // The message is marked revoked in the list and the store before the revoke request is sent.
    // The request carries the sender, the id and the old text as JSON.
    message->messageType = kMessageTypeRevoked;
    messageList_[row] = message;
    im()->updateMsg(*message, userId_);
    table_->reloadData();
    base::Value json = base::Value::object();
    json["fromId"] = message->from;
    json["messageId"] = message->messageId();
    json["message"] = message->message;
    im()->revokeMessageWithMessageId(message->messageId(), PayloadJson::write(json), userId_);
}

void ImChatVC::forwardMessage(const MessagePtr& message) {
    forwardPicker_ = ContactsScreens::shared().makeContactSelection();
    if (!forwardPicker_) return;
    forwardPicker_->setMessage(message);
    forwardPicker_->setDelegate(this);
    presentModally(forwardPicker_->screen(), true);
}

void ImChatVC::onPeerRevoke(const base::Notification& note) {
    const std::string messageId = PayloadJson::text(note.userInfo, "MsgId");
    const int row = rowOfMessageId(messageId);
    // The revoker's id must come as a string.
    if (row < 0 || !note.object.is_string()) return;
    // Only the message's sender in this conversation, or my own account,
    // takes a message back.
    const std::string revoker = note.object.get<std::string>();
    const MessagePtr& message = messageList_[row];
    // For example, the peer taking back its own message is accepted, while the peer taking back
    // one of my messages is ignored unless the id is my own account's.
    const bool bySender = revoker == userId_ && message->from == revoker;
    if (!bySender && revoker != im()->getLastJid()) return;
    message->messageType = kMessageTypeRevoked;
    im()->updateMsg(*message, userId_);
    table_->reloadData();
}

void ImChatVC::onBurnDestruction(const base::Notification& note) {
    const MessagePtr burnt = ImNotifications::messageOf(note);
    if (!burnt) return;
    const int row = rowOfMessageId(burnt->messageId());
    if (row < 0) return;
    // The row is replaced by the notification's message, marked read and burn-after-read, and
    // stored before the table is redrawn.
    burnt->messageState = Message::kRead;
    burnt->messageType = kMessageTypeBurnAfterRead;
    im()->updateMsg(*burnt, userId_);
    messageList_[row] = burnt;
    table_->reloadData();
}

// ---- Row taps ----

void ImChatVC::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // A tap on a row outside the list is ignored.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(messageList_.size())) return;
    const MessagePtr& message = messageList_[indexPath.row];
    switch (message->messageType) {
    case kMessageTypeRedPacket:
    case kMessageTypeCollection:
    case kMessageTypeRedPacketClaimed:
    case kMessageTypeCollectionPaid: openPaymentPage(message); break;
    case kMessageTypeShareLocation: onShareInvitationTapped(message); break;
    default: break;
    }
}

void ImChatVC::openPaymentPage(const MessagePtr& message) {
    const std::string& text = PayloadJson::payloadText(message->message, message->extendInformation);
    if (text.empty()) return;
    if (im()->isReservedAccount()) {
        (new toolkit::AlertView(QString(), QString::fromUtf8("该消息已过期。"), nullptr, QString::fromUtf8("确定")))->show();
        return;
    }
    const base::Value json = PayloadJson::parseObject(text);
    const bool notice = message->messageType == kMessageTypeRedPacketClaimed ||
                        message->messageType == kMessageTypeCollectionPaid;
    // Claimed and paid notices keep the address under "Url", while the packet and collection rows
    // keep it under "url".
    const std::string address = PayloadJson::text(json, notice ? "Url" : "url");
    if (address.empty()) return;
    const std::string user = im()->getLastUserName().value_or("");
    // The query is built from the account name, its signature with the settings suffix, the peer
    // id and the remote login key.
    const std::string credentials = PaymentPageAddress::credentialQuery(
        user, PaymentPageAddress::signature(user, AppSettings::pageSignatureSuffix()), userId_, im()->myRemotelogginKey());
    RedPackageView::showRedPackagerViewByUrl(
        PaymentPageAddress::forRow(address, {im()->redPackageUrlHost(), im()->aaCollectionUrlHost()}, credentials));
}

// ---- Reading full-screen ----

void ImChatVC::browserMessage(const MessagePtr& message, const TextCellCachePtr& cache) {
    if (!message) return;
    // Plain text and image rows open the preview, and only burn-after-read rows go further.
    if (message->messageType == kMessageTypeText || message->messageType == kMessageTypeImage) {
        auto* preview = new PreviewMsgVC;
        preview->setTextCache(cache);
        preview->setMessage(message);
        presentFullScreen(preview);
        return;
    }
    if (message->messageType != kMessageTypeBurnAfterRead) return;
    const BurnAfterReadPayload wrapper =
        BurnAfterReadPayload::fromJson(PayloadJson::payloadText(message->message, message->extendInformation));
    if (wrapper.msgType == kMessageTypeVideo) {
        // The inner video's names stand inside its own JSON, in "message".
        const base::Value video = PayloadJson::parseObject(wrapper.message);
        const std::string localPath = fileUnder(im()->getDownloadFilePath().value_or(""), PayloadJson::text(video, "FileName"));
        std::string url = PayloadJson::text(video, "FileUrl");
        // The check is a prefix test. For example, "v/a.mp4" becomes the inner file host +
        // "/v/a.mp4", while an address starting with "http" is kept as it is.
        if (!url.empty() && url.rfind("http", 0) != 0) url = im()->innerFileHost() + "/" + url;
        presentModally(MediaViewers::shared().makeVideoPlayer(localPath, url), false);
        // Shown once: the player has what it needs, the message keeps nothing.
        BurnAfterReadMessages::postDestruction(message);
        return;
    }
    // The inner content goes into a copy, so the listed message keeps its burn-after-read type and
    // payload.
    auto inner = std::make_shared<Message>(*message);
    inner->messageType = wrapper.msgType;
    // For an inner image, descStr is shown; for other inner types, the wrapper's message is shown.
    inner->message = wrapper.msgType == kMessageTypeImage ? wrapper.descStr : wrapper.message;
    auto* viewer = new MessageBrowserVC;
    viewer->setTextCache(cache);
    viewer->setMessage(inner);
    presentFullScreen(viewer);
}

void ImChatVC::presentFullScreen(toolkit::ViewController* screen) {
    // The full-screen viewer is wrapped with its bar hidden and appears with a cross-dissolve.
    auto* wrapper = new MWPhotoBrowserNavController(screen);
    wrapper->setNavigationBarHidden(true);
    wrapper->setModalTransitionStyle(toolkit::ViewController::TransitionStyle::CrossDissolve);
    presentViewController(wrapper, true);
}

void ImChatVC::presentModally(toolkit::ViewController* screen, bool inNavigation) {
    // A null screen is ignored, for example when no contact selection could be made.
    if (!screen) return;
    toolkit::ViewController* shown = screen;
    if (inNavigation) shown = new ZarvoNavController(screen);
    shown->setModalTransitionStyle(toolkit::ViewController::TransitionStyle::CrossDissolve);
    presentViewController(shown, true);
}
