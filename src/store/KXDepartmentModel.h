/*
 * Holds one department as a plain value: optional id and name, a level that starts at -1, a member
 * count that starts at 0, and members as a Value array. Each setter replaces its own field only,
 * so nothing keeps departmentMembersCount in step with the size of members.
 */
#pragma once
#include "base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// A department as a plain object. Not used by the store itself.
class KXDepartmentModel {
public:
    const std::optional<std::string>& departmentId() const { return departmentId_; }
    void setDepartmentId(std::optional<std::string> value) { departmentId_ = std::move(value); }
    const std::optional<std::string>& departmentName() const { return departmentName_; }
    void setDepartmentName(std::optional<std::string> value) { departmentName_ = std::move(value); }
    int32_t departmentLevel() const { return departmentLevel_; }
    void setDepartmentLevel(int32_t level) { departmentLevel_ = level; }
    int32_t departmentMembersCount() const { return departmentMembersCount_; }
    void setDepartmentMembersCount(int32_t count) { departmentMembersCount_ = count; }
    // A list of any values.
    base::Value& members() { return members_; }
    const base::Value& members() const { return members_; }
    void setMembers(base::Value members) { members_ = std::move(members); }

private:
    std::optional<std::string> departmentId_;
    std::optional<std::string> departmentName_;
    int32_t departmentLevel_ = -1;
    int32_t departmentMembersCount_ = 0;
    base::Value members_ = base::Value::array();
};
