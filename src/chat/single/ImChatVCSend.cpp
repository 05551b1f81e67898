// Every way the one-to-one chat screen produces an outgoing message.
#include "chat/single/ImChatVC.h"

#include "chat/seams/ChatCompanions.h"
#include "im/file/FileMessageManager.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/BurnAfterReadPayload.h"
#include "im/payloads/MessageTexts.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/RedPacketPayload.h"
#include "im/payloads/VideoPayload.h"
#include "im/payloads/VoicePayload.h"
#include "im/service/ImHttpApi.h"
#include "input/bar/IMTextBar.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/stickers/CollectionFaceManager.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/NavigationController.h"

#include "base/Base64.h"
#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace {

// Cache key of the location snapshot that sendMessage uploads with a location message.
constexpr const char* kUserLocationScreenshotImage = "userLocationScreenshotImage";

// Builds the extend info of a burn-after-reading message: the inner type, the preview text and the
// inner payload. The message's own text is then the fixed burn text.
std::string wrapperJson(int32_t innerType, const std::string& preview, const std::string& inner) {
    BurnAfterReadPayload wrapper;
    wrapper.msgType = innerType;
    wrapper.descStr = preview;
    wrapper.message = inner;
    return wrapper.toJson();
}

// Encodes in memory; a failed encode returns an empty string.
std::string jpegOf(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes.toStdString();
}

}  // namespace

MessagePtr ImChatVC::createMessage(const std::string& text, const std::optional<std::string>& extendInfo, int32_t type) {
    // Every message made here is a single-chat message addressed to userId_.
    return im()->createMessageWithMsg(text, extendInfo, userId_, Message::kSingleChat, type);
}

bool ImChatVC::burnModeOn() const {
    const base::Value mode = ZarvoUserCacheManager::shareInstance().appObjectForKey(IMTextBar::kBurnAfterReadingStatusKey);
    // Only the string "ON" counts as on; a missing or other value reads as off.
    return mode.is_string() && mode.get<std::string>() == "ON";
}

void ImChatVC::sendMessage(const std::string& text, const std::string& extendInfo, int32_t messageType) {
    // The location row is shown first, then uploaded with the snapshot bytes. The snapshot may be
    // stored as binary or as a string; anything else uploads empty bytes.
    if (messageType == kMessageTypeLocation) {
        const base::Value snapshot = ZarvoUserCacheManager::shareInstance().appObjectForKey(kUserLocationScreenshotImage);
        const MessagePtr message = createMessage(text, extendInfo, kMessageTypeLocation);
        showNewRow(message);
        std::string bytes;
        if (snapshot.is_binary()) bytes.assign(snapshot.get_binary().begin(), snapshot.get_binary().end());
        else if (snapshot.is_string()) bytes = snapshot.get<std::string>();
        // The upload adds the snapshot's address and sends the message.
        FileMessageManager::shareInstance()->updateLoadFile(bytes, message, kMessageTypeLocation, "jpg", userId_);
        return;
    }
    const MessagePtr message = createMessage(text, extendInfo, messageType);
    // Sent before it is shown: the stanza takes the fields as they are now,
    // whatever a cell later reads into the row's message.
    im()->sendMessageToUserId(message, userId_);
    showNewRow(message);
}

void ImChatVC::sendText(const std::string&) {
    // The argument is ignored; the text is read from the input bar, and an empty result sends
    // nothing.
    std::string text = textBar_ ? textBar_->getSendAttributedText() : std::string();
    if (text.empty()) return;
    text = InputServices::emotions().decodeHtmlUrlForText(text);
    MessagePtr message;
    if (burnModeOn()) {
        // In burn mode the typed text is both the preview and the inner payload, and the visible
        // text is the fixed burn text.
        message = createMessage(BurnAfterReadPayload::kText, wrapperJson(kMessageTypeText, text, text),
                                kMessageTypeBurnAfterRead);
    } else {
        message = createMessage(text, std::nullopt, kMessageTypeText);
    }
    im()->sendMessageToUserId(message, userId_);
    showNewRow(message);
}

// Only lowers the keyboard; nothing is sent.
void ImChatVC::sendImageUrl(const std::string&) { setKeyBoardHeight(0, false); }

void ImChatVC::sendImageData(const std::optional<std::string>& imageData) {
    // A missing picture sends nothing.
    if (!imageData) return;
    sendPicture(*imageData);
}

