#pragma once
#include <string>

// The fixed texts and text forms of messages whose text is not JSON.
class MessageTexts {
public:
    MessageTexts() = delete;

    // Type 1 image, after the upload: "[obj type="image" value="<url>"
    // width=<w> height=<h> ]" (a blank before the closing bracket).
    static std::string imageMarkup(const std::string& fileUrl, int width, int height);
    // Type 1 image while it uploads.
    static constexpr const char* kImageUploading = "[obj type=\"image\" value=\"imageData\"]";

    // Type 10: my own copy, the text sent to a user, the text sent to a group.
    static constexpr const char* kShakeSent = "您发送了一个窗口抖动。";
    static std::string shakeToUser(const std::string& name = {});
    static std::string shakeToGroup(const std::string& myNick);

    // Type 6: "[<date>] <nick>更新了群公告:<topic>。".
    static std::string groupTopic(const std::string& date, const std::string& nick, const std::string& topic);

    // Type 15.
    static constexpr const char* kTransferred = "该会话已转移成功。";

    // Type 101: the id of a time row, "Time Zoriz <date description>".
    static std::string timestampId(const std::string& dateDescription);

    // Type -1 as shown: "<name>撤回了该条消息".
    static std::string revoked(const std::string& senderName);
};
