/*
 * Holds one group as a plain value with independent getters and setters: optional id, name and
 * announcement, a permission starting at 0, members as a Value array, and the admin as a shared
 * KXUserModel. The admin pointer is shared with whoever set it, so a change through either side
 * shows in both; it starts null.
 */
#pragma once
#include "base/Value.h"
#include "store/KXUserModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A group as a plain object. Not used by the store itself.
class KXGroupModel {
public:
    const std::optional<std::string>& groupId() const { return groupId_; }
    void setGroupId(std::optional<std::string> value) { groupId_ = std::move(value); }
    const std::optional<std::string>& groupName() const { return groupName_; }
    void setGroupName(std::optional<std::string> value) { groupName_ = std::move(value); }
    const std::optional<std::string>& groupAnnouncement() const { return groupAnnouncement_; }
    void setGroupAnnouncement(std::optional<std::string> value) { groupAnnouncement_ = std::move(value); }
    const std::shared_ptr<KXUserModel>& groupAdmin() const { return groupAdmin_; }
    void setGroupAdmin(std::shared_ptr<KXUserModel> admin) { groupAdmin_ = std::move(admin); }
    int32_t groupPermission() const { return groupPermission_; }
    void setGroupPermission(int32_t permission) { groupPermission_ = permission; }
    // A list of any values.
    base::Value& members() { return members_; }
    const base::Value& members() const { return members_; }
    void setMembers(base::Value members) { members_ = std::move(members); }

private:
    std::optional<std::string> groupId_;
    std::optional<std::string> groupName_;
    std::optional<std::string> groupAnnouncement_;
    std::shared_ptr<KXUserModel> groupAdmin_;
    int32_t groupPermission_ = 0;
    base::Value members_ = base::Value::array();
};
