#pragma once
#include "contacts/session/TextRuns.h"

#include "base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The texts of a conversation row: the preview of the last message by chat
// type and message type, the mark-up of a body turned into display text,
// and the time.
class SessionRowText {
public:
    static constexpr const char* kSomeMessage = "你收到了一条消息。";
    static constexpr const char* kGroupSomeMessage = "发送了一条消息。";
    // Notice and order messages of the public accounts (a JSON body with a
    // "title").
    static constexpr int32_t kNoticeMessageType = 0x8000000;
    static constexpr int32_t kOrderMessageType = 0x10000000;

    using Summary = std::function<std::optional<std::string>(int32_t msgType)>;
    using DisplayName = std::function<std::string(const std::string& nick)>;

    SessionRowText() = delete;

    // The list text registered for a message type, and a group member's
    // display name, as the application has them.
    static std::optional<std::string> registeredSummary(int32_t msgType);
    static std::string memberDisplayName(const std::string& nick);

    // The preview of a row's last message; nothing when there is none.
    static std::optional<std::string> previewText(int32_t chatType, const base::Value& row, const Summary& summary,
                                                  const DisplayName& displayName);
    static std::optional<std::string> previewText(int32_t chatType, const base::Value& row);

    // A body with its mark-up objects as display text: pictures "[图片]",
    // emoticons "[表情]", links as their address in blue, other objects
    // nothing. After the last object the rest follows without line breaks
    // (or, with `keepRest`, as it is); a body without objects is whole.
    static TextRuns decodeMsg(const std::string& body, bool keepRest = false);

    // "HH:mm" for a time of today, "MM-dd" for another day, nothing for 0 or
    // less.
    static QString timeText(int64_t seconds);
    // The simple row's form: "上午 HH:mm" / "下午 HH:mm" today, else
    // "MM-dd HH:mm".
    static QString dayPartTimeText(int64_t seconds);
};
