#pragma once
#include "xmpp/engine/XmppChatMessageArgs.h"
#include "xmpp/facade/XmppEventRaise.h"
#include "xmpp/engine/XmppGroupMessageArgs.h"
#include "xmpp/engine/XmppShareLocationArgs.h"

#include "base/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class XmppChatRoom;

// Builds the event and payload of every report of the engine and the rooms.
// A nullopt result means the report raises nothing. Texts the engine hands as
// missing become "" except where a key is told to be present only when the
// stanza has it. Dates are seconds since 1970; a missing date is "now" on the
// process clock.
class XmppEventPayloadBuilder {
public:
    using Text = std::optional<std::string>;
    using Room = std::shared_ptr<XmppChatRoom>;

    // Sets value under key only when the value is there.
    static void safeSaveDic(base::Value& dic, const Text& value, const std::string& key);

    // --- session
    static XmppEventRaise loginComplate();
    static XmppEventRaise loginFaild(const Text& errCode, const Text& errMsg);
    // The facade's own logout (reached from disconnect).
    static XmppEventRaise logout();
    static XmppEventRaise registerSuccess();
    static XmppEventRaise registerFaild();
    static XmppEventRaise configWithRemoteKey(const Text& key, int64_t systemTime);
    static XmppEventRaise userMucList(const Text& mucList);

    // --- messages
    static std::optional<XmppEventRaise> onMessageReceived(const XmppChatMessageArgs& args);
    // The six-argument form: {"fromId", "domain", "msg"}.
    static XmppEventRaise onMessageReceivedWithDomain(const Text& fromUser, const Text& domain,
                                                      const Text& message);
    static std::optional<XmppEventRaise> onGroupMessageReceived(const XmppGroupMessageArgs& args);
    static XmppEventRaise onShareLocationMessageReceived(const XmppShareLocationArgs& args);
    static XmppEventRaise onSystemMsgReceived(const Text& message, const Text& messageId,
                                              std::optional<double> stamp);
    static XmppEventRaise onTypingReceived(const Text& fromBareJid);
    // The sender of a read mark travels in "fromId" so that the layer above
    // can tell the user's own devices from a peer.
    static XmppEventRaise onReadStateReceived(const Text& readType, const Text& jid,
                                              const Text& infoStr, const Text& fromBareJid);
    static XmppEventRaise onPirunNoteReceived(const Text& infoStr, const Text& fromBareJid,
                                              std::optional<double> stamp);
    static XmppEventRaise onPirunEndReceived(const Text& fromBareJid, std::optional<double> stamp);
    // 207: {"fromId", "messageId", "message"}, and "nickName" when a room
    // relayed the revoke from the revoker's occupant address.
    static std::optional<XmppEventRaise> onRevokeReceived(const Text& fromBareJid,
                                                          const Text& messageId,
                                                          const Text& message,
                                                          const Text& nickName = std::nullopt);
    static std::optional<XmppEventRaise> onReceivePublicNumberMsg(const base::Value& dic);
    static XmppEventRaise onUserPresenceChange(const Text& bareJid);
    static std::optional<XmppEventRaise> onTransferChat(const Text& fromBareJid, int32_t msgType,
                                                        const Text& chatId, const Text& msgId,
                                                        const Text& json);
    static std::optional<XmppEventRaise> receTransferChat(const Text& fromBareJid,
                                                          const Text& msgId);

    // --- friends
    static XmppEventRaise verifyFriendPresence(const Text& from, const Text& to, int32_t direction,
                                               const Text& result, const Text& reason);
    static XmppEventRaise validationFriend(const Text& from, const Text& body);

    // --- rooms (the room travels beside the dictionary as "ChatRoom")
    static XmppEventRaise onChatRoomJoined(const Room& room);
    // member: the member dictionary, or null.
    static XmppEventRaise onChatRoomWithJoinMember(const Room& room, const base::Value& member);
    static XmppEventRaise onChatRoomWithLeaveMember(const Room& room, const Text& nickName);
    static XmppEventRaise onChatRoomWithMyJoin(const Room& room, const Text& nickName,
                                               const Text& affiliation);
    static XmppEventRaise onChatRoomMyLeave(const Room& room);
    static XmppEventRaise onChatRoomWithErrCode(const Room& room, const Text& errCode,
                                                const Text& errMsg);
    static XmppEventRaise onInviteChatRoom(const Room& room);
    static std::optional<XmppEventRaise> onChatRoomWithUpdateNickName(const Room& room,
                                                                      const Text& nickName,
                                                                      const Text& topic,
                                                                      std::optional<double> date);
    static std::optional<XmppEventRaise> onChatRoomWithDestroyReason(const Room& room,
                                                                     const Text& reason,
                                                                     const Text& fromNickName);
    static XmppEventRaise onChatRoomWithRemoveNickName(const Room& room, const Text& removeNickName,
                                                       const Text& fromNickName,
                                                       const Text& reason);
    static XmppEventRaise onChatRoomWithRegisterDelUser(const Room& room, const Text& jid);
    static XmppEventRaise onChatRoomWithRegisterInviteUser(const Room& room, const Text& jid);

private:
    static double dateOrNow(std::optional<double> date);
    static bool present(const Text& text) { return text.has_value() && !text->empty(); }
};