void ImChatVC::sendPicture(const std::string& imageData) {
    MessagePtr message;
    if (burnModeOn()) {
        // The message starts as the uploading text; burn mode wraps it with inner type text.
        message = createMessage(BurnAfterReadPayload::kText,
                                wrapperJson(kMessageTypeText, MessageTexts::kImageUploading, MessageTexts::kImageUploading),
                                kMessageTypeBurnAfterRead);
    } else {
        message = createMessage(MessageTexts::kImageUploading, std::nullopt, kMessageTypeText);
    }
    // The raw picture bytes travel with the message itself.
    message->imageData = std::make_shared<const base::Bytes>(std::vector<uint8_t>(imageData.begin(), imageData.end()));
    // The upload writes the picture's mark-up (or the burn form) and sends.
    FileMessageManager::shareInstance()->updateLoadFile(imageData, message, kMessageTypeText, "jpg", userId_);
    // Unlike the location path, the row is shown after the upload has been started.
    showNewRow(message);
}

void ImChatVC::sendVoiceUrl(const std::optional<std::string>& voiceUrl, int duration, const std::string&,
                            const std::string& fileName, const std::string& filePath) {
    VoicePayload voice;
    voice.httpUrl = voiceUrl.value_or("");
    voice.fileName = fileName;
    voice.seconds = duration;
    voice.filePath = filePath;
    const std::string json = voice.toJson();
    const bool burn = burnModeOn();
    // An empty URL means the upload failed. The message is marked failed in memory and in the
    // store, shown, and not sent.
    if (voice.httpUrl.empty()) {
        // The upload failed: the recording stays here as a failed message
        // (kept with its local file) that can be sent again from its row.
        const MessagePtr message =
            burn ? createMessage(BurnAfterReadPayload::kText,
                                 wrapperJson(kMessageTypeVoice, BurnAfterReadPayload::kVoicePreview, json),
                                 kMessageTypeBurnAfterRead)
                 : createMessage(json, std::nullopt, kMessageTypeVoice);
        message->messageState = Message::kFailed;
        // Without a store the failed state is kept only in memory.
        if (auto store = IMDataManager::shareInstance()) store->updateMsgState(Message::kFailed, message->messageId());
        showNewRow(message);
        return;
    }
    if (!burn) {
        // The plain path goes through sendMessage, which sends before it shows.
        sendMessage(json, "", kMessageTypeVoice);
        return;
    }
    const MessagePtr message = createMessage(
        BurnAfterReadPayload::kText, wrapperJson(kMessageTypeVoice, BurnAfterReadPayload::kVoicePreview, json),
        kMessageTypeBurnAfterRead);
    im()->sendMessageToUserId(message, userId_);
    showNewRow(message);
}

