#pragma once
#include "im/model/Message.h"

#include <string>

// The life of a burn-after-read message (type 128) shared by its cell, the
// chat screens and its viewer. The wrapper JSON ({"msgType", "descStr",
// "message"}) stands in the extend information of a message that reached
// the open chat, in the body of one loaded from the store.
//
// A destroyed message keeps none of its content: destroying one sets it
// read (16) and back to type 128 and blanks its body and extend
// information, so that the chat screen's store update leaves no trace of
// what was shown in the message's row.
class BurnAfterReadMessages {
public:
    static constexpr const char* kNoticeText = "此消息为阅后即焚消息";
    static constexpr const char* kDestroyedText = "此消息为阅后即焚消息,已销毁~";

    BurnAfterReadMessages() = delete;

    static bool isDestroyed(const Message& message) { return message.messageState == Message::kRead; }
    // The wrapper JSON into the body (from the extend information when it has it).
    static void takeWrapperIntoBody(Message& message);
    // The wrapped message in place of the wrapper: its type, and its text
    // ("descStr" for an image, "message" otherwise). A wrapper that does not
    // parse leaves type 0 and no text.
    static void unwrap(Message& message);
    // Read, type 128, no content.
    static void destroy(Message& message);
    // Destroys the message and announces it ("kBurnAfterReadMsgDestruction",
    // the message as sender); the chat screen stores it and redraws its row.
    static void postDestruction(const MessagePtr& message);
};
