#pragma once
#include <string>

// What the group list tells the picker that pushed it (optional).
class GroupListVCDelegate {
public:
    virtual ~GroupListVCDelegate() = default;
    virtual void selectGroupWithJid(const std::string& groupJid) {}
};
