/*
 * Sends one kind of content from the manager's account to a fixed peer, picking the path by a kind
 * word and reading its inputs from an option map. Most kinds build a message through the manager
 * and pass it to sendMade, which sends it and then calls waitForSent to poll the stored row for a
 * sent or failed state. Pictures and locations are instead handed to a file upload that sends
 * them, and are then waited on in the same way. Voice and file bytes are uploaded first, and the
 * returned URL goes into the payload. Withdrawal and read marks work from the stored rows of the
 * peer's conversation.
 */
#include "DemoSender.h"

#include "im/file/FileMessageManager.h"
#include "im/payloads/ContactCardPayload.h"
#include "im/payloads/FilePayload.h"
#include "im/payloads/LocationPayload.h"
#include "im/payloads/MessageTexts.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/RedPacketPayload.h"
#include "im/payloads/VoicePayload.h"
#include "im/service/ImHttpApi.h"
#include "input/audio/WavFile.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/text/EmojiTextAttachment.h"
#include "input/voice/AmrCodec.h"
#include "media/imaging/StringTransformTools.h"
#include "store/IMDataManager.h"

#include "base/AtomicFile.h"
#include "base/MainQueue.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>

namespace {

// A missing option yields fallback, which is empty by default; an option given with an empty value
// stays empty rather than taking the fallback.
std::string option(const DemoSender::Options& options, const char* name, const std::string& fallback = "") {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

std::optional<std::string> readWhole(const std::string& path) {
    std::string bytes;
    // An empty path fails without any read attempt and the message names the --file option
    // instead; any read result other than Ok also fails.
    if (path.empty() || base::AtomicFile::read(path, bytes) != base::AtomicFile::ReadResult::Ok) {
        std::cerr << "zarvo-send: cannot read " << (path.empty() ? "the file (--file)" : path) << "\n";
        return std::nullopt;
    }
    return bytes;
}

std::string extensionOf(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // Returns the extension without its dot, or bin when there is none: a.wav gives wav, README
    // gives bin, and a.WAV keeps its case and gives WAV.
    return ext.empty() ? "bin" : ext.substr(1);
}

}  // namespace

// The kind words send accepts, joined by bars for the unknown-kind message.
const char* const DemoSender::kKinds =
    "text|emoticon|image|voice|file|location|card|redpacket|typing|withdraw|read";

DemoSender::DemoSender(std::shared_ptr<KX_IMManager> manager, std::string peerJid)
    : manager_(std::move(manager)), peer_(std::move(peerJid)) {
    // The service calls go out as this manager's account.
    ImHttpApi::setContext(manager_->serviceContext());
}

// Kinds are compared exactly and in order; an unmatched kind prints kKinds and returns false
// without sending anything.
bool DemoSender::send(const std::string& kind, const Options& options, double seconds) {
    if (kind == "text") return sendText(option(options, "--text"), seconds);
    if (kind == "emoticon") {
        // An emoticon of the built-in pack by its shortcut, as the keyboard
        // writes it, with the text around it.
        return sendText(option(options, "--text") + EmojiTextAttachment::emoticonObject(option(options, "--emoticon", "/smile"), std::nullopt),
                        seconds);
    }
    if (kind == "image") return sendPicture(option(options, "--file"), seconds);
    if (kind == "voice") return sendVoice(option(options, "--file"), options, seconds);
    if (kind == "file") return sendFile(option(options, "--file"), seconds);
    if (kind == "location") return sendLocation(options, seconds);
    if (kind == "card") return sendCard(option(options, "--card"), seconds);
    if (kind == "redpacket") return sendRedPacket(options, seconds);
    // A typing state leaves no stored row to wait on, so the queue runs for half a second to let
    // it go out and the result is always true.
    if (kind == "typing") {
        manager_->sendTypingToUserId(peer_);
        base::MainQueue::shared()->runUntil([] { return false; }, 0.5);
        return true;
    }
    if (kind == "withdraw") return withdrawLast();
    if (kind == "read") return sendReadMarks();
    std::cerr << "zarvo-send: unknown kind " << kind << " (" << kKinds << ")\n";
    return false;
}

bool DemoSender::sendText(const std::string& text, double seconds) {
    // Empty text is refused before any message is created.
    if (text.empty()) {
        std::cerr << "zarvo-send: no text (--text)\n";
        return false;
    }
    // The links in it become link objects, as the chat's input bar sends them.
    const std::string marked = InputServices::emotions().decodeHtmlUrlForText(text);
    // The converted text is sent as a text-type single chat with no extend information.
    return sendMade(manager_->createMessageWithMsg(marked, std::nullopt, peer_, Message::kSingleChat, kMessageTypeText),
                    seconds);
}

bool DemoSender::sendPicture(const std::string& path, double seconds) {
    const auto bytes = readWhole(path);
    if (!bytes) return false;
    // The message starts as a text placeholder carrying the uploading caption.
    MessagePtr message =
        manager_->createMessageWithMsg(MessageTexts::kImageUploading, std::nullopt, peer_, Message::kSingleChat,
                                       kMessageTypeText);
    // The file's bytes are copied into a new buffer and attached as imageData.
    message->imageData = std::make_shared<const base::Bytes>(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    // The upload writes the picture's mark-up into the message and sends it.
    FileMessageManager::create(manager_->serviceContext())
        ->updateLoadFile(*bytes, message, kMessageTypeText, extensionOf(path), peer_);
    // Nothing is sent here; this only waits for the state that the upload's own send leaves in the
    // store.
    return waitForSent(message->messageId(), seconds);
}

bool DemoSender::sendVoice(const std::string& path, const Options& options, double seconds) {
    const auto bytes = readWhole(path);
    if (!bytes) return false;
    // A WAV recording is coded as the client's recorder codes it.
    std::string amr = *bytes;
    // atoi gives 0 for a missing or non-numeric --seconds; a WAV is then measured, and any other
    // file is refused below.
    int length = std::atoi(option(options, "--seconds", "0").c_str());
    if (extensionOf(path) == "wav") {
        if (length <= 0) {
            const auto wav = WavFile::parse(*bytes);
            // The duration is rounded and kept at 1 or more, so 0.4 s gives 1 and 2.6 s gives 3;
            // an unparsable WAV leaves the length at 0.
            length = wav ? std::max(1, int(std::lround(wav->duration()))) : 0;
        }
        // A failed encoding becomes an empty string, which the next check rejects.
        amr = EncodeWAVEToAMR(std::string_view(*bytes), 1, 16).value_or("");
    }
    // A file that is not a WAV is sent with its bytes unchanged and needs --seconds above 0.
    if (amr.empty() || length <= 0) {
        std::cerr << "zarvo-send: a voice needs a 16-bit mono WAV, or an AMR file with --seconds\n";
        return false;
    }
    // The stem drops the extension, so hello.wav gives hello.
    const std::string name = std::filesystem::path(path).stem().string();
    // The uploaded voice's URL becomes the payload's httpUrl; a failed upload stops before any
    // message is created.
    const auto url = ImHttpApi::updateLoadVoiceFile(amr, path);
    if (!url) {
        std::cerr << "zarvo-send: the voice upload failed\n";
        return false;
    }
    VoicePayload voice;
    voice.httpUrl = *url;
    voice.fileName = name;
    voice.seconds = length;
    return sendMade(
        manager_->createMessageWithMsg(voice.toJson(), std::nullopt, peer_, Message::kSingleChat, kMessageTypeVoice),
        seconds);
}

bool DemoSender::sendFile(const std::string& path, double seconds) {
    const auto bytes = readWhole(path);
    if (!bytes) return false;
    FilePayload file;
    file.fileName = std::filesystem::path(path).filename().string();
    // The displayed size is formatted from the byte count.
    file.fileSize = StringTransformTools::CapacityTransformStrWithSize(static_cast<int64_t>(bytes->size()));
    // The message is created before the upload so that its id can be passed to the upload.
    MessagePtr message =
        manager_->createMessageWithMsg(file.toJson(), std::nullopt, peer_, Message::kSingleChat, kMessageTypeFile);
    const auto url = ImHttpApi::updateLoadFile(*bytes, message->messageId(), kMessageTypeFile, extensionOf(path));
    if (!url) {
        std::cerr << "zarvo-send: the file upload failed\n";
        return false;
    }
    file.httpUrl = *url;
    // The body is rebuilt with the URL and stored through updateMsg before sending, so the stored
    // row matches what goes out.
    message->message = file.toJson();
    manager_->updateMsg(*message, peer_);
    return sendMade(message, seconds);
}

bool DemoSender::sendLocation(const Options& options, double seconds) {
    // A snapshot image is required; without --file the location is refused.
    const auto snapshot = readWhole(option(options, "--file"));
    if (!snapshot) return false;
    LocationPayload place;
    // The address defaults to the place name, which has its own fixed default; atof turns a
    // missing or malformed --lat or --lon into 0.
    place.name = option(options, "--place", "我的位置");
    place.address = option(options, "--address", place.name);
    place.latitude = std::atof(option(options, "--lat", "0").c_str());
    place.longitude = std::atof(option(options, "--lon", "0").c_str());
    // The body text comes from the place and the optional marker page, and the payload JSON goes
    // as extend information.
    MessagePtr message = manager_->createMessageWithMsg(place.text(option(options, "--marker-page")), place.toJson(),
                                                        peer_, Message::kSingleChat, kMessageTypeLocation);
    // The upload adds the snapshot's address and sends the message.
    FileMessageManager::create(manager_->serviceContext())
        ->updateLoadFile(*snapshot, message, kMessageTypeLocation, extensionOf(option(options, "--file")), peer_);
    return waitForSent(message->messageId(), seconds);
}

bool DemoSender::sendCard(const std::string& userId, double seconds) {
    if (userId.empty()) {
        std::cerr << "zarvo-send: whose card (--card USER)\n";
        return false;
    }
    const base::Value user = manager_->getUserInfoByName(userId);
    std::string name = PayloadJson::text(user, "Name");
    ContactCardPayload card;
    card.userId = userId;
    // When the lookup yields no Name, the card shows the user id itself.
    const std::string text = ContactCardPayload::text(name.empty() ? userId : name, PayloadJson::text(user, "DescInfo"));
    return sendMade(manager_->createMessageWithMsg(text, card.toJson(), peer_, Message::kSingleChat,
                                                   kMessageTypeContactCard),
                    seconds);
}

bool DemoSender::sendRedPacket(const Options& options, double seconds) {
    RedPacketPayload packet;
    packet.typestr = option(options, "--title", "恭喜发财，大吉大利");
    packet.type = option(options, "--label", "红包");
    packet.url = option(options, "--url");
    // Only the page URL is required; the title and label have fixed defaults.
    if (packet.url.empty()) {
        std::cerr << "zarvo-send: the red packet's page (--url)\n";
        return false;
    }
    return sendMade(manager_->createMessageWithMsg(RedPacketPayload::kText, packet.toJson(), peer_,
                                                   Message::kSingleChat, kMessageTypeRedPacket),
                    seconds);
}

bool DemoSender::withdrawLast() {
    auto store = IMDataManager::shareInstance();
    // A missing store or a non-array result leaves nothing to scan and ends in the error below.
    const base::Value rows = store ? store->getMgsListBySessionId(peer_) : base::Value();
    if (rows.is_array()) {
        // Walks from newest to oldest, skipping the peer's rows and timestamp rows and stopping at
        // the first revoked row of mine, so a message older than an already withdrawn one is never
        // picked.
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const base::Value& row = *it;
            if (row.value("MsgDirection", -1) != Message::kMine) continue;
            const int type = row.value("MsgType", 0);
            if (type == kMessageTypeTimestamp) continue;
            if (type == kMessageTypeRevoked) break;
            const std::string msgId = row.value("MsgId", "");
            // The revoke body carries my JID, the message id and the original content.
            base::Value json = base::Value::object();
            json["fromId"] = manager_->getLastJid();
            json["messageId"] = msgId;
            json["message"] = row.value("Content", "");
            // Withdrawn here too, as the chat screen keeps it.
            Message revoked;
            revoked.setMessageId(msgId);
            revoked.message = json["message"].get<std::string>();
            revoked.messageType = kMessageTypeRevoked;
            // The row's state, parties and date are copied so that the stored row changes only its
            // type; a missing state defaults to sent.
            revoked.messageState = row.value("MsgState", int(Message::kSent));
            revoked.messageDirection = Message::kMine;
            revoked.from = row.value("From", "");
            revoked.to = row.value("To", "");
            revoked.messageDate = row.value("MsgDateTime", revoked.messageDate);
            // The local row is rewritten as revoked before the revoke goes to the peer.
            manager_->updateMsg(revoked, peer_);
            manager_->revokeMessageWithMessageId(msgId, PayloadJson::write(json), peer_);
            std::cout << "withdrew " << msgId << std::endl;
            // Half a second for the revoke to go out; the result does not wait for any receipt.
            base::MainQueue::shared()->runUntil([] { return false; }, 0.5);
            return true;
        }
    }
    std::cerr << "zarvo-send: no message of mine to withdraw\n";
    return false;
}

bool DemoSender::sendReadMarks() {
    auto store = IMDataManager::shareInstance();
    const base::Value rows = store ? store->getMgsListBySessionId(peer_) : base::Value();
    std::vector<MessagePtr> unread;
    if (rows.is_array()) {
        for (const auto& row : rows) {
            // Only incoming rows that are not timestamps and not already read are collected; a row
            // without a direction defaults to -1 and is skipped.
            if (row.value("MsgDirection", -1) != Message::kIncoming || row.value("MsgType", 0) == kMessageTypeTimestamp ||
                row.value("MsgState", 0) == Message::kRead)
                continue;
            auto message = std::make_shared<Message>();
            // Only the id is filled in, since it is all the read marks are built from here.
            message->setMessageId(row.value("MsgId", ""));
            unread.push_back(message);
        }
    }
    // Having nothing unread counts as success.
    if (unread.empty()) {
        std::cout << "nothing unread from " << peer_ << std::endl;
        return true;
    }
    const bool written = manager_->sendReadStateWithMessagesIdArray(unread, peer_);
    std::cout << (written ? "read marks sent for " : "read marks NOT sent for ") << unread.size() << " messages"
              << std::endl;
    base::MainQueue::shared()->runUntil([] { return false; }, 0.5);
    // The result reports whether the manager wrote the marks, not whether the peer received them.
    return written;
}

bool DemoSender::sendMade(const MessagePtr& message, double seconds) {
    manager_->sendMessageToUserId(message, peer_);
    return waitForSent(message->messageId(), seconds);
}

bool DemoSender::waitForSent(const std::string& msgId, double seconds) {
    // 0 stands for there being no store, no row or no state yet.
    int state = 0;
    base::MainQueue::shared()->runUntil(
        [&] {
            auto db = IMDataManager::shareInstance();
            state = db ? db->getMsgsByMsgId(msgId).value("MsgState", 0) : 0;
            // The wait also stops on a failure; on a timeout, state keeps the last value polled.
            return state == Message::kSent || state == Message::kFailed;
        },
        seconds);
    // A location or picture is marked sent when its upload completes, before
    // the manager's send queue has written it: give the write and the
    // service's receipt a moment before signing out.
    if (state == Message::kSent) base::MainQueue::shared()->runUntil([] { return false; }, 1.5);
    // Any state but kSent, whether from a failure or a timeout, prints NOT sent and returns false.
    std::cout << "message " << msgId << (state == Message::kSent ? " sent" : " NOT sent") << std::endl;
    return state == Message::kSent;
}
