// How a room reads the presences the service sends from it: which presence
// speaks of the user's own occupancy, which of another member, and what each
// reports.
#include "OfflineRoomFixture.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <algorithm>

namespace {

constexpr const char* kMe =
    "<presence from='ROOM/me'><x xmlns='http://jabber.org/protocol/muc#user'>"
    "<item affiliation='owner' role='moderator' real_jid='alice' domain='im.test'/>"
    "<status code='110'/></x></presence>";
// A presence of another occupant, without 110; its real_jid is what lets the room keep bob as a
// member.
constexpr const char* kBob =
    "<presence from='ROOM/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
    "<item affiliation='member' role='participant' real_jid='bob' domain='im.test'/></x></presence>";

// Replaces every occurrence, resuming after the inserted text so it is not searched again; e.g.
// "{R}x{R}" with "team1" gives "team1xteam1".
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Member keys are "<groupId>/<nick>", so cutting the group id and the slash leaves the nick; the
// nicks are sorted and joined by commas, e.g. "bob,me".
std::string nicksOf(const base::Value& members, const std::string& groupId) {
    std::vector<std::string> nicks;
    for (const auto& [key, entry] : members.items())
        nicks.push_back(key.substr(groupId.size() + 1));
    std::sort(nicks.begin(), nicks.end());
    std::string out;
    for (const auto& n : nicks) out += (out.empty() ? "" : ",") + n;
    return out;
}

// Gives each presence case a room already joined as "me" with bob present, and a delegate that has
// heard nothing yet.
class XmppChatRoomPresenceTest : public OfflineRoomFixture {
protected:
    // A room the user has joined as "me", with "bob" in it; the reports of
    // that set-up are cleared.
    std::shared_ptr<XmppChatRoom> joinedRoom() {
        // A new delegate before the set-up keeps reports of an earlier case out of the two drained
        // below.
        freshDelegate();
        auto room = newRoom();
        // The self presence makes the room joined as "me", and bob's presence adds him as a
        // member.
        room->filterRoomPresence(stanza(kMe, *room));
        room->filterRoomPresence(stanza(kBob, *room));
        // Drains the two set-up reports, the myJoin and the memberJoin, so a case sees only its
        // own.
        reports(*room, 2);
        // A second new delegate, so each case starts with an empty log.
        freshDelegate();
        return room;
    }
    void freshDelegate() {
        delegate_ = std::make_shared<RecordingRoomDelegate>();
        stack_->setChatRoomDelegate(delegate_);
    }
};

// Status 110 decides whether a presence concerns the user; a kick (307) is reported ahead of a
// destroy, 110 ahead of the registration namespaces, and a rename (303) is reported as a leave.
TEST_F(XmppChatRoomPresenceTest, PrecedenceOfStatusCodesOwnAndOtherOccupants) {
    struct Case {
        const char* name;
        const char* presence;
        std::vector<std::string> reports;  // {R} stands for the room name
        // joined is isJoined afterwards, nick the room's nickName, and members the sorted nicks of
        // knownMembers.
        bool joined;
        const char* nick;
        const char* members;
    } cases[] = {
        {"my join confirmed",
         "<presence from='ROOM/me'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='owner' role='moderator'/><status code='110'/></x></presence>",
         {"myJoin:{R}[me][owner]"}, true, "me", "bob,me"},
        {"my join creating the room (110, 201)",
         "<presence from='ROOM/me'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='owner' role='moderator'/><status code='201'/><status code='110'/></x></presence>",
         {"myJoin:{R}[me][owner]"}, true, "me", "bob,me"},
        {"the room assigns me another nick (110, 210)",
         "<presence from='ROOM/me2'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='owner' role='moderator' real_jid='alice' domain='im.test'/>"
         "<status code='110'/><status code='210'/></x></presence>",
         {"myJoin:{R}[me2][owner]"}, true, "me2", "bob,me,me2"},
        {"another member renames (303 without 110): my nick stays",
         "<presence from='ROOM/bob' type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='member' role='participant' nick='robert'/><status code='303'/></x></presence>",
         {"memberLeave:{R}[bob]"}, true, "me", "me"},
        {"another member's presence with 201 and 210 but no 110",
         "<presence from='ROOM/carol'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='member' role='participant' real_jid='carol' domain='im.test'/>"
         "<status code='201'/><status code='210'/></x></presence>",
         {R"(memberJoin:{R}{"affiliation":"member","role":"participant","real_jid":"carol","domain":"im.test","name":"carol","jid":"carol@im.test"})"},
         true, "me", "bob,carol,me"},
        {"another member is kicked (307): I stay joined",
         "<presence from='ROOM/bob' type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='member' role='none'><actor nick='me'/><reason>Too noisy</reason></item>"
         "<status code='307'/></x></presence>",
         {"remove:{R}[bob][me][Too noisy]"}, true, "me", "me"},
        {"I am kicked (110, 307): only the removal is reported",
         "<presence from='ROOM/me' type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='none' role='none'><actor nick='bob'/></item>"
         "<status code='110'/><status code='307'/></x></presence>",
         {"remove:{R}[me][bob][-]"}, false, "me", "bob"},
        {"a kick wins over a destroy",
         "<presence from='ROOM/bob' type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item role='none'/><destroy><reason>gone</reason></destroy><status code='307'/></x></presence>",
         {"remove:{R}[bob][-][-]"}, true, "me", "me"},
        {"the room is destroyed",
         "<presence from='ROOM/me' type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='none' role='none'/><destroy jid='x@conference.im.test'><reason>closing</reason></destroy>"
         "<status code='110'/></x></presence>",
         {"destroy:{R}[closing][me]"}, false, "me", "bob,me"},
        {"I leave (110, unavailable)",
         "<presence from='ROOM/me' type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='owner' role='none'/><status code='110'/></x></presence>",
         {"myLeave:{R}"}, false, "me", "bob"},
        {"I rename (110, 303): the old nick leaves, I stay joined",
         "<presence from='ROOM/me' type='unavailable'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='owner' role='moderator' nick='alice'/><status code='303'/><status code='110'/></x></presence>",
         {"myLeave:{R}"}, true, "me", "bob"},
        {"my join is refused",
         "<presence from='ROOM/me' type='error'><x xmlns='http://jabber.org/protocol/muc'/>"
         "<error code='409' type='cancel'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
         "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>first</text>"
         "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>Nickname in use</text></error></presence>",
         {"error:{R}[409][Nickname in use]"}, true, "me", "bob,me"},
        {"an error without code or text",
         "<presence from='ROOM/me' type='error'><error type='cancel'/></presence>",
         {"error:{R}[-][]"}, true, "me", "bob,me"},
        {"a member without real_jid is neither kept nor reported",
         "<presence from='ROOM/dave'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='none' role='participant'/></x></presence>",
         {}, true, "me", "bob,me"},
        {"a member leaves (role none)",
         "<presence from='ROOM/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='member' role='none'/></x></presence>",
         {"memberLeave:{R}[bob]"}, true, "me", "me"},
        {"a member's presence updates the entry kept for it",
         "<presence from='ROOM/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
         "<item affiliation='admin' role='moderator'/></x></presence>",
         {R"(memberJoin:{R}{"affiliation":"admin","role":"moderator","real_jid":"bob","domain":"im.test","name":"bob","jid":"bob@im.test"})"},
         true, "me", "bob,me"},
        {"a member gave up the membership",
         "<presence xmlns='http://jabber.org/protocol/muc#del_register' from='ROOM/bob' del_jid='bob@im.test'/>",
         {"registerDel:{R}[bob@im.test]"}, true, "me", "bob,me"},
        {"a member was registered by invitation",
         "<presence xmlns='http://jabber.org/protocol/muc#invite' from='ROOM' invite_jid='erin@im.test'/>",
         {"registerInvite:{R}[erin@im.test]"}, true, "me", "bob,me"},
        {"110 wins over the registration namespaces",
         "<presence xmlns='http://jabber.org/protocol/muc#del_register' from='ROOM/me' del_jid='alice@im.test'>"
         "<x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='owner'/><status code='110'/></x></presence>",
         {"myJoin:{R}[me][owner]"}, true, "me", "bob,me"},
    };
    // Each case takes a new joined room, so a leave or kick in one case cannot change the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto room = joinedRoom();
        // Every presence here returns true, including errors and the member without real_jid that
        // is neither kept nor reported.
        EXPECT_TRUE(room->filterRoomPresence(stanza(c.presence, *room)));
        std::vector<std::string> expected;
        // {R} in an expected report is replaced by this room's name.
        for (const auto& r : c.reports) expected.push_back(replaceAll(r, "{R}", room->roomName()));
        EXPECT_EQ(reports(*room, expected.size()), expected);
        EXPECT_EQ(room->isJoined(), c.joined);
        EXPECT_EQ(room->nickName(), c.nick);
        // bob's rename or kick removes bob, leaving "me"; an assigned nick adds "me2" beside "me";
        // the destroy keeps both, and dave, without real_jid, is not added.
        EXPECT_EQ(nicksOf(room->knownMembers(), room->groupId()), c.members);
    }
}

