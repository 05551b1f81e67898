#pragma once
#include "base/Value.h"

#include <memory>
#include <optional>
#include <string>

class XmppChatRoom;

// Receives the reports of chat rooms, forwarded by the engine (which keeps
// only a weak reference to it). Texts a room did not find are nullopt. Each
// operation is called on the thread the room reports on: the stream's queue,
// the room's own queue or the global queue.
class XmppChatRoomDelegate {
public:
    virtual ~XmppChatRoomDelegate() = default;

    // A room object was made for a room first seen in a stanza.
    virtual void onChatRoomJoined(const std::shared_ptr<XmppChatRoom>& room) = 0;
    virtual void onChatRoomMessageReceived() = 0;
    // Another member is in the room: its member entry.
    virtual void onChatRoomWithJoinMember(const std::shared_ptr<XmppChatRoom>& room,
                                          const base::Value& member) = 0;
    virtual void onChatRoomWithLeaveMember(const std::shared_ptr<XmppChatRoom>& room,
                                           const std::optional<std::string>& nickName) = 0;
    // The user's own join was confirmed, with the user's affiliation.
    virtual void onChatRoomWithMyJoin(const std::shared_ptr<XmppChatRoom>& room,
                                      const std::optional<std::string>& nickName,
                                      const std::optional<std::string>& affiliation) = 0;
    virtual void onChatRoomWithErrCode(const std::shared_ptr<XmppChatRoom>& room,
                                       const std::optional<std::string>& errCode,
                                       const std::optional<std::string>& errMsg) = 0;
    virtual void onChatRoomMyLeave(const std::shared_ptr<XmppChatRoom>& room) = 0;
    virtual void onInviteChatRoom(const std::shared_ptr<XmppChatRoom>& room) = 0;
    // The subject changed: who set it, the subject, when (seconds since 1970).
    virtual void onChatRoomWithUpdateNickName(const std::shared_ptr<XmppChatRoom>& room,
                                              const std::optional<std::string>& nickName,
                                              const std::optional<std::string>& topic,
                                              std::optional<double> date) = 0;
    virtual void onChatRoomWithDestroyReason(const std::shared_ptr<XmppChatRoom>& room,
                                             const std::optional<std::string>& reason,
                                             const std::optional<std::string>& fromNickName) = 0;
    virtual void onChatRoomWithRemoveNickName(const std::shared_ptr<XmppChatRoom>& room,
                                              const std::optional<std::string>& removeNickName,
                                              const std::optional<std::string>& fromNickName,
                                              const std::optional<std::string>& reason) = 0;
    virtual void onChatRoomWithRegisterDelUser(const std::shared_ptr<XmppChatRoom>& room,
                                               const std::optional<std::string>& jid) = 0;
    virtual void onChatRoomWithRegisterInviteUser(const std::shared_ptr<XmppChatRoom>& room,
                                                  const std::optional<std::string>& jid) = 0;
};
