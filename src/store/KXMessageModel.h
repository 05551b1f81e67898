/*
 * Holds one message as a plain value: an id, optional byte content, a time as a double with a
 * separate string form, a sender, a recipient, and pointers to integers for type and source. Each
 * setter stores its own value only, so setMessageTime does not update messageTimeToString.
 */
#pragma once
#include "base/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// A message as a plain object. Not used by the store itself.
class KXMessageModel {
public:
    const std::optional<std::string>& messageId() const { return messageId_; }
    void setMessageId(std::optional<std::string> value) { messageId_ = std::move(value); }
    const std::optional<base::Bytes>& messageContent() const { return messageContent_; }
    void setMessageContent(std::optional<base::Bytes> value) { messageContent_ = std::move(value); }
    // References to integers the model does not own.
    int32_t* messageType() const { return messageType_; }
    void setMessageType(int32_t* type) { messageType_ = type; }
    int32_t* messageSource() const { return messageSource_; }
    void setMessageSource(int32_t* source) { messageSource_ = source; }
    double messageTime() const { return messageTime_; }
    void setMessageTime(double seconds) { messageTime_ = seconds; }
    const std::optional<std::string>& messageTimeToString() const { return messageTimeToString_; }
    void setMessageTimeToString(std::optional<std::string> value) { messageTimeToString_ = std::move(value); }
    const std::optional<std::string>& from() const { return from_; }
    void setFrom(std::optional<std::string> value) { from_ = std::move(value); }
    const std::optional<std::string>& to() const { return to_; }
    void setTo(std::optional<std::string> value) { to_ = std::move(value); }

private:
    std::optional<std::string> messageId_;
    std::optional<base::Bytes> messageContent_;
    int32_t* messageType_ = nullptr;
    int32_t* messageSource_ = nullptr;
    double messageTime_ = 0;
    std::optional<std::string> messageTimeToString_;
    std::optional<std::string> from_;
    std::optional<std::string> to_;
};
