// Room requests on a live session against the scripted server: the member
// fetches, the quit handshake, room information and the stanzas that act on
// a room.
#include "RoomSessionFixture.h"

#include "store/IMDataManager.h"
#include "support/TempHome.h"

#include "base/NotificationCenter.h"

#include <filesystem>

namespace {

using base::Value;

// The disco#items node the room asks for to list its current occupants.
constexpr const char* kTraffic = "http://jabber.org/protocol/muc#traffic";

class XmppChatRoomSessionTest : public RoomSessionFixture {
protected:
    // Confirms the user's own join as "me" straight to the room.
    void joinAsMe(XmppChatRoom& room) {
        // Feeds the self presence to the room directly rather than through the server, then waits
        // for myJoin, which the delegate hears asynchronously.
        room.filterRoomPresence(base::XmlElement::parse(
            "<presence from='" + room.groupId() + "/me'><x xmlns='http://jabber.org/protocol/muc#user'>"
            "<item affiliation='owner' role='moderator'/><status code='110'/></x></presence>"));
        ASSERT_TRUE(roomDelegate_->log.waitFor("myJoin:" + room.roomName() + "[me][owner]"));
    }
};

// members() sends two requests in turn, the traffic node of disco#items and then muc#register, and
// merges their entries by nick.
TEST_F(XmppChatRoomSessionTest, MembersComeFromTheRoomTrafficAndTheRegisteredMembers) {
    // The store lives at Documents/<account>/data.dat under a temporary home; the room reads
    // display names from it.
    TempHome home;
    const std::string dir = home.path() + "/Documents/alice@localhost";
    std::filesystem::create_directories(dir);
    auto store = IMDataManager::shareInstanceWihtDBPath(dir + "/data.dat");
    // setDomain before each insert decides the domain the row is stored under: "ext" under
    // partner.test, "bob" under localhost.
    store->setDomain("partner.test");
    store->bulkInsertUserInfos(Value::parse(R"([{"U":"ext","N":"Ext Person","D":""}])"));
    store->setDomain("localhost");
    store->bulkInsertUserInfos(Value::parse(R"([{"U":"bob","N":"Bobby","D":""}])"));

    login();
    auto room = newRoom();
    const std::string g = room->groupId();
    // members() blocks until both answers come, so it runs in the background while the test plays
    // the server.
    auto first = inBackground([room] { return room->members(); });

    auto traffic = nextRequest();
    ASSERT_TRUE(traffic);
    EXPECT_EQ(traffic->attributeValue("type"), "get");
    EXPECT_EQ(traffic->attributeValue("to"), g);
    auto query = traffic->child("query", XmppChatRoom::kDiscoItemsNamespace);
    ASSERT_TRUE(query) << xml(traffic);
    EXPECT_EQ(query->attributeValue("node"), kTraffic);
    // carol appears only in the traffic, so her entry keeps just name, affiliation "none" and role
    // "participant".
    answer(traffic, "<query xmlns='http://jabber.org/protocol/disco#items' node='http://jabber.org/protocol/muc#traffic'>"
                    "<item jid='" + g + "/bob' name='bob'/><item jid='" + g + "/carol' name='carol'/></query>");

    auto registered = nextRequest();
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->attributeValue("type"), "get");
    ASSERT_TRUE(registered->child("query", XmppChatRoom::kMucRegisterNamespace)) << xml(registered);
    // bob's registered entry adds jid, real_jid and domain to his traffic entry, but his "owner"
    // affiliation is not taken under product type 1; ext, absent from the traffic, is keyed by the
    // stored name "Ext Person".
    answer(registered, "<query xmlns='http://jabber.org/protocol/muc#register'>"
                       "<m_user jid='bob@localhost' affiliation='owner'/><m_user jid='ext@partner.test'/></query>");

    ASSERT_TRUE(ready(first));
    // Product type 1: members of the user's own domain go by their user
    // name, others by the name the store keeps for them.
    EXPECT_EQ(first.get(), Value::parse(R"({")" + g + R"(/bob":{"name":"bob","affiliation":"none","role":"participant","jid":"bob@localhost","real_jid":"bob","domain":"localhost"},)"
                                        R"(")" + g + R"(/carol":{"name":"carol","affiliation":"none","role":"participant"},)"
                                        R"(")" + g + R"(/Ext Person":{"affiliation":"none","name":"Ext Person","jid":"ext@partner.test","real_jid":"ext","domain":"partner.test"}})"));

