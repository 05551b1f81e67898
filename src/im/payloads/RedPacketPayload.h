#pragma once
#include <optional>
#include <string>

// A red packet (type 512) or a collection (513): the extend information the
// red-packet page hands over, {"typestr": title, "type": kind label, "url":
// the page to open}. The page's "content" value is Base64 of that JSON.
struct RedPacketPayload {
    static constexpr const char* kText = "【红包】请升级最新版本客户端查看红包~";

    std::string typestr;
    std::string type;
    std::string url;

    static RedPacketPayload fromJson(const std::string& text);
    // The page's "content" value; nothing when it is not Base64 of a JSON object.
    static std::optional<RedPacketPayload> fromPageContent(const std::string& content);
    std::string toJson() const;
};
