/*
 * Turns every callback of a room delegate into one line in an EventLog, which the tests wait on
 * with `waitFor` or search with `contains`. Each override writes the report name and the room
 * name, then its arguments in brackets. A null room prints as "?", and the member report puts its
 * dump directly after the room name.
 */
#pragma once
#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/rooms/XmppChatRoomDelegate.h"

#include "xmpp/EventLog.h"

#include <string>

// Writes every room report into an EventLog as one line:
// "<report>:<room name>[arg][arg]...", a missing text as "-".
class RecordingRoomDelegate : public XmppChatRoomDelegate {
public:
    using Room = std::shared_ptr<XmppChatRoom>;
    using Text = std::optional<std::string>;

    // One log holds the reports of every room sent to this delegate, in the order they arrive.
    EventLog log;

    static std::string t(const Text& text) { return text ? *text : std::string("-"); }
    // A null room prints as "?".
    static std::string name(const Room& room) { return room ? room->roomName() : std::string("?"); }

    void onChatRoomJoined(const Room& room) override { log.add("joined:" + name(room)); }
    // This report carries no room and no arguments.
    void onChatRoomMessageReceived() override { log.add("messageReceived"); }
    void onChatRoomWithJoinMember(const Room& room, const base::Value& member) override {
        // No bracket here: the dump follows the name directly, as in "memberJoin:lobby{...".
        log.add("memberJoin:" + name(room) + member.dump());
    }
    void onChatRoomWithLeaveMember(const Room& room, const Text& nick) override {
        log.add("memberLeave:" + name(room) + "[" + t(nick) + "]");
    }
    void onChatRoomWithMyJoin(const Room& room, const Text& nick, const Text& affiliation) override {
        log.add("myJoin:" + name(room) + "[" + t(nick) + "][" + t(affiliation) + "]");
    }
    void onChatRoomWithErrCode(const Room& room, const Text& code, const Text& message) override {
        log.add("error:" + name(room) + "[" + t(code) + "][" + t(message) + "]");
    }
    void onChatRoomMyLeave(const Room& room) override { log.add("myLeave:" + name(room)); }
    void onInviteChatRoom(const Room& room) override { log.add("invite:" + name(room)); }
    void onChatRoomWithUpdateNickName(const Room& room, const Text& nick, const Text& topic,
                                      std::optional<double> date) override {
        // The date is cut to a whole number through long long, so 12.7 becomes "12"; a missing
        // date prints as "-".
        log.add("topic:" + name(room) + "[" + t(nick) + "][" + t(topic) + "][" +
                (date ? std::to_string(static_cast<long long>(*date)) : std::string("-")) + "]");
    }
    void onChatRoomWithDestroyReason(const Room& room, const Text& reason, const Text& from) override {
        log.add("destroy:" + name(room) + "[" + t(reason) + "][" + t(from) + "]");
    }
    void onChatRoomWithRemoveNickName(const Room& room, const Text& removed, const Text& from,
                                      const Text& reason) override {
        // The order is the removed nick, who removed them, then the reason; the kick test matches
        // all three.
        log.add("remove:" + name(room) + "[" + t(removed) + "][" + t(from) + "][" + t(reason) + "]");
    }
    void onChatRoomWithRegisterDelUser(const Room& room, const Text& jid) override {
        log.add("registerDel:" + name(room) + "[" + t(jid) + "]");
    }
    void onChatRoomWithRegisterInviteUser(const Room& room, const Text& jid) override {
        log.add("registerInvite:" + name(room) + "[" + t(jid) + "]");
    }
};
