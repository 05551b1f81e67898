// Creating a group through the manager against a scripted server that plays
// the service's room extras prosody does not speak: the registration form
// with the field "nick", own presences with "real_jid" and "domain". The
// room is registered, joined and configured field by field, the member
// invited, the card set on the stand-in, the group stored and its
// conversation row written.
#include "ImManagerFixture.h"

#include "im/manager/ImNotifications.h"

#include "service/ServicePaths.h"
#include "service/StandInGroupCards.h"
#include "support/ScriptedXmppPeer.h"

#include "xmpp/rooms/ChatRoomManager.h"
#include "xmpp/rooms/XmppChatRoom.h"
#include "xmpp/engine/XmppStack.h"

#include <atomic>
#include <future>
#include <thread>

namespace group_create_scripted_test {

using base::Value;
using base::XmlElementPtr;
namespace N = ImNotifications;

// Runs a scripted XMPP server on a background task for each test. serve() records every element it
// receives in seen_, guarded by mutex_, and replies through answer(). stop_ ends that loop, and
// TearDown waits for it to finish.
class ImGroupCreateScripted : public ImManagerFixture {
protected:
    // The store is opened as alice before the connection settings are made. A fresh
    // ChatRoomManager is installed so that rooms created during the test have a registry.
    void SetUp() override {
        ImManagerFixture::SetUp();
        // Installed under kApiRoot on service_, so card requests from the manager get answers and
        // cards_->card() can read back what was set.
        cards_ = std::make_unique<StandInGroupCards>(service_, ServicePaths::kApiRoot);
        cards_->install();
        openStoreAs("alice", "secret");
        // The room registry is set on the XMPP stack itself, not on the manager.
        facade_->xmppStack()->setRoomRegistry(std::make_shared<ChatRoomManager>());
        facade_->setHostName("127.0.0.1");
        // The peer's port is only known once peer_ exists, so the facade is pointed at it here
        // rather than at a fixed port.
        facade_->setPort(peer_.port());
        facade_->setDomain("localhost");
        // Lets the client go ahead with the PLAIN mechanism, the only one the peer offers.
        facade_->setAllowUnencryptedLogin(true);
    }
    // stop_ is set first so the server loop ends within one 0.2 s poll. The task is then awaited
    // before disconnecting. valid() is false when serve() was never called, which skips the wait.
    void TearDown() override {
        stop_ = true;
        if (server_.valid()) server_.wait();
        facade_->disconnect();
        ImManagerFixture::TearDown();
    }

