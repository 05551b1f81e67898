// The engine's operations on the user's rooms as a whole: creating a room by
// the registration form, the service's room list, existence and password
// questions, joining all rooms and the user's registered rooms.
#include "RoomSessionFixture.h"

#include "xmpp/rooms/ChatRoomManager.h"

#include <algorithm>

namespace {

using base::Value;

// Tests here run a blocking stack call with inBackground, read the stanza it sent with nextRequest
// or next, answer it with answer(), and check ready() before reading the result.
class XmppStackRoomsTest : public RoomSessionFixture {
protected:
    // Joins the stem, a counter shared by every test in the process, a dash and the running test's
    // name: with the counter at 0, unique("created") in the first test gives
    // "created1-CreatingARoomRegistersItsNameThroughTheForm", so room names made in this file
    // differ from call to call within the shared registry.
    static std::string unique(const std::string& stem) {
        static std::atomic<int> counter{0};
        return stem + std::to_string(++counter) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
};

// createRoom sends one register set to the conference service with a submitted form whose single
// field carries the name as nick; an empty result turns into a room object that is registered in
// the shared ChatRoomManager but not joined.
TEST_F(XmppStackRoomsTest, CreatingARoomRegistersItsNameThroughTheForm) {
    login();
    const std::string name = unique("created");
    // createRoom waits for the answer, so it runs in the background while this thread acts as the
    // server.
    auto created = inBackground([this, name] { return stack_->createRoom(name); });
    auto iq = nextRequest();
    ASSERT_TRUE(iq);
    EXPECT_EQ(iq->attributeValue("type"), "set");
    EXPECT_EQ(iq->attributeValue("to"), "conference.localhost");
    EXPECT_EQ(iq->attributeValue("from"), stack_->innerStream()->myJID().full());
    auto query = iq->child("query", "jabber:iq:register");
    auto x = query ? query->child("x", "jabber:x:data") : nullptr;
    ASSERT_TRUE(x) << xml(iq);
    EXPECT_EQ(x->attributeValue("type"), "submit");
    // Exactly one child: a second field in the submitted form fails here.
    ASSERT_EQ(x->children().size(), 1u);
    auto field = x->children()[0];
    EXPECT_EQ(field->attributeValue("type"), "text-single");
    EXPECT_EQ(field->attributeValue("var"), "nick");
    EXPECT_EQ(field->childText("value"), name);
    // An empty result body is enough for the room to be made.
    answer(iq, "");
    ASSERT_TRUE(ready(created));
    auto room = created.get();
    ASSERT_TRUE(room);
    EXPECT_EQ(room->groupId(), name + "@conference.localhost");
    EXPECT_EQ(room->roomName(), name);
    EXPECT_FALSE(room->isJoined());
    // The shared registry now returns this same object, which is why the repeated createRoom below
    // sends nothing.
    EXPECT_EQ(ChatRoomManager::sharedInstance().chatroomWithGroupId(room->groupId()), room);

    // Known now: no request, the same object.
    EXPECT_EQ(stack_->createRoom(name), room);
    // Without joining, a room object alone.
    const std::string local = unique("local");
    auto plain = stack_->createRoomAutoJoin(local, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->roomName(), local);
    // The marker must be the first element the peer reads, which shows createRoomAutoJoin with
    // false sent no register or join stanza before it.
    stack_->innerStream()->sendElement(base::XmlElement::parse("<message id='marker'/>"));
    auto marker = peer_.nextElement();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->attributeValue("id"), "marker");

