// The room registry: which JIDs are rooms, routing to room objects made on
// first sight, and merging room lists without replacing known objects.
#include "OfflineRoomFixture.h"

#include "xmpp/rooms/ChatRoomManager.h"

namespace {

// Every test gets a fresh registry, next to the offline stack and the recording delegate from the
// fixture.
class ChatRoomManagerTest : public OfflineRoomFixture {
protected:
    ChatRoomManager registry_;
};

// A room JID is node@conference.<user domain>, with the domain compared case-insensitively and a
// resource allowed. Another domain, a longer first label, no domain at all, the bare service, a
// deeper subdomain or an empty string all count as not a room.
TEST(ChatRoomManagerJidTest, ARoomIsANameAtTheConferenceServiceOfTheUsersDomain) {
    struct Case {
        const char* jid;
        bool room;
    } cases[] = {
        {"team@conference.im.test", true},
        {"team@conference.im.test/bob", true},
        {"team@CONFERENCE.Im.Test", true},
        {"team@conference.other.test", false},       // another service's rooms
        {"team@conferencex.im.test", false},
        {"team@conference-bridge.im.test", false},
        {"team@conference", false},
        {"team@conference.", false},
        {"conference.im.test", false},                // the service itself
        {"team@im.test", false},
        {"team@sub.conference.im.test", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatRoomManager::isRoomJid(c.jid, "im.test"), c.room) << c.jid;
    // With an empty user domain, "team@conference." is still not a room.
    EXPECT_FALSE(ChatRoomManager::isRoomJid("team@conference.", ""));
}

TEST_F(ChatRoomManagerTest, PresenceFromANewRoomMakesItsObjectOnce) {
    auto presence = base::XmlElement::parse(
        "<presence from='lobby@conference.im.test/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
        "<item affiliation='member' role='participant' real_jid='bob' domain='im.test'/></x></presence>");
    // The presence comes from a room at our own service, so the call returns true. The second,
    // identical presence reuses the room made by the first.
    EXPECT_TRUE(registry_.filterUserPresence(presence, stack_, kDomain));
    EXPECT_TRUE(registry_.filterUserPresence(presence, stack_, kDomain));

    // Lookup uses the bare room JID without the resource, and the room's name is the node part.
    auto room = registry_.chatroomWithGroupId("lobby@conference.im.test");
    ASSERT_TRUE(room);
    EXPECT_EQ(room->roomName(), "lobby");
    EXPECT_EQ(registry_.chatroomWithRoomName("lobby", kDomain), room);
    EXPECT_EQ(registry_.globalRooms().size(), 1u);
    // There are three reports: "joined" once, when the room is made, then one memberJoin per
    // presence. Both memberJoin lines are identical because the payload is the same.
    auto lines = reports(*room, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "joined:lobby");
    // 17 characters is exactly "memberJoin:lobby{"; the member's dump follows the room name with
    // no bracket and opens with "{".
    EXPECT_EQ(lines[1].substr(0, 17), "memberJoin:lobby{");
    EXPECT_EQ(lines[2], lines[1]);
}

// These senders are a plain user, a service with no domain, another domain's service and a
// look-alike label. Each returns false, makes no room and reports nothing; a presence with no
// sender does the same.
TEST_F(ChatRoomManagerTest, PresencesFromElsewhereAreLeftToTheDispatcher) {
    for (const char* from : {"bob@im.test/pc", "team@conference", "team@conference.other.test/x",
                             "team@conferencing.im.test/x"}) {
        auto presence = base::XmlElement::create("presence");
        presence->setAttribute("from", from);
        EXPECT_FALSE(registry_.filterUserPresence(presence, stack_, kDomain)) << from;
    }
    EXPECT_FALSE(registry_.filterUserPresence(base::XmlElement::create("presence"), stack_, kDomain));
    EXPECT_TRUE(registry_.globalRooms().empty());
    EXPECT_TRUE(delegate_->log.lines().empty());
}

TEST_F(ChatRoomManagerTest, MessagesAreRoutedByTheirRoom) {
    // A direct invitation from a user goes to the invited room, made when new.
    auto invitation = base::XmlElement::parse(
        "<message from='bob@im.test/pc' type='normal'><x xmlns='jabber:x:conference' jid='party@conference.im.test'/></message>");
    // The invitation returns false, yet it makes the invited room, which reports "joined" and then
    // "invite".
    EXPECT_FALSE(registry_.filterUserMessage(invitation, stack_, kDomain));
    auto party = registry_.chatroomWithGroupId("party@conference.im.test");
    ASSERT_TRUE(party);
    EXPECT_EQ(reports(*party, 2), (std::vector<std::string>{"joined:party", "invite:party"}));

    // An ordinary room message is delivered; messages not from a room too.
    auto chat = base::XmlElement::parse(
        "<message from='party@conference.im.test/bob' type='groupchat'><body>hi</body></message>");
    // A groupchat from a known room, one from another service's room and an empty message all
    // return true. Only the invited room exists afterwards.
    EXPECT_TRUE(registry_.filterUserMessage(chat, stack_, kDomain));
    auto foreign = base::XmlElement::parse(
        "<message from='party@conference.other.test/bob' type='groupchat'><body>hi</body></message>");
    EXPECT_TRUE(registry_.filterUserMessage(foreign, stack_, kDomain));
    EXPECT_TRUE(registry_.filterUserMessage(base::XmlElement::create("message"), stack_, kDomain));
    EXPECT_EQ(registry_.globalRooms().size(), 1u);
}

TEST_F(ChatRoomManagerTest, MergingKeepsTheKnownObjects) {
    auto known = newRoom("known");
    // The self-presence (status 110) with owner affiliation is fed to the room before it is
    // registered.
    known->filterRoomPresence(stanza(
        "<presence from='ROOM/me'><x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='owner'/>"
        "<status code='110'/></x></presence>", *known));
    registry_.addChatRoom(known, kDomain);

    // This is a separate object with the same group id. Merging keeps the registered object for
    // that id and adds only the new one.
    auto sameId = XmppChatRoom::initChatRoomWithXmppStack(stack_, kDomain, known->groupId());
    auto fresh = newRoom("fresh");
    registry_.mergeGlobalChatRooms({sameId, fresh});
    EXPECT_EQ(registry_.chatroomWithGroupId(known->groupId()), known);
    EXPECT_EQ(registry_.chatroomWithGroupId(fresh->groupId()), fresh);
    EXPECT_EQ(registry_.globalRooms().size(), 2u);

    // `mergeGlobalXmppRoom` returns the registered object when the id is known; otherwise it
    // registers the argument and returns it, which brings the count to 3.
    EXPECT_EQ(registry_.mergeGlobalXmppRoom(sameId), known);
    auto other = newRoom("other");
    EXPECT_EQ(registry_.mergeGlobalXmppRoom(other), other);
    EXPECT_EQ(registry_.globalRooms().size(), 3u);

    // addChatRoom replaces; the my-room table stays apart.
    registry_.addChatRoom(sameId, kDomain);
    EXPECT_EQ(registry_.chatroomWithGroupId(known->groupId()), sameId);
    // The table of my rooms fills only through `joinChatroom`, not through adding or merging.
    EXPECT_TRUE(registry_.allMyRooms().empty());
    registry_.joinChatroom(fresh);
    EXPECT_EQ(registry_.allMyRooms().size(), 1u);
}

}  // namespace