    // The server's side: PLAIN login, then every request answered until
    // stop_ (results, the owner form, my own room presence), each element
    // kept.
    void serve() {
        // Any failed step (accept, stream, auth, bind) returns early and ends the task. The test
        // then fails on its authentication wait instead of hanging.
        server_ = std::async(std::launch::async, [this] {
            if (!peer_.accept() || !peer_.openStream(ScriptedXmppPeer::mechanisms({"PLAIN"}))) return;
            if (!peer_.expectElement("auth")) return;
            peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
            if (!peer_.completeBinding("alice@localhost/zarvo")) return;
            // nextElement waits at most 0.2 s and returns null on timeout, so stop_ is checked
            // regularly even when the client is silent.
            while (!stop_) {
                XmlElementPtr element = peer_.nextElement(0.2);
                if (!element) continue;
                {
                    // The lock is needed because the test thread reads seen_ through seen() while
                    // this task appends to it.
                    std::lock_guard<std::mutex> lock(mutex_);
                    seen_.push_back(element);
                }
                // The element is recorded before it is answered, so a reply the client reacts to
                // never precedes its request in seen_.
                answer(element);
            }
        });
    }
    // Every iq gets an empty result with the same id. Only an owner-namespace get also carries the
    // room config form, whose values (public 1, persistent 0, max 30, empty room name) differ from
    // the defaults the test expects to see submitted. An untyped presence to a conference occupant
    // gets back the service-style own presence. Anything else is left unanswered.
    void answer(const XmlElementPtr& e) {
        const std::string to = e->attributeValue("to");
        if (e->name() == "iq") {
            std::string inner;
            // An owner-namespace get is the request for the room configuration form.
            if (e->attributeValue("type") == "get" && e->child("query", XmppChatRoom::kMucOwnerNamespace)) {
                inner = "<query xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='form'>"
                        "<field var='FORM_TYPE' type='hidden'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
                        "<field var='muc#roomconfig_publicroom' type='boolean'><value>1</value></field>"
                        "<field var='muc#roomconfig_persistentroom' type='boolean'><value>0</value></field>"
                        "<field var='muc#roomconfig_maxusers' type='list-single'><value>30</value></field>"
                        "<field var='muc#roomconfig_roomname' type='text-single'><value/></field>"
                        "</x></query>";
            }
            // The from attribute mirrors the request's to, and is omitted when the request had
            // none. This reply also acknowledges registrations, config submissions and other sets.
            peer_.send("<iq type='result' id='" + e->attributeValue("id") + "'" + (to.empty() ? "" : " from='" + to + "'") +
                       ">" + inner + "</iq>");
        } else if (e->name() == "presence" && to.find("@conference.localhost/") != std::string::npos &&
                   e->attributeValue("type").empty()) {
            // Status 110 marks the presence as my own and 201 marks a newly created room. real_jid
            // holds only the user part, with the domain in its own attribute, as the service sends
            // it.
            peer_.send("<presence from='" + to + "' to='alice@localhost/zarvo'>"
                       "<x xmlns='http://jabber.org/protocol/muc#user'><item affiliation='owner' role='moderator' "
                       "real_jid='alice' domain='localhost'/><status code='110'/><status code='201'/></x></presence>");
        }
    }
    // Returns a copy taken under the lock, so callers iterate without holding mutex_.
    std::vector<XmlElementPtr> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    // Filters a snapshot, so elements arriving meanwhile are not seen by this call.
    std::vector<XmlElementPtr> seenWith(const std::function<bool(const XmlElementPtr&)>& match) {
        std::vector<XmlElementPtr> out;
        for (const auto& e : seen())
            if (match(e)) out.push_back(e);
        return out;
    }

    ScriptedXmppPeer peer_;
    std::unique_ptr<StandInGroupCards> cards_;
    std::future<void> server_;
    // Atomic because it is written by the test thread and read by the server task.
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<XmlElementPtr> seen_;
};

TEST_F(ImGroupCreateScripted, ANewGroupIsRegisteredJoinedConfiguredAndCarded) {
    serve();
    // The login name and password match the store opened in SetUp.
    facade_->loginwithName("alice", "secret");
    ASSERT_TRUE(waitUntil([&] { return facade_->xmppStack()->innerStream()->isAuthenticated(); }, 20));
    // Created after login, so it only counts group list updates raised by the create call.
    NotificationLog log({N::kGroupListUpdate});

    // Atomic because the test thread polls it through waitUntil while the completion may run
    // elsewhere.
    std::atomic<int> completions{0};
    bool succeeded = false;
    std::shared_ptr<XmppChatRoom> created;
    // Arguments: the room name, the owner, the invitees, the config values to submit, then the
    // description and name that go on the card.
    manager_->createGroupByGroupName("planning", "alice", {"bob@localhost"}, KX_IMManager::defaultGroupSetting(),
                                     "Quarterly plans", "Planning",
                                     [&](bool ok, std::shared_ptr<XmppChatRoom> room) {
                                         succeeded = ok;
                                         created = std::move(room);
                                         ++completions;
                                     });
    // The room name joined with the conference host of the domain set in SetUp.
    const std::string groupId = "planning@conference.localhost";
    // The room exists for the screens at once.
    EXPECT_EQ(log.count(N::kGroupListUpdate), 1u);
    // Both the list update and this lookup are checked before waiting, so the room is registered
    // synchronously, before any server exchange completes.
    ASSERT_TRUE(manager_->chatroomWithGroupId(groupId));
    ASSERT_TRUE(waitUntil([&] { return completions.load() == 1; }, 20));
    // Lets trailing work after the completion, such as the card and row writes, run before the
    // checks.
    settle();
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(created, manager_->chatroomWithGroupId(groupId));

    // Registered by the form with the field "nick".
    auto registrations = seenWith([](const XmlElementPtr& e) {
        auto query = e->child("query", "jabber:iq:register");
        return e->name() == "iq" && query && query->child("x", "jabber:x:data");
    });
    ASSERT_FALSE(registrations.empty());
    // Only the first field of the first registration form is checked, so extra fields would not
    // fail the test.
    auto field = registrations[0]->child("query", "jabber:iq:register")->child("x", "jabber:x:data")->child("field");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->attributeValue("var"), "nick");
    EXPECT_EQ(field->childText("value"), "planning");