// The own join runs the block set with setOnChatroomJoined and reports myJoin; the group id also
// enters a joined-room set kept per process.
TEST_F(XmppChatRoomPresenceTest, OwnJoinRunsTheBlockThenReportsAndIsRememberedForNewRoomObjects) {
    auto room = newRoom();
    EventLog order;
    room->setOnChatroomJoined([&order](const std::shared_ptr<XmppChatRoom>& r) { order.add("block:" + r->roomName()); });
    // The unique name from newRoom means no earlier test has put this group id in the joined set.
    EXPECT_FALSE(XmppChatRoom::isInJoinedRoomSet(room->groupId()));
    room->filterRoomPresence(stanza(kMe, *room));
    auto lines = reports(*room, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "myJoin:" + room->roomName() + "[me][owner]");
    EXPECT_EQ(order.lines(), std::vector<std::string>{"block:" + room->roomName()});
    // The user's own entry carries the bare JID made of real_jid and domain.
    EXPECT_EQ(room->knownMembers()[room->groupId() + "/me"]["jid"], "alice@im.test");

    // A new room object for the same group id starts joined, taken from the joined set that
    // outlives the first object.
    auto again = XmppChatRoom::initChatRoomWithXmppStack(stack_, kDomain, room->groupId());
    EXPECT_TRUE(again->isJoined());
}