void ImChatVC::sendVideoPath(const std::string& videoPath, const QImage& thumbImage, const std::string& fileSizeStr,
                             double videoDuration) {
    setKeyBoardHeight(0, false);
    // The id is made up front so the thumbnail upload, the stored row and the message all share
    // it.
    const std::string messageId = ImHttpApi::UUID();
    const std::string fileName = QFileInfo(QString::fromStdString(videoPath)).fileName().toStdString();
    // The thumbnail is written next to the video file. QSaveFile replaces the file only on commit;
    // if it cannot be opened, no file is written, but the in-memory JPEG is still uploaded.
    const std::string thumbName = VideoPayload::thumbNameFor(fileName);
    const std::string thumbPath =
        (QFileInfo(QString::fromStdString(videoPath)).absolutePath() + "/" + QString::fromStdString(thumbName)).toStdString();
    const std::string jpeg = jpegOf(thumbImage, 80);
    QSaveFile file(QString::fromStdString(thumbPath));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(jpeg.data(), static_cast<qint64>(jpeg.size()));
        file.commit();
    }
    const bool burn = burnModeOn();
    const double width = thumbImage.deviceIndependentSize().width();
    const double height = thumbImage.deviceIndependentSize().height();
    // Copied into locals so the queued tasks capture values, not the screen.
    const std::string peer = userId_;
    const std::string me = im()->getLastJid();
    QPointer<ImChatVC> self(this);
    // The thumbnail's upload waits for the service: off the main thread,
    // then the message is made, stored and shown here.
    base::GlobalQueue::shared()->async([=] {
        const auto thumbUrl = ImHttpApi::updateLoadFile(jpeg, messageId, kMessageTypeImage, "jpg");
        base::MainQueue::shared()->async([=] {
            if (!self) return;
            base::Value video = base::Value::object();
            // A failed thumbnail upload leaves out ThumbUrl and keeps the other fields.
            if (thumbUrl) video["ThumbUrl"] = *thumbUrl;
            video["ThumbName"] = thumbName;
            video["FileName"] = fileName;
            // Sizes and duration are truncated to whole numbers.
            video["Width"] = static_cast<int64_t>(width);
            video["Height"] = static_cast<int64_t>(height);
            video["FileSize"] = fileSizeStr;
            video["Duration"] = static_cast<int64_t>(videoDuration);
            const std::string json = PayloadJson::write(video);

            auto message = std::make_shared<Message>();
            message->setMessageId(messageId);
            message->messageDirection = Message::kMine;
            message->chatType = Message::kSingleChat;
            message->messageType = kMessageTypeVideo;
            message->messageDate = self->im()->correctedNow();
            message->from = me;
            message->to = peer;
            message->message = json;
            // An own video is on its way until its receipt or failure says otherwise.
            message->messageState = Message::kSending;
            if (burn) {
                // In burn mode the video JSON becomes both the preview and the inner payload, and
                // the body becomes the fixed burn text.
                message->extendInformation = wrapperJson(kMessageTypeVideo, json, json);
                message->message = BurnAfterReadPayload::kText;
                message->messageType = kMessageTypeBurnAfterRead;
            }
            if (auto store = IMDataManager::shareInstance()) {
                // Stored with the body as it now stands; in burn mode the wrapper is written
                // afterwards as extend info.
                store->insertMessageWihtMsgId(messageId, peer, me, peer, message->message, 0, message->messageType,
                                              message->messageState, Message::kMine, message->messageDate, 0);
                if (burn) store->updateMessageWithExtendInfo(message->extendInformation, messageId);
            }
            self->showNewRow(message);
            // The video itself is uploaded only after its row is shown.
            FileMessageManager::shareInstance()->uploadFile(videoPath, message, peer, true);
        });
    });
}

void ImChatVC::sendProductInfoStr(const std::string& productInfo, const std::string& productDetailUrl) {
    // The detail URL becomes the text and the product info the extend info.
    sendMessage(productDetailUrl, productInfo, kMessageTypeProductCard);
}

void ImChatVC::sendTyping() { im()->sendTypingToUserId(userId_); }

// Scans the stack from its top; the first chat screen found decides. For a stack of chat A, a
// profile and chat B, only B answers true. With no navigation controller, or no chat in the stack,
// the answer is true.
bool ImChatVC::isTopChatScreen() const {
    // Of several open chats, the one nearest the top of the stack answers
    // what the screens above it hand over.
    toolkit::NavigationController* nav = navigationController();
    if (!nav) return true;
    const auto stack = nav->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (qobject_cast<ImChatVC*>(*it)) return *it == this;
    }
    return true;
}

void ImChatVC::onCollectionEmotion(const base::Notification& note) {
    if (!note.object.is_string() || !isTopChatScreen()) return;
    const std::string object = note.object.get<std::string>();
    // This special value opens the sticker editor instead of sending.
    if (object == IMTextBar::kAddCollectionEmotion) {
        presentModally(ChatCompanions::makeStickerEditor(), true);
        return;
    }
    const auto bytes = InputServices::stickers().getResourceWithFilePathName(object);
    const MessagePtr message = createMessage(MessageTexts::kImageUploading, std::nullopt, kMessageTypeText);
    // A sticker not found at its path still goes to the upload, just without bytes on the message.
    if (bytes) message->imageData = std::make_shared<const base::Bytes>(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    // The upload caches the sticker under the message id first: the row
    // shows it from there while it is sent.
    FileMessageManager::shareInstance()->uploadFile(object, message, userId_, false);
    showNewRow(message);
}

void ImChatVC::onRedPack(const base::Notification& note) {
    if (!note.object.is_string() || !isTopChatScreen()) return;
    const std::string content = note.object.get<std::string>();
    // Content that does not parse as red-packet page content sends nothing; content that fails to
    // decode sends empty extend info.
    if (!RedPacketPayload::fromPageContent(content)) return;
    sendMessage(RedPacketPayload::kText, base::Base64::decode(content).value_or(""), kMessageTypeRedPacket);
}
