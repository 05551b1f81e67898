/*
 * Implements the burn-after-read helpers, all of which change the Message in place: moving the
 * wrapper JSON into the body, replacing the wrapper with the wrapped message, blanking a message,
 * and announcing that blanking to the chat screen.
 */
#include "chat/cells/burn/BurnAfterReadMessages.h"

#include "chat/base/ChatNotifications.h"
#include "im/payloads/BurnAfterReadPayload.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"

#include "base/NotificationCenter.h"

void BurnAfterReadMessages::takeWrapperIntoBody(Message& message) {
    // An empty extend information leaves the body as it is, which is where a stored message
    // already carries the wrapper.
    if (!message.extendInformation.empty()) message.message = message.extendInformation;
}

void BurnAfterReadMessages::unwrap(Message& message) {
    takeWrapperIntoBody(message);
    if (!PayloadJson::parseObject(message.message).contains("msgType")) {
        message.messageType = 0;
        message.message.clear();
        return;
    }
    const BurnAfterReadPayload wrapper = BurnAfterReadPayload::fromJson(message.message);
    message.messageType = wrapper.msgType;
    message.message = wrapper.msgType == kMessageTypeImage ? wrapper.descStr : wrapper.message;
}

void BurnAfterReadMessages::destroy(Message& message) {
    message.messageState = Message::kRead;
    message.messageType = kMessageTypeBurnAfterRead;
    message.message.clear();
    message.extendInformation.clear();
}

void BurnAfterReadMessages::postDestruction(const MessagePtr& message) {
    // A null pointer destroys and posts nothing.
    if (!message) return;
    destroy(*message);
    // The message is blanked before posting, so the "message" value in the notification already
    // holds the emptied fields.
    base::NotificationCenter::defaultCenter().post(base::Notification{
        ChatNotifications::kBurnAfterReadMsgDestruction, nullptr, base::Value{{"message", message->toValue()}},
        message});
}