// A presence in the muc#vcard_update namespace posts kProfileChangedNotification on the main
// queue, with the room as sender.
TEST_F(XmppChatRoomPresenceTest, CardUpdateIsPostedOnTheMainQueueWithTheRoom) {
    auto room = newRoom();
    std::vector<base::Notification> seen;
    auto& center = base::NotificationCenter::defaultCenter();
    // The observer collects notifications until both have arrived; it is removed afterwards.
    auto token = center.addObserver(XmppChatRoom::kProfileChangedNotification,
                                    [&seen](const base::Notification& n) { seen.push_back(n); });
    // The child's nick, desc, pic and version come out in userInfo as SN, MD, MP and VS, beside MN
    // holding the group id.
    room->filterRoomPresence(stanza(
        "<presence xmlns='http://jabber.org/protocol/muc#vcard_update' from='ROOM'>"
        "<vcard_updte nick='Team' desc='About us' pic='http://pic' version='7'/></presence>", *room));
    // Without the child the notification is still posted, carrying only MN.
    room->filterRoomPresence(stanza(
        "<presence xmlns='http://jabber.org/protocol/muc#vcard_update' from='ROOM'/>", *room));
    // Runs the main queue until both notifications are in or 10 seconds pass; they are posted
    // there, so nothing arrives while it is not run.
    ASSERT_TRUE(base::MainQueue::shared()->runUntil([&] { return seen.size() == 2; }, 10));
    center.removeObserver(token);

    EXPECT_EQ(seen[0].sender.get(), room.get());
    EXPECT_EQ(seen[0].userInfo, base::Value::parse(R"({"MN":")" + room->groupId() +
                                                   R"(","SN":"Team","MD":"About us","MP":"http://pic","VS":"7"})"));
    EXPECT_EQ(seen[1].userInfo, base::Value::parse(R"({"MN":")" + room->groupId() + R"("})"));
    // A card update is nothing else: no report, no member.
    room->runningQueue()->sync([] {});
    EXPECT_TRUE(delegate_->log.lines().empty());
    EXPECT_TRUE(room->knownMembers().empty());
}

}  // namespace
