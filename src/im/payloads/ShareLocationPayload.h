#pragma once
#include <string>

// A live location share invitation (type 8192): the text asks older clients
// to update; the extend information is {"shareId", "fromId"}.
struct ShareLocationPayload {
    static constexpr const char* kText = "发起了位置共享,请升级最新App客户端查看。";

    std::string shareId;
    std::string fromId;  // bare jid of the starter

    static ShareLocationPayload fromJson(const std::string& text);
    std::string toJson() const;
};
