// What a room makes of the messages routed to it: subjects, invitations and
// ordinary group messages.
#include "OfflineRoomFixture.h"

#include "xmpp/rooms/ChatRoomGroupDelegate.h"

namespace {

// Collects what a room hands its group delegate as "message[text][jid]", so a test can compare
// both the text and the sender it was given.
class RecordingListener : public ChatRoomGroupDelegate {
public:
    // Lines arrive from the room's running queue, so a test syncs that queue before reading them.
    EventLog log;
    void onReceivedMessage(const std::string& text, const std::string& jid) override {
        log.add("message[" + text + "][" + jid + "]");
    }
};

// Adds nothing to the offline fixture: its stack_, clock_, delegate_ and the stanza() and
// reports() helpers are used as they are.
class XmppChatRoomMessageTest : public OfflineRoomFixture {};

TEST_F(XmppChatRoomMessageTest, SubjectsInvitationsAndOrdinaryMessages) {
    // The clock's current value as text; a subject without a delay stamp is dated now, so a NOW in
    // an expected report becomes this.
    const std::string now = std::to_string(static_cast<long long>(clock_->now()));
    // delivered is what filterRoomMessage must return (true only for the ordinary group message),
    // reports are the delegate lines without the room name, and topic is the room's topic
    // afterwards.
    struct Case {
        const char* name;
        const char* message;
        bool autoConfirm;
        bool delivered;
        std::vector<std::string> reports;
        const char* topic;
    } cases[] = {
        {"subject with a delay stamp",
         "<message from='ROOM/bob' type='groupchat'><subject>Plans</subject>"
         "<delay xmlns='urn:xmpp:delay' stamp='2024-01-02T03:04:05Z'/></message>",
         true, false, {"topic[bob][Plans][1704164645]"}, "Plans"},
        {"subject without a stamp is dated now, and a body does not make it a message",
         "<message from='ROOM/bob' type='groupchat'><subject>Now</subject><body>hi</body></message>",
         true, false, {"topic[bob][Now][NOW]"}, "Now"},
        {"subject from the room itself",
         "<message from='ROOM' type='groupchat'><subject/></message>", true, false, {"topic[][][NOW]"}, ""},
        {"mediated invitation",
         "<message from='ROOM'><x xmlns='http://jabber.org/protocol/muc#user'><invite from='bob@im.test'/></x></message>",
         true, false, {"invite"}, ""},
        {"mediated invitation, not confirmed automatically",
         "<message from='ROOM'><x xmlns='http://jabber.org/protocol/muc#user'><invite from='bob@im.test'/></x></message>",
         false, false, {}, ""},
        {"room user extension without invitation",
         "<message from='ROOM'><x xmlns='http://jabber.org/protocol/muc#user'><status code='104'/></x></message>",
         true, false, {}, ""},
        {"direct invitation",
         "<message from='bob@im.test/pc'><x xmlns='jabber:x:conference' jid='ROOM'/></message>", true, false,
         {"invite"}, ""},
        {"direct invitation, not confirmed automatically",
         "<message from='bob@im.test/pc'><x xmlns='jabber:x:conference' jid='ROOM'/></message>", false, false, {},
         ""},
        {"ordinary group message", "<message from='ROOM/bob' type='groupchat'><body>hello</body></message>", true,
         true, {}, ""},
    };
    // Each case gets its own delegate and its own uniquely named room, so reports and topics of
    // earlier cases cannot show up in it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate_ = std::make_shared<RecordingRoomDelegate>();
        stack_->setChatRoomDelegate(delegate_);
        auto room = newRoom();
        // With autoConfirm false neither the mediated nor the direct invitation is reported, while
        // both still return false.
        room->setAutoConfirmAddGroup(c.autoConfirm);
        EXPECT_EQ(room->filterRoomMessage(stanza(c.message, *room)), c.delivered);
        std::vector<std::string> expected;
        for (std::string r : c.reports) {
            // The NOW placeholder takes the clock text, e.g. "topic[bob][Now][NOW]" gets the value
            // of now in its last brackets.
            if (auto at = r.find("NOW"); at != std::string::npos) r.replace(at, 3, now);
            // The room name goes between the report's kind and its bracketed arguments:
            // "topic[bob][Plans][...]" becomes "topic:<room>[bob][Plans][...]", and "invite",
            // having no '[', becomes "invite:<room>".
            auto colon = r.find('[');
            expected.push_back(r.substr(0, colon) + ":" + room->roomName() + (colon == std::string::npos ? "" : r.substr(colon)));
        }
        // reports() is asked for as many lines as the case expects, and what it returns must equal
        // them.
        EXPECT_EQ(reports(*room, expected.size()), expected);
        // Only subjects set the topic; an empty subject element, even from the room itself, leaves
        // it empty.
        EXPECT_EQ(room->topic(), c.topic);
    }
}

// A body message returns true and reaches the room's listener; a subject message returns false and
// does not.
TEST_F(XmppChatRoomMessageTest, TheRoomListenerHearsOrdinaryMessagesOnTheRoomQueue) {
    auto room = newRoom();
    auto listener = std::make_shared<RecordingListener>();
    room->setDelegate(listener);
    EXPECT_TRUE(room->filterRoomMessage(stanza("<message from='ROOM/bob' type='groupchat'><body>hi</body></message>", *room)));
    EXPECT_FALSE(room->filterRoomMessage(stanza("<message from='ROOM/bob' type='groupchat'><subject>s</subject></message>", *room)));
    // An empty task run synchronously on the room's queue waits for the delivery queued before it,
    // so the log is complete when read.
    room->runningQueue()->sync([] {});
    // The listener gets the sender as the group id plus the nick from the 'ROOM/bob' address.
    EXPECT_EQ(listener->log.lines(), std::vector<std::string>{"message[hi][" + room->groupId() + "/bob]"});
}

}  // namespace
