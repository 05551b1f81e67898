#pragma once
#include <string>

// A contact card (type 256): the text "分享名片：\n昵称：<name>\n部门：<department>"
// for clients without the card, and the extend information {"userId"}.
struct ContactCardPayload {
    std::string userId;

    static ContactCardPayload fromJson(const std::string& text);
    std::string toJson() const;
    static std::string text(const std::string& name, const std::string& department);
};
