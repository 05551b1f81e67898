/*
 * Builds the fixed-form texts for image mark-up, window shakes, group-topic notices, time rows and
 * revoked messages by plain concatenation, with no escaping of the inserted parts.
 */
#include "im/payloads/MessageTexts.h"

std::string MessageTexts::imageMarkup(const std::string& fileUrl, int width, int height) {
    // Example: ("u.png", 300, 200) gives [obj type="image" value="u.png" width=300 height=200 ].
    return "[obj type=\"image\" value=\"" + fileUrl + "\" width=" + std::to_string(width) +
           " height=" + std::to_string(height) + " ]";
}

// With the default empty name, the text starts directly with "给您".
std::string MessageTexts::shakeToUser(const std::string& name) { return name + "给您发送了一个窗口抖动。"; }

std::string MessageTexts::shakeToGroup(const std::string& myNick) { return myNick + "发送了一个窗口抖动。"; }

std::string MessageTexts::groupTopic(const std::string& date, const std::string& nick, const std::string& topic) {
    return "[" + date + "] " + nick + "更新了群公告:" + topic + "。";
}

std::string MessageTexts::timestampId(const std::string& dateDescription) {
    return "Time Zoriz " + dateDescription;
}

std::string MessageTexts::revoked(const std::string& senderName) { return senderName + "撤回了该条消息"; }