    // Each setting the form offers, one submission each; none other.
    std::map<std::string, std::string> submitted;
    // Collects the fields of every owner set with a data form into one map. The room name field
    // the form offered is absent, and the values are the defaults rather than the form's.
    for (const auto& iq : seenWith([](const XmlElementPtr& e) {
             auto q = e->child("query", XmppChatRoom::kMucOwnerNamespace);
             return e->attributeValue("type") == "set" && q && q->child("x", "jabber:x:data");
         })) {
        for (const auto& f : iq->child("query", XmppChatRoom::kMucOwnerNamespace)->child("x", "jabber:x:data")->children()) {
            if (f->attributeValue("var") != "FORM_TYPE") submitted[f->attributeValue("var")] = f->childText("value");
        }
    }
    EXPECT_EQ(submitted, (std::map<std::string, std::string>{{"muc#roomconfig_publicroom", "0"},
                                                              {"muc#roomconfig_persistentroom", "1"},
                                                              {"muc#roomconfig_maxusers", "200"}}));
    // Bob invited through the room.
    auto invitations = seenWith([&](const XmlElementPtr& e) {
        auto x = e->child("x", XmppChatRoom::kMucUserNamespace);
        return e->name() == "message" && e->attributeValue("to") == groupId && x && x->child("invite");
    });
    // Exactly one invitation, addressed to the room jid, with bob as the invite's target.
    ASSERT_EQ(invitations.size(), 1u);
    EXPECT_EQ(invitations[0]->child("x", XmppChatRoom::kMucUserNamespace)->child("invite")->attributeValue("to"),
              "bob@localhost");

    // The card, the stored group and its conversation row.
    EXPECT_EQ(Value::parse(service_.requests(ServicePaths::kSetMucVcard)[0].body),
              Value::array({{{"muc_name", groupId}, {"nick", "Planning"}, {"desc", "Quarterly plans"}}}));
    // SN on cards_ shows the name reached the card endpoint, not only the local store.
    EXPECT_EQ(cards_->card(groupId)["SN"], "Planning");
    EXPECT_EQ(db().getGroupCardByGroupId(groupId)["Name"], "Planning");
    EXPECT_EQ(db().getGroupCardByGroupId(groupId)["Introduce"], "Quarterly plans");
    // The conversation row may be written after the completion, so it is waited for. ChatType 2 is
    // the group row type these tests check.
    ASSERT_TRUE(waitUntil([&] { return sessionRow(groupId).is_object(); }));
    EXPECT_EQ(sessionRow(groupId)["ChatType"], 2);

    // Made again while joined: the members are invited at once, nothing else.
    const size_t cardsBefore = service_.requestCount(ServicePaths::kSetMucVcard);
    // The callback adds 1 on success and 100 on failure. A total of 2 read immediately after the
    // call proves one synchronous success, with no register, join or config round trip.
    manager_->createGroupByGroupName("planning", "alice", {"carol@localhost"}, KX_IMManager::defaultGroupSetting(),
                                     "", "", [&](bool ok, std::shared_ptr<XmppChatRoom>) { completions += ok ? 1 : 100; });
    EXPECT_EQ(completions.load(), 2);
    EXPECT_EQ(service_.requestCount(ServicePaths::kSetMucVcard), cardsBefore);
}

}  // namespace group_create_scripted_test
