/*
 * Ties the stream's send receipts to one cell's message. `observe` registers a handler under the
 * owner, and each receipt's "messageId" is checked by `apply` against the message that `current`
 * returns at that moment. A match triggers `redraw`.
 */
#include "chat/cells/common/SendAcknowledgement.h"

#include "im/manager/ImNotifications.h"
#include "im/payloads/PayloadJson.h"

#include "base/NotificationCenter.h"

void SendAcknowledgement::observe(const void* owner, std::function<MessagePtr()> current,
                                  std::function<void()> redraw) {
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kXmppStreamDidSendMessage,
        [current = std::move(current), redraw = std::move(redraw)](const base::Notification& note) {
            // The message is fetched for each receipt, so a cell that now shows another message is
            // checked against that one.
            const MessagePtr message = current();
            if (!message || !note.object.is_object()) return;
            if (apply(PayloadJson::text(note.object, "messageId"), *message)) redraw();
        },
        owner);
}

bool SendAcknowledgement::apply(const std::string& acknowledgedId, Message& message) {
    if (acknowledgedId.empty() || acknowledgedId != message.messageId()) return false;
    // Only the received and sending states move to sent. Any other state stays as it is, but the
    // match still returns true, which triggers the redraw.
    if (message.messageState == Message::kReceived || message.messageState == Message::kSending)
        message.messageState = Message::kSent;
    return true;
}