    // Known members: only the registered members are asked for again.
    auto second = inBackground([room] { return room->members(); });
    // With members known, only the muc#register request goes out; an error answer still leaves the
    // three members.
    auto again = nextRequest();
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->child("query", XmppChatRoom::kMucRegisterNamespace)) << xml(again);
    answer(again, "<error type='cancel'/>", "error");
    ASSERT_TRUE(ready(second));
    EXPECT_EQ(second.get().size(), 3u);

    // Product type 0: the registered affiliation is taken and the stored
    // name is used for the user's own domain.
    stack_->setProductType(0);
    // fetchExtraMembers asks for the registered members alone; knownMembers is read in the same
    // task once it returns.
    auto third = inBackground([room] { room->fetchExtraMembers(); return room->knownMembers(); });
    auto zero = nextRequest();
    answer(zero, "<query xmlns='http://jabber.org/protocol/muc#register'><m_user jid='bob@localhost' affiliation='admin'/></query>");
    ASSERT_TRUE(ready(third));
    auto members = third.get();
    // Under product type 0, bob of the user's own domain is keyed by the stored name "Bobby" and
    // takes the registered "admin".
    ASSERT_TRUE(members.contains(g + "/Bobby")) << members.dump();
    EXPECT_EQ(members[g + "/Bobby"]["affiliation"], "admin");
    // The store was opened through its shared instance and is closed before the test ends.
    store->closeDataBase();
}

// quit sends the muc#del_register set first, then an unavailable presence to the room under the
// user's nick, and returns only after the room answers.
TEST_F(XmppChatRoomSessionTest, QuitLeavesTheMembershipThenWaitsForTheRoom) {
    login();
    auto room = newRoom();
    joinAsMe(*room);
    ASSERT_TRUE(room->isJoined());

    auto quitting = inBackground([room] { return room->quit(); });
    auto leave = nextRequest();
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->attributeValue("type"), "set");
    EXPECT_TRUE(leave->child("query", XmppChatRoom::kMucDelRegisterNamespace)) << xml(leave);
    answer(leave, "");

    auto unavailable = next("presence");
    ASSERT_TRUE(unavailable);
    EXPECT_EQ(unavailable->attributeValue("to"), room->groupId() + "/me");
    EXPECT_EQ(unavailable->attributeValue("type"), "unavailable");
    // A 0.2-second look: quit is still waiting after both stanzas went out.
    EXPECT_FALSE(ready(quitting, 0.2));  // waits for the room's word

    // The room's own unavailable presence with 110 clears isJoined and reports myLeave, which lets
    // quit return true.
    room->filterRoomPresence(base::XmlElement::parse(
        "<presence type='unavailable' from='" + room->groupId() + "/me'><x xmlns='http://jabber.org/protocol/muc#user'>"
        "<item affiliation='owner' role='none'/><status code='110'/></x></presence>"));
    ASSERT_TRUE(ready(quitting));
    EXPECT_TRUE(quitting.get());
    EXPECT_FALSE(room->isJoined());
    EXPECT_TRUE(roomDelegate_->log.waitFor("myLeave:" + room->roomName()));
}

