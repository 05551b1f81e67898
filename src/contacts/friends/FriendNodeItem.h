#pragma once
#include "base/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// One row of the friend list: a group's title (with its friends) or a
// friend (with the stored friend row).
struct FriendNodeItem {
    bool isParentNode = false;
    std::string name;
    std::optional<std::string> descInfo;
    // A title's friends; empty for a friend.
    std::vector<std::shared_ptr<FriendNodeItem>> children;
    // A friend's row.
    base::Value contentValue;
    bool isLast = false;
    bool expanded = false;
};

using FriendNodeItemPtr = std::shared_ptr<FriendNodeItem>;
