#pragma once
#include <cstdint>

// The numbered events by which the XMPP layer reports upward. Each one is
// raised by the facade (XmppImManager) when the engine or a room reports the
// matching delegate operation; the payload of each is built by
// XmppEventPayloadBuilder. 220 and 221 are not used.
enum XmppEventType : int32_t {
    XmppEventBeenConnected = 10,
    XmppEventLoginComplate = 200,
    XmppEventLoginFaild = 201,
    XmppEventRegisterSuccess = 202,
    XmppEventRegisterFaild = 203,
    XmppEventPublicNumberMsg = 204,
    XmppEventSystemMsg = 205,
    XmppEventTyping = 206,
    XmppEventRevoke = 207,
    XmppEventPirunNote = 208,
    XmppEventPirunEnd = 209,
    XmppEventReadState = 210,
    XmppEventShareLocationMsg = 211,
    XmppEventChatMsg = 212,
    XmppEventGroupMsg = 213,
    XmppEventChatImage = 214,
    XmppEventGroupImage = 215,
    XmppEventChatFile = 216,
    XmppEventGroupFile = 217,
    XmppEventChatShock = 218,
    XmppEventGroupShock = 219,
    XmppEventUserPresenceChange = 222,
    XmppEventChatRoomJoined = 223,
    XmppEventChatRoomJoinMember = 224,
    XmppEventChatRoomLeaveMember = 225,
    XmppEventChatRoomMyJoin = 226,
    XmppEventChatRoomMyLeave = 227,
    XmppEventChatRoomError = 228,
    XmppEventInviteChatRoom = 229,
    XmppEventChatRoomTopicChange = 230,
    XmppEventChatRoomDestroy = 231,
    XmppEventChatRoomRemoveMember = 232,
    XmppEventChatRoomRegisterDelUser = 233,
    XmppEventChatRoomRegisterInviteUser = 234,
    XmppEventRemoteKeyAndSystemTime = 235,
    XmppEventUserMucList = 236,
    XmppEventFriendPresence = 237,
    XmppEventFriendValidation = 238,
    XmppEventTransferChat = 239,
    XmppEventReceiveTransferChat = 240,
};