TEST_F(XmppChatRoomSessionTest, QuitEndsWhenTheRoomNeverConfirmsAndSendsOnlyTheIqWhenNotJoined) {
    login();
    auto room = newRoom();
    joinAsMe(*room);
    auto quitting = inBackground([room] { return room->quit(); });
    // Answers the del_register IQ with an empty result.
    answer(nextRequest(), "");
    ASSERT_TRUE(next("presence"));
    // No confirmation: the wait runs out on the session's clock.
    for (int i = 0; i < 100 && !ready(quitting, 0.05); ++i)
        clock_->advance(XmppChatRoom::kQuitConfirmTimeout / 4);
    ASSERT_TRUE(ready(quitting));
    // An unconfirmed quit still returns true and leaves the room not joined.
    EXPECT_TRUE(quitting.get());
    EXPECT_FALSE(room->isJoined());

    // A room never joined: quit returns after the IQ is answered, without a presence.
    auto notJoined = newRoom();
    auto quick = inBackground([notJoined] { return notJoined->quit(); });
    answer(nextRequest(), "");
    ASSERT_TRUE(ready(quick));
    EXPECT_TRUE(quick.get());
    // Nothing but the IQ went out: the next thing the server sees is our marker.
    stack_->innerStream()->sendElement(base::XmlElement::parse("<message id='marker'/>"));
    auto marker = peer_.nextElement();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->attributeValue("id"), "marker");
}

// queryInfo sends a disco#info get from the user's full JID and returns the feature vars;
// muc_passwordprotected among them sets isPasswordProtected and posts kPasswordProtectNotification
// with the group id.
TEST_F(XmppChatRoomSessionTest, RoomInformationTellsWhetherThePasswordIsNeeded) {
    login();
    auto room = newRoom();
    int posted = 0;
    auto& center = base::NotificationCenter::defaultCenter();
    auto token = center.addObserver(XmppChatRoom::kPasswordProtectNotification,
                                    [&posted, room](const base::Notification& n) { posted += n.object == room->groupId(); });
    auto info = inBackground([room] { return room->queryInfo(); });
    auto iq = nextRequest();
    ASSERT_TRUE(iq);
    EXPECT_TRUE(iq->child("query", XmppChatRoom::kDiscoInfoNamespace));
    EXPECT_EQ(iq->attributeValue("from"), stack_->innerStream()->myJID().full());
    answer(iq, "<query xmlns='http://jabber.org/protocol/disco#info'><identity category='conference' type='text'/>"
               "<feature var='muc_passwordprotected'/><feature var='muc_persistent'/><feature/></query>");
    ASSERT_TRUE(ready(info));
    // The feature without a var is listed as "NULL"; the identity is not a feature and is left
    // out.
    EXPECT_EQ(info.get(), (std::set<std::string>{"NULL", "muc_passwordprotected", "muc_persistent"}));
    EXPECT_TRUE(room->isPasswordProtected());
    // One notification, for the answer holding muc_passwordprotected.
    EXPECT_EQ(posted, 1);

    auto none = inBackground([room] { return room->queryInfo(); });
    answer(nextRequest(), "<query xmlns='http://jabber.org/protocol/disco#info'><feature var='muc_open'/></query>");
    ASSERT_TRUE(ready(none));
    EXPECT_EQ(none.get(), std::set<std::string>{"muc_open"});
    // A later answer without the feature clears the flag again.
    EXPECT_FALSE(room->isPasswordProtected());
    center.removeObserver(token);
}

