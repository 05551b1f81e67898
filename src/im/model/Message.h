#pragma once
#include "im/platform/TextMeasurer.h"

#include "base/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MessageEntity;

// One chat message in memory: built for every message that arrives, is sent,
// is read from the store or fetched as history, and handed to the store and
// the screens. A plain value: numbers start at 0, texts empty (absent).
//
// Not locked: it is filled on one queue and then only used on the main
// queue. The id is made on its first read when none was set.
class Message {
public:
    // Message states, directions and chat types.
    enum State : int32_t { kReceived = 0, kSending = 1, kSent = 2, kFailed = 3, kRead = 16 };
    enum Direction : int32_t { kMine = 0, kIncoming = 1 };
    enum ChatType : int32_t { kSingleChat = 1, kGroupChat = 2, kSystemChat = 3, kPublicNumberChat = 4 };

    std::string from;               // sender's bare jid; mine for messages I sent
    std::string to;                 // receiver's bare jid (a group message: the room)
    std::string message;            // body text
    std::string resolveStr;         // spare slot, filled by nothing
    std::string nickName;           // sender's nickname inside a group
    std::string extendInformation;  // extension JSON text beside the body
    int32_t platform = 0;
    int32_t messageType = 0;
    int32_t messageState = 0;
    int32_t messageDirection = 0;
    int32_t chatType = 0;
    int64_t messageDate = 0;        // whole seconds since 1970, server time
    int64_t version = 0;
    std::shared_ptr<const base::Bytes> imageData;  // shared, not copied
    int32_t propress = 0;           // transfer progress
    std::string xmppId;             // the conversation
    std::string replyMsgId;
    std::string replyUser;
    std::string fromUser;
    int32_t readTag = 0;

    // The id; a new one (32 upper-case hexadecimal digits) on the first read
    // while unset, the same one after that.
    const std::string& messageId() const;
    void setMessageId(std::string id) { messageId_ = std::move(id); }
    bool hasMessageId() const { return !messageId_.empty(); }

    // The font message text is measured in: the system font at 14 points.
    static const TextFont& getTextFont();
    // The measured size of the body text, measured at most once: (50, 20)
    // for an empty body; otherwise measured 240 points wide while the cached
    // width is 0 or less.
    ContentSize contentSize();
    // Storing a width of 0 makes the next read measure again.
    void setContentSize(ContentSize size) { contentSize_ = size; }
    // Who measures (FixedMetricsTextMeasurer until the screens install one).
    static void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);
    static std::shared_ptr<const TextMeasurer> textMeasurer();

    // The body read as a JSON object; null when it is not one.
    base::Value getMsgInfoDic() const;
    // "(<from>) <date>\r<body>\r\r".
    std::string description() const;
    // The platform's text of a date: "2024-01-31 09:05:00 +0000" (UTC).
    static std::string dateDescription(int64_t seconds);
    // The fields as a dictionary, for logs, tools and notification user info.
    base::Value toValue() const;

    // The keyed archive: "from", "to", "Message", "MessageType",
    // "MessageState", "MessageDirection", "MessageDate" and
    // "MessageContentSize" only.
    base::Bytes archive() const;
    // Nothing when the bytes are not such an archive.
    static std::optional<Message> unarchive(const base::Bytes& bytes);

    // One entry of the protocol-buffer message list, for the conversation
    // with `userId`; nothing when its body does not parse.
    static std::optional<Message> getMessageFromMessageEntity(const MessageEntity& entity,
                                                              const std::string& userId,
                                                              const std::string& ownJid);

private:
    mutable std::string messageId_;
    ContentSize contentSize_;
};

using MessagePtr = std::shared_ptr<Message>;
