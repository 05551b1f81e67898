/*
 * Implements Message's lazily made id and measured size, its dictionary, description and
 * keyed-archive forms, and its construction from a protocol-buffer list entry. The text measurer
 * is one process-wide shared pointer guarded by one mutex. contentSize copies that pointer out
 * under the lock and measures after the lock is released, so swapping the measurer never waits on
 * a measurement. The archive keeps only eight keys, so unarchive leaves every other field at its
 * default.
 */
#include "im/model/Message.h"

#include "im/platform/FixedMetricsTextMeasurer.h"

#include "xmpp/stanzas/XmppXMLHelper.h"
#include "xmpp/protobuf/MessageRoot.pb.h"

#include "store/UUIDTools.h"

#include <ctime>
#include <mutex>

using base::Value;

namespace {

// Function-local statics are built on first use, so the mutex and the measurer slot exist before
// any caller reaches them, whatever the static initialization order.
std::mutex& measurerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const TextMeasurer>& measurerSlot() {
    static std::shared_ptr<const TextMeasurer> measurer = std::make_shared<FixedMetricsTextMeasurer>();
    return measurer;
}

}  // namespace

// messageId_ is mutable so that this const read can fill it once; each later read returns the same
// text.
const std::string& Message::messageId() const {
    if (messageId_.empty()) messageId_ = UUIDTools::UUID();
    return messageId_;
}

const TextFont& Message::getTextFont() {
    static const TextFont font{"system", 14};
    return font;
}

// An empty body always yields (50, 20) and overwrites the cache. Otherwise the cached width,
// truncated to a whole number, decides: a width of 0.7 truncates to 0 and is measured again, while
// 1.2 keeps the cache.
ContentSize Message::contentSize() {
    if (message.empty()) {
        contentSize_ = {50, 20};
        return contentSize_;
    }
    if (static_cast<int64_t>(contentSize_.width) <= 0) {
        contentSize_ = textMeasurer()->measure(message, getTextFont(), 240);
    }
    return contentSize_;
}

// A null argument installs a new FixedMetricsTextMeasurer, so the slot is never left empty.
void Message::setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
    std::lock_guard<std::mutex> lock(measurerMutex());
    measurerSlot() = measurer ? std::move(measurer) : std::make_shared<FixedMetricsTextMeasurer>();
}

std::shared_ptr<const TextMeasurer> Message::textMeasurer() {
    std::lock_guard<std::mutex> lock(measurerMutex());
    return measurerSlot();
}

Value Message::getMsgInfoDic() const {
    // A failed parse comes back marked as discarded. That case and any non-object result, such as
    // an array or a number, give null.
    Value parsed = Value::parse(message, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return nullptr;
    return parsed;
}

std::string Message::dateDescription(int64_t seconds) {
    // gmtime_r gives UTC parts, which matches the fixed "+0000" suffix; the 25-character result
    // fits the 40-byte buffer.
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return text;
}

std::string Message::description() const {
    return "(" + from + ") " + dateDescription(messageDate) + "\r" + message + "\r\r";
}

// messageId() assigns an id when none is set, so writing the dictionary can fix the message's id.
// The reply fields appear only when they are non-empty.
Value Message::toValue() const {
    Value v = Value::object();
    v["messageId"] = messageId();
    v["from"] = from;
    v["to"] = to;
    v["message"] = message;
    v["nickName"] = nickName;
    v["extendInformation"] = extendInformation;
    v["platform"] = platform;
    v["messageType"] = messageType;
    v["messageState"] = messageState;
    v["messageDirection"] = messageDirection;
    v["chatType"] = chatType;
    v["messageDate"] = messageDate;
    v["xmppId"] = xmppId;
    if (!replyMsgId.empty()) v["replyMsgId"] = replyMsgId;
    if (!replyUser.empty()) v["replyUser"] = replyUser;
    v["readTag"] = readTag;
    return v;
}

// The content size goes in as text through ContentSize::toString, and unarchive reads it back with
// fromString.
base::Bytes Message::archive() const {
    Value keyed = Value::object();
    keyed["from"] = from;
    keyed["to"] = to;
    keyed["Message"] = message;
    keyed["MessageType"] = messageType;
    keyed["MessageState"] = messageState;
    keyed["MessageDirection"] = messageDirection;
    keyed["MessageDate"] = messageDate;
    keyed["MessageContentSize"] = contentSize_.toString();
    std::vector<uint8_t> bytes = Value::to_cbor(keyed);
    return base::Bytes(std::move(bytes));
}

std::optional<Message> Message::unarchive(const base::Bytes& bytes) {
    // Missing or wrongly typed keys read as empty text or 0 instead of failing, so an archive with
    // some keys absent still yields a Message.
    Value keyed = Value::from_cbor(bytes, true, false);
    if (keyed.is_discarded() || !keyed.is_object()) return std::nullopt;
    auto text = [&](const char* key) {
        auto it = keyed.find(key);
        return it != keyed.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    auto number = [&](const char* key) -> int64_t {
        auto it = keyed.find(key);
        return it != keyed.end() && it->is_number() ? it->get<int64_t>() : 0;
    };
    Message m;
    m.from = text("from");
    m.to = text("to");
    m.message = text("Message");
    m.messageType = static_cast<int32_t>(number("MessageType"));
    m.messageState = static_cast<int32_t>(number("MessageState"));
    m.messageDirection = static_cast<int32_t>(number("MessageDirection"));
    m.messageDate = number("MessageDate");
    m.contentSize_ = ContentSize::fromString(text("MessageContentSize"));
    return m;
}

std::optional<Message> Message::getMessageFromMessageEntity(const MessageEntity& entity,
                                                            const std::string& userId,
                                                            const std::string& ownJid) {
    // The entity's body is stanza XML; the id, platform, type and text come from it, while the
    // direction and time come from the entity itself.
    auto content = XmppXMLHelper::getIMMessageContentByXMLStr(entity.message());
    if (!content) return std::nullopt;
    Message m;
    m.setMessageId(content->msgId.value_or(""));
    m.messageDirection = entity.direction();
    if (entity.direction() != 0) {
        m.to = ownJid;
        m.from = userId;
    } else {
        m.from = ownJid;
        m.to = userId;
    }
    // Every history entry is marked as sent, whichever direction it has.
    m.messageState = kSent;
    m.platform = content->platform;
    m.messageType = content->msgType;
    m.message = content->msgContent;
    // The entity's version fills both messageDate and version.
    m.messageDate = entity.version();
    m.version = entity.version();
    return m;
}
