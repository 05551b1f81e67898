#pragma once
#include "im/file/FileTransferNotifications.h"
#include "im/model/Message.h"

#include "base/Notification.h"

#include <memory>
#include <vector>

// The names of the IM manager's notifications to the screens, one constant
// each, with what each carries. A jid is a bare jid text.
//
// Notifications that carry a Message ({"message": the Message}) hold it as
// the live object in Notification::sender and its fields as a dictionary in
// the user info ({"message": Message::toValue()}); messageOf() reads it.
namespace ImNotifications {

// object: the work state 0-4 (number)
inline constexpr const char* kAppWorkStateChange = "kAppWorkStateChange";
// object: true when the full first sync starts, false on a login failure
// (user info: the failure {"errCode", "errMsg"})
inline constexpr const char* kNotificationLoginState = "kNotificationLoginState";
inline constexpr const char* kNotificationOutOfDate = "kNotificationOutOfDate";
// object: true when an in-band registration succeeded, false when it failed
inline constexpr const char* kNotificationRegisterState = "kNotificationRegisterState";
inline constexpr const char* kUserListUpdate = "kUserListUpdate";
// object: the conversation jid; user info {"message": the Message}
inline constexpr const char* kNotificationMessageUpdate = "kNotificationMessageUpdate";
// object: the conversation jid; user info {"MsgList": [Message, oldest first]}
inline constexpr const char* kNotificationOfflineMessageUpdate = "kNotificationOfflineMessageUpdate";
// object: none, or the group jid after an @all marker was cleared
inline constexpr const char* kNotificationSessionListUpdate = "kNotificationSessionListUpdate";
// object: the removed conversation's jid, or none when all were removed
inline constexpr const char* kNotificationSessionListRemove = "kNotificationSessionListRemove";
// object: the conversation jid after a recount; none after a bulk change
inline constexpr const char* kMsgNotReadCountChange = "kMsgNotReadCountChange";
inline constexpr const char* kPublicNumberMsgNotReadCountChange = "kPublicNumberMsgNotReadCountChange";
inline constexpr const char* kAtALLChange = "kAtALLChange";
inline constexpr const char* kAtMeChange = "kAtMeChange";
// object: the typing user's jid
inline constexpr const char* kTyping = "kTyping";
// object: the revoking user's jid; user info {"MsgId", "Content"}
inline constexpr const char* kRevokeMsg = "kRevokeMsg";
// object: the hand-over's sender; user info {"TransJid", "TransName"}
inline constexpr const char* kTransToUser = "kTransToUser";
// object: the hand-over's sender; user info: the hand-over's JSON object
inline constexpr const char* kTransToBusiness = "kTransToBusiness";
// object: the conversation jid; user info {"shareId", "fromId"}
inline constexpr const char* kBeignShareLocation = "kBeignShareLocation";
inline constexpr const char* kJoinShareLocation = "kJoinShareLocation";
// object: the sender; user info {"message": the position as a Message,
// "shareId": the share it belongs to}
inline constexpr const char* kShareLocationInfo = "kShareLocationInfo";
inline constexpr const char* kQuitShareLocation = "kQuitShareLocation";
inline constexpr const char* kEndShareLocation = "kEndShareLocation";
inline constexpr const char* kNotificationCurrentFontUpdate = "kNotificationCurrentFontUpdate";
inline constexpr const char* kNotifyUserOnlineStateUpdate = "kNotifyUserOnlineStateUpdate";
// The file transfers' (FileTransferNotifications, where they are described).
inline constexpr const char* kNotifyFileManagerUpdate = FileTransferNotifications::kNotifyFileManagerUpdate;
inline constexpr const char* kXmppStreamDidSendMessage = FileTransferNotifications::kXmppStreamDidSendMessage;
inline constexpr const char* kXmppStreamSendMessageFailed = FileTransferNotifications::kXmppStreamSendMessageFailed;
inline constexpr const char* kMyHeaderImgaeUpdate = "kMyHeaderImgaeUpdate";
inline constexpr const char* kFriendPresence = "kFriendPresence";
inline constexpr const char* kFriendListUpdate = "kFriendListUpdate";
inline constexpr const char* kUpdateUserCard = "kUpdateUserCard";
// The group notifications. object: the group jid unless said otherwise.
// object: none
inline constexpr const char* kGroupListUpdate = "kGroupListUpdate";
inline constexpr const char* kGroupCardChanged = "kGroupCardChanged";
// user info {"NickName"} after a card change that named the group
inline constexpr const char* kGroupNickNameChanged = "kGroupNickNameChanged";
inline constexpr const char* kGroupHeaderImageUpdate = "kGroupHeaderImageUpdate";
// object: the user's bare jid
inline constexpr const char* kUserStatusChange = "kUserStatusChange";
inline constexpr const char* kMyJoinGroup = "kMyJoinGroup";
// object: none after my room list, the group jid for a group new to the store
inline constexpr const char* kMyGroupListUpdate = "kMyGroupListUpdate";
// user info {"errCode", "errMsg"}
inline constexpr const char* kChatGroupError = "kChatGroupError";
inline constexpr const char* kChatRoomTopicChange = "kChatRoomTopicChange";
// the room object in Notification::sender; user info {"Reason"}
inline constexpr const char* kChatRoomDestroy = "kChatRoomDestroy";
// the room object in Notification::sender; user info {"Reason", "FromNickName"}
inline constexpr const char* kChatRoomRemoveMember = "kChatRoomRemoveMember";
// object: none
inline constexpr const char* kGroupmemberChanged = "groupmemberChanged";

// Observed by the manager: the reachability observer's news (object: the
// status as a number, 0 = the service cannot be reached).
inline constexpr const char* kNotifyNetworkChange = "kNotifyNetworkChange";

// The Message a notification carries, or nullptr.
inline std::shared_ptr<Message> messageOf(const base::Notification& note) {
    return std::static_pointer_cast<Message>(note.sender);
}

// The notification for a Message: {"message": its fields} with the object in
// `sender`.
inline base::Notification messageNotification(const std::string& name, const std::string& jid,
                                              const std::shared_ptr<Message>& message) {
    base::Value info = base::Value::object();
    info["message"] = message ? message->toValue() : base::Value();
    return base::Notification{name, jid, std::move(info), message};
}

// The notification for a list of Messages: {"MsgList": their fields, in
// order} with the list itself in `sender`.
inline base::Notification messageListNotification(const std::string& name, const std::string& jid,
                                                  std::vector<std::shared_ptr<Message>> messages) {
    base::Value list = base::Value::array();
    for (const auto& message : messages) list.push_back(message ? message->toValue() : base::Value());
    auto held = std::make_shared<std::vector<std::shared_ptr<Message>>>(std::move(messages));
    return base::Notification{name, jid, base::Value{{"MsgList", std::move(list)}}, held};
}

// The Messages of a list notification (empty when it carries none).
inline std::vector<std::shared_ptr<Message>> messageListOf(const base::Notification& note) {
    auto held = std::static_pointer_cast<std::vector<std::shared_ptr<Message>>>(note.sender);
    return held ? *held : std::vector<std::shared_ptr<Message>>{};
}

}  // namespace ImNotifications
