#pragma once
#include "im/platform/MessageTypeRegistry.h"

#include <mutex>
#include <set>

// A registry that is a plain set of types: the manager's own until the chat
// screens install theirs (empty: no type has a cell), and the tests'.
class MessageTypeSet : public MessageTypeRegistry {
public:
    MessageTypeSet() = default;
    explicit MessageTypeSet(std::set<int> types) : types_(std::move(types)) {}

    void add(int messageType);
    bool hasCellClassForMessageType(int messageType) const override;
    std::vector<int> getSupportMsgTypeList() const override;

private:
    mutable std::mutex mutex_;
    std::set<int> types_;
};
