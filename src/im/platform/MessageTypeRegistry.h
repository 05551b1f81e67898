#pragma once
#include <vector>

// Which message types the chat screens can draw: the registry of message
// cells lives with the chat screens and answers the IM manager through this.
// A type with a cell is stored with its extension information as content.
class MessageTypeRegistry {
public:
    virtual ~MessageTypeRegistry() = default;
    virtual bool hasCellClassForMessageType(int messageType) const = 0;
    // Every type that has a cell.
    virtual std::vector<int> getSupportMsgTypeList() const = 0;
};
