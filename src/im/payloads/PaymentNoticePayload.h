#pragma once
#include <cstdint>
#include <string>

// A red packet claimed (type 1024) or a collection paid (1025), sent by the
// service: {"Open_User", "Typestr", "Balance", "Url", "From_User"}. Only
// notices about my own packets are kept.
struct PaymentNoticePayload {
    std::string openUser;  // who claimed or paid
    std::string typestr;   // the kind; defaultKind() when absent
    int64_t balance = 0;   // packets left / payers missing; 0: all done
    std::string url;
    std::string fromUser;  // the packet's sender

    static PaymentNoticePayload fromJson(const std::string& text, int32_t messageType);
    std::string toJson() const;
    // "红包" for 1024, "AA收款" for 1025.
    static std::string defaultKind(int32_t messageType);
    bool isForUser(const std::string& myUserName) const { return fromUser == myUserName; }
};
