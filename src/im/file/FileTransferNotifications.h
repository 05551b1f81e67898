#pragma once

// The notifications of the file transfers, under the names the screens know
// (ImNotifications gives them too).
namespace FileTransferNotifications {

// object: {"message": the Message's fields, "propress": "0.00".."1.00" or
// "1.1" when the transfer is over, "status": "uploading" | "success" |
// "failed" (only at the end)}; the Message in Notification::sender
inline constexpr const char* kNotifyFileManagerUpdate = "kNotifyFileManagerUpdate";
// object: {"messageId"} (also posted by the XMPP layer)
inline constexpr const char* kXmppStreamDidSendMessage = "kXmppStreamDidSendMessage";
inline constexpr const char* kXmppStreamSendMessageFailed = "kXmppStreamSendMessageFailed";

}  // namespace FileTransferNotifications
