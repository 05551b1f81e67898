#pragma once
#include <cstdint>
#include <string>

// A burn-after-read wrapper (type 128): the text tells other clients they
// cannot show it; the extend information is {"msgType": the inner type,
// "descStr": a preview, "message": the inner message's text}. The image form
// writes the inner type as the text "3"; either form is read.
struct BurnAfterReadPayload {
    static constexpr const char* kText = "此为阅后即焚消息，该终端不支持阅后即焚~~";
    static constexpr const char* kVoicePreview = "这是一条语音消息";

    int32_t msgType = 0;
    std::string descStr;
    std::string message;
    bool msgTypeAsText = false;  // the image form

    static BurnAfterReadPayload fromJson(const std::string& text);
    std::string toJson() const;
    // The image form: inner type "3", the inner text the image mark-up and the
    // absolute image URL as preview.
    static BurnAfterReadPayload forImage(const std::string& imageMarkup, const std::string& absoluteUrl);
};