TEST_F(XmppChatRoomSessionTest, StanzasThatActOnTheRoom) {
    login();
    auto room = newRoom();
    const std::string g = room->groupId();
    const std::string me = stack_->innerStream()->myJID().full();

    // Join, then the registration request.
    room->joinWithNickName("me");
    // joinWithNickName sends a presence to the room under "me" with priority 5 and an empty muc x,
    // then a muc#register set.
    auto join = next("presence");
    ASSERT_TRUE(join);
    EXPECT_EQ(join->attributeValue("to"), g + "/me");
    EXPECT_EQ(join->childText("priority"), "5");
    auto x = join->child("x", XmppChatRoom::kMucNamespace);
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->children().empty());
    auto registration = nextRequest();
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->attributeValue("type"), "set");
    EXPECT_TRUE(registration->child("query", XmppChatRoom::kMucRegisterNamespace));

    // With a password, the muc x carries it as a password child.
    room->joinWithNickNameWithPassword("me", "pw");
    auto withPassword = next("presence");
    ASSERT_TRUE(withPassword && withPassword->child("x", XmppChatRoom::kMucNamespace));
    EXPECT_EQ(withPassword->child("x", XmppChatRoom::kMucNamespace)->childText("password"), "pw");

    // Topic and invitation wait for their writes.
    EXPECT_TRUE(room->updateGroupTopic("News", "ignored"));
    auto topic = next("message");
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->attributeValue("type"), "groupchat");
    EXPECT_EQ(topic->childText("subject"), "News");

    // inviteUser sends a mediated invitation message from the user's full JID, then a muc#invite
    // IQ naming the invitee, and returns true once that IQ gets a result.
    auto invited = inBackground([room] { return room->inviteUser("bob@localhost"); });
    auto invitation = next("message");
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->attributeValue("type"), "normal");
    EXPECT_EQ(invitation->attributeValue("from"), me);
    auto invite = invitation->child("x", XmppChatRoom::kMucUserNamespace);
    ASSERT_TRUE(invite && invite->child("invite"));
    EXPECT_EQ(invite->child("invite")->attributeValue("to"), "bob@localhost");
    auto inviteIq = nextRequest();
    ASSERT_TRUE(inviteIq && inviteIq->child("query", XmppChatRoom::kMucInviteNamespace));
    EXPECT_EQ(inviteIq->child("query", XmppChatRoom::kMucInviteNamespace)->child("invite")->attributeValue("jid"),
              "bob@localhost");
    answer(inviteIq, "");
    ASSERT_TRUE(ready(invited));
    EXPECT_TRUE(invited.get());

    // Administration: the answer's type decides.
    struct Admin {
        const char* name;
        std::function<bool()> call;
        const char* ns;
        const char* item;  // the item (or destroy) as written
        const char* answerType;
        bool result;
    } admins[] = {
        {"remove a member", [room] { return room->removeMember("bob", "bob@localhost"); }, XmppChatRoom::kMucAdminNamespace,
         R"(<item nick="bob" real_jid="bob@localhost" role="none"><reason>Sorry,I don't like you!</reason></item>)", "result", true},
        {"remove a member, refused", [room] { return room->removeMember("bob", ""); }, XmppChatRoom::kMucAdminNamespace,
         R"(<item nick="bob" role="none"><reason>Sorry,I don't like you!</reason></item>)", "error", false},
        {"make an admin", [room] { return room->setAdmin("bob", "", true); }, XmppChatRoom::kMucAdminNamespace,
         R"(<item nick="bob" affiliation="admin"/>)", "result", true},
        {"make a member", [room] { return room->setAdmin("bob", "bob@localhost", false); }, XmppChatRoom::kMucAdminNamespace,
         R"(<item nick="bob" real_jid="bob@localhost" affiliation="member"/>)", "result", true},
        {"destroy", [room] { return room->destoryChatRoomWithReason("done"); }, XmppChatRoom::kMucOwnerNamespace,
         nullptr, "result", true},
    };
    for (const auto& a : admins) {
        SCOPED_TRACE(a.name);
        // The call blocks on the answer, so it runs in the background while the test reads and
        // answers the IQ.
        auto call = inBackground(a.call);
        auto iq = nextRequest();
        ASSERT_TRUE(iq);
        EXPECT_EQ(iq->attributeValue("type"), "set");
        EXPECT_EQ(iq->attributeValue("to"), g);
        EXPECT_EQ(iq->attributeValue("from"), me);
        auto query = iq->child("query", a.ns);
        ASSERT_TRUE(query && query->children().size() == 1) << xml(iq);
        if (a.item) {
            // The item is copied and its namespace and its children's cleared, so toString gives
            // the plain text written in a.item.
            auto item = query->children()[0]->copy();
            item->setXmlns("");
            for (const auto& c : item->children()) c->setXmlns("");
            EXPECT_EQ(item->toString(), a.item);
        } else {
            // The destroy carries the room's group id as jid and the reason text.
            auto destroy = query->child("destroy");
            ASSERT_TRUE(destroy);
            EXPECT_EQ(destroy->attributeValue("jid"), g);
            EXPECT_EQ(destroy->childText("reason"), "done");
        }
        // The answer type alone decides the outcome, e.g. the removal with an empty real_jid
        // returns false because it is answered with an error.
        answer(iq, "", a.answerType);
        ASSERT_TRUE(ready(call));
        EXPECT_EQ(call.get(), a.result);
    }
}

}  // namespace