    // Refused: nothing is made.
    const std::string refusedName = unique("refused");
    auto refused = inBackground([this, refusedName] { return stack_->createRoom(refusedName); });
    // A 409 cancel error to the register request makes createRoom return null and leaves the name
    // unknown to the registry.
    answer(nextRequest(), "<error code='409' type='cancel'/>", "error");
    ASSERT_TRUE(ready(refused));
    EXPECT_FALSE(refused.get());
    EXPECT_FALSE(ChatRoomManager::sharedInstance().chatroomWithRoomName(refusedName, "localhost"));
}

// refreshChatRoom asks the conference service for disco items and makes one room per item; merging
// into a registry keeps an object already held for a group id and adds the rest.
TEST_F(XmppStackRoomsTest, ServiceRoomListKeepsKnownObjectsWhenMerged) {
    login();
    auto listed = inBackground([this] { return stack_->refreshChatRoom(); });
    auto iq = nextRequest();
    ASSERT_TRUE(iq && iq->child("query", XmppChatRoom::kDiscoItemsNamespace));
    EXPECT_EQ(iq->attributeValue("to"), "conference.localhost");
    answer(iq, "<query xmlns='http://jabber.org/protocol/disco#items'>"
               "<item jid='alpha@conference.localhost' name='Alpha'/><item jid='beta@conference.localhost'/></query>");
    ASSERT_TRUE(ready(listed));
    auto rooms = listed.get();
    ASSERT_TRUE(rooms);
    ASSERT_EQ(rooms->size(), 2u);
    // The room name is the JID's local part "alpha", not the item's name attribute "Alpha".
    EXPECT_EQ((*rooms)[0]->roomName(), "alpha");
    EXPECT_EQ((*rooms)[1]->groupId(), "beta@conference.localhost");

    // A fresh registry, separate from sharedInstance(), holding just the object made here.
    ChatRoomManager registry;
    auto known = XmppChatRoom::initChatRoomWithXmppStack(stack_, "localhost", "alpha@conference.localhost");
    registry.addChatRoom(known, "localhost");
    registry.mergeGlobalChatRooms(*rooms);
    // alpha keeps the object added before the merge; beta, unknown to the registry, takes the
    // listed object.
    EXPECT_EQ(registry.chatroomWithGroupId("alpha@conference.localhost"), known);
    EXPECT_EQ(registry.chatroomWithGroupId("beta@conference.localhost"), (*rooms)[1]);

    auto failed = inBackground([this] { return stack_->refreshChatRoom(); });
    answer(nextRequest(), "", "error");
    ASSERT_TRUE(ready(failed));
    // An error reply gives an empty optional, not an empty list.
    EXPECT_FALSE(failed.get().has_value());
}

// Each case answers one disco#info request to the room: in these cases hasGroup is false just for
// a 404, and needGroupPassword is true just for a result listing muc_passwordprotected.
TEST_F(XmppStackRoomsTest, ExistenceAndPasswordQuestions) {
    login();
    struct Case {
        const char* name;
        bool password;  // needGroupPassword, else hasGroup
        const char* type;
        const char* inner;
        bool expected;
    } cases[] = {
        {"no such room", false, "error", "<error code='404' type='cancel'/>", false},
        {"forbidden is not absent", false, "error", "<error code='403' type='auth'/>", true},
        {"a room", false, "result", "<query xmlns='http://jabber.org/protocol/disco#info'/>", true},
        {"password protected", true, "result",
         "<query xmlns='http://jabber.org/protocol/disco#info'><feature var='muc_open'/>"
         "<feature var='muc_passwordprotected'/></query>", true},
        {"open room", true, "result",
         "<query xmlns='http://jabber.org/protocol/disco#info'><feature var='muc_unsecured'/></query>", false},
        {"no information", true, "error", "<error code='404' type='cancel'/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference holds because each iteration waits on ready() before the loop
        // moves on.
        auto asked = inBackground([this, &c] {
            return c.password ? stack_->needGroupPassword("room@conference.localhost")
                              : stack_->hasGroup("room@conference.localhost");
        });
        auto iq = nextRequest();
        ASSERT_TRUE(iq && iq->child("query", XmppChatRoom::kDiscoInfoNamespace));
        EXPECT_EQ(iq->attributeValue("to"), "room@conference.localhost");
        answer(iq, c.inner, c.type);
        ASSERT_TRUE(ready(asked));
        EXPECT_EQ(asked.get(), c.expected);
    }
}

TEST_F(XmppStackRoomsTest, JoinAllAndTheRegisteredRooms) {
    login();
    stack_->quickJoinAllGroup();
    // These calls send no IQ, so the test reads the next presence rather than a request.
    auto all = next("presence");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->attributeValue("to"), "conference.localhost");
    EXPECT_EQ(all->attributeValue("from"), stack_->innerStream()->myJID().full());
    EXPECT_TRUE(all->child("x", "http://jabber.org/protocol/muc#presence_all"));
    stack_->quickJoinAllGroupV2();
    auto v2 = next("presence");
    ASSERT_TRUE(v2 && v2->child("x", "http://jabber.org/protocol/muc#presence_all_v2"));

    auto mine = inBackground([this] {
        return XmppChatRoom::queryAllRegisterdRoom(stack_->conferenceServiceJid(), stack_);
    });
    auto iq = nextRequest();
    ASSERT_TRUE(iq && iq->child("query", XmppChatRoom::kMucUserMucsNamespace));
    EXPECT_EQ(iq->attributeValue("type"), "get");
    EXPECT_EQ(iq->attributeValue("to"), "conference.localhost");
    answer(iq, "<query xmlns='http://jabber.org/protocol/muc#user_mucs'>"
               "<muc_rooms name='alpha'/><muc_rooms name='beta'/></query>");
    ASSERT_TRUE(ready(mine));
    EXPECT_EQ(mine.get(), Value::parse(R"([{"groupId":"alpha@conference.localhost","roomName":"alpha"},)"
                                       R"({"groupId":"beta@conference.localhost","roomName":"beta"}])"));

    auto none = inBackground([this] {
        return XmppChatRoom::queryAllRegisterdRoom(stack_->conferenceServiceJid(), stack_);
    });
    answer(nextRequest(), "", "error");
    ASSERT_TRUE(ready(none));
    // An error reply gives an empty array rather than a null value.
    EXPECT_EQ(none.get(), Value::array());
}

TEST_F(XmppStackRoomsTest, TheServicesRoomPresencesReachTheirRoomOverTheWire) {
    auto registry = std::make_shared<ChatRoomManager>();
    // The registry is installed before login(); the room the presences below create is looked up
    // in it afterwards.
    stack_->setRoomRegistry(registry);
    login();
    const std::string room = unique("svc") + "@conference.localhost";
    // A member join, a registration removal, an invite and the user's own join (status 110) go to
    // one room, followed by the presence from the other domain.
    for (const std::string& stanza : {
             "<presence from='" + room + "/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
             "<item affiliation='member' role='participant' real_jid='bob' domain='partner.test'/></x></presence>",
             "<presence xmlns='http://jabber.org/protocol/muc#del_register' from='" + room + "/bob' del_jid='bob@partner.test'/>",
             "<presence xmlns='http://jabber.org/protocol/muc#invite' from='" + room + "' invite_jid='carol@localhost'/>",
             "<presence from='" + room + "/me'><x xmlns='http://jabber.org/protocol/muc#user'>"
             "<item affiliation='owner' role='moderator'/><status code='110'/></x></presence>",
             // Not the user's domain's conference service: not a room.
             std::string("<presence from='x@conference.partner.test/bob'><x xmlns='http://jabber.org/protocol/muc#user'>"
                         "<item real_jid='bob' domain='partner.test'/><status code='110'/></x></presence>")})
        ASSERT_TRUE(peer_.send(stanza));
    const std::string name = room.substr(0, room.find('@'));
    // Five lines are expected; syncing an empty task on the room's queue then waits until tasks
    // queued on it before have run.
    ASSERT_TRUE(roomDelegate_->log.waitFor([](const std::vector<std::string>& l) { return l.size() >= 5; }));
    registry->chatroomWithGroupId(room)->runningQueue()->sync([] {});
    // The own join is reported from another queue: its place among the
    // others is not fixed.
    auto lines = roomDelegate_->log.lines();
    // The own join is moved to the end so the comparison holds whichever queue reported it first.
    const std::string myJoin = "myJoin:" + name + "[me][owner]";
    auto at = std::find(lines.begin(), lines.end(), myJoin);
    ASSERT_NE(at, lines.end());
    lines.erase(at);
    lines.push_back(myJoin);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "joined:" + name,
                         R"(memberJoin:)" + name +
                             R"({"affiliation":"member","role":"participant","real_jid":"bob","domain":"partner.test","name":"bob","jid":"bob@partner.test"})",
                         "registerDel:" + name + "[bob@partner.test]", "registerInvite:" + name + "[carol@localhost]",
                         "myJoin:" + name + "[me][owner]"}));
    ASSERT_TRUE(registry->chatroomWithGroupId(room));
    EXPECT_TRUE(registry->chatroomWithGroupId(room)->isJoined());
    // One global room: the partner.test presence added none.
    EXPECT_EQ(registry->globalRooms().size(), 1u);
}

}  // namespace
