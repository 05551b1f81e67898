// Incoming stanzas through the dispatcher and the event reporter: each stanza
// in, exactly the events and payloads out, delivered on the main queue.
#include "xmpp/facade/XmppEventReporter.h"
#include "xmpp/facade/XmppEventType.h"
#include "xmpp/facade/XmppIncomingDispatcher.h"
#include "xmpp/facade/XmppUserPresence.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The virtual clock's time. Every stanza without a delay gets this stamp, and ids missing from a
// stanza fall back to a text form of it.
constexpr double kNow = 1700000000.0;

struct Delivered {
    int32_t event;
    base::Value payload;
};

// Registers one handler for every event number and records what reaches it.
class EventTable : public ::testing::Test {
protected:
    void SetUp() override {
        base::MainQueue::shared()->drain();
        registry_ = std::make_shared<XmppEventRegistry>();
        // The reporter raises events through this registry, so the handlers added below receive
        // them.
        reporter_ = std::make_shared<XmppEventReporter>(registry_);
        auto target = std::make_shared<int>(0);
        // Event 10 is registered too, so a stanza that raised it would show up in a row's output.
        std::vector<int32_t> events = {10};
        for (int32_t e = 200; e <= 240; ++e) events.push_back(e);
        for (int32_t e : events) {
            registry_->addTarget(target,
                                 {"record:", [this, e](const XmppEventPayload& p) {
                                      delivered_.push_back({e, p.value});
                                  }},
                                 e);
        }
        // Fixed at kNow so the stamps in the expected payloads can be exact.
        clock_ = std::make_shared<base::VirtualClock>(kNow);
        presence_ = std::make_unique<XmppUserPresence>();
        context_.delegate = reporter_.get();
        // Senders are compared with this JID and domain, which tells the own account, the service
        // and peers apart in the rows.
        context_.myJID = XMPPJID("alice", "im.test", "res");
        context_.domain = "im.test";
        context_.clock = clock_;
        context_.presenceTable = presence_.get();
        // Stanzas the dispatcher answers on its own, such as a subscribed reply, end up here
        // instead of on a wire.
        context_.send = [this](const base::XmlElementPtr& e) { sent_.push_back(e->toString()); };
        // Any delay child in urn:xmpp:delay gives the same fixed time, whatever its stamp text. A
        // row with stamp="x" still gets it.
        context_.delayedDeliveryDate = [](const base::XmlElement& e) -> std::optional<double> {
            if (e.child("delay", "urn:xmpp:delay")) return 1425197350.0;
            return std::nullopt;
        };
    }
    void TearDown() override { base::MainQueue::shared()->drain(); }

    // Parses one stanza and hands it to the presence or the message entry by its element name. It
    // then drains the main queue and returns just what this stanza raised. A stanza that fails to
    // parse fails the test and returns nothing.
    std::vector<Delivered> feed(const std::string& xml) {
        // Cleared first, so the result holds only this stanza's deliveries.
        delivered_.clear();
        auto stanza = base::XmlElement::parse(xml);
        EXPECT_TRUE(stanza) << xml;
        if (!stanza) return {};
        if (stanza->name() == "presence") {
            XmppIncomingDispatcher::didReceivePresence(stanza, context_);
        } else {
            XmppIncomingDispatcher::didReceiveMessage(stanza, context_);
        }
        // Nothing reaches a handler before the main queue runs.
        EXPECT_TRUE(delivered_.empty());
        // Only now do the reporter's queued deliveries reach the handlers.
        base::MainQueue::shared()->drain();
        return delivered_;
    }

    std::shared_ptr<XmppEventRegistry> registry_;
    std::shared_ptr<XmppEventReporter> reporter_;
    std::shared_ptr<base::VirtualClock> clock_;
    std::unique_ptr<XmppUserPresence> presence_;
    XmppIncomingDispatcher::Context context_;
    std::vector<Delivered> delivered_;
    // Outgoing stanzas as text, checked by the subscribe test.
    std::vector<std::string> sent_;
};

// One table entry: the stanza, the single event it must raise, and the payload JSON, which is
// compared as a parsed Value.
struct Row {
    const char* name;
    const char* stanza;
    int32_t event;          // 0: nothing is raised
    const char* payload;    // JSON, keys in order
};

// Rules the rows show: chat events give the sender's user part as fromId with the domain apart,
// while typing, revoke and read marks give the bare JID. A carbon copy has direction 2, voice adds
// msgtype msgVoice, and only chat text carries autoReply. A group text or chat file without body
// text raises nothing, while image and voice still do. Headlines and the service's presences are
// taken only with no sender or the own domain, or for the key also the own account. A peer's read
// mark is taken only with read_type 1.
const Row kRows[] = {
    // --- one-to-one
    {"chat text", R"(<message type="chat" from="bob@im.test/r2"><body msgType="1" platformType="2" id="m1">hi</body></message>)",
     212, R"({"fromId":"bob","domain":"im.test","msg":"hi","stamp":1700000000.0,"direction":1,"msgId":"m1","payformType":2,"msgType":1,"extendInfo":"","autoReply":"false","chatId":""})"},
    {"chat text, any case of type, auto reply and chat id", R"(<message type="Chat" from="bob@im.test/r2" auto_reply="true" chatid="c7"><body msgType="1" id="m1" extendInfo="{}">hi</body></message>)",
     212, R"({"fromId":"bob","domain":"im.test","msg":"hi","stamp":1700000000.0,"direction":1,"msgId":"m1","payformType":0,"msgType":1,"extendInfo":"{}","autoReply":"true","chatId":"c7"})"},
    {"chat voice, carbon copy", R"(<message type="chat" from="bob@im.test/r2" carbon_message="TRUE"><body msgType="2" id="m2">{}</body></message>)",
     212, R"({"fromId":"bob","domain":"im.test","msg":"{}","stamp":1700000000.0,"direction":2,"msgId":"m2","msgtype":"msgVoice","payformType":0,"msgType":2,"extendInfo":"","chatId":""})"},
    {"chat image without text", R"(<message type="chat" from="bob@im.test"><body msgType="3" id="m3"/></message>)",
     214, R"({"fromId":"bob","domain":"im.test","msg":"","stamp":1700000000.0,"direction":1,"msgId":"m3","payformType":0,"msgType":3,"extendInfo":"","chatId":""})"},
    {"chat file without text", R"(<message type="chat" from="bob@im.test"><body msgType="5" id="m4"/></message>)", 0, nullptr},
    {"chat file", R"(<message type="chat" from="bob@im.test"><body msgType="5" id="m4">{"f":1}</body></message>)",
     216, R"({"fromId":"bob","domain":"im.test","msg":"{\"f\":1}","stamp":1700000000.0,"direction":1,"msgId":"m4","payformType":0,"msgType":5,"extendInfo":"","chatId":""})"},
    {"chat shake", R"(<message type="chat" from="bob@im.test"><body msgType="10" id="m5">shake</body></message>)",
     218, R"({"fromId":"bob","domain":"im.test","msg":"shake","stamp":1700000000.0,"direction":1,"msgId":"m5","payformType":0,"msgType":10,"extendInfo":"","chatId":""})"},
    {"chat without body id takes the stamp's text, delayed stamp", R"(<message type="chat" from="bob@im.test"><body msgType="1">x</body><delay xmlns="urn:xmpp:delay" stamp="2015-03-01T08:09:10Z"/></message>)",
     212, R"({"fromId":"bob","domain":"im.test","msg":"x","stamp":1425197350.0,"direction":1,"msgId":"2015-03-01 08:09:10 +0000","payformType":0,"msgType":1,"extendInfo":"","autoReply":"false","chatId":""})"},
    {"chat from a JID without user part", R"(<message type="chat" from="im.test"><body msgType="1" id="m">x</body></message>)", 0, nullptr},
    {"chat without sender", R"(<message type="chat"><body msgType="1" id="m">x</body></message>)", 0, nullptr},

    // --- groups
    {"group text with nothing else", R"(<message type="groupchat" from="r1@conference.im.test/bob"><body msgType="1" id="g1">hey</body></message>)",
     213, R"({"fromId":"r1","domain":"conference.im.test","nickName":"bob","msg":"hey","stamp":1700000000.0,"msgId":"g1","payformType":0,"msgType":1})"},
    {"group reply", R"(<message type="groupchat" from="r1@conference.im.test/bob" chatid="c"><body msgType="9" id="g2" extendInfo="{}" replyMsgId="g1" replyUser="carol">re</body></message>)",
     213, R"({"fromId":"r1","domain":"conference.im.test","nickName":"bob","msg":"re","stamp":1700000000.0,"msgId":"g2","payformType":0,"msgType":9,"extendInfo":"{}","replyMsgId":"g1","replyUser":"carol","chatId":"c"})"},
    {"group text without body text", R"(<message type="groupchat" from="r1@conference.im.test/bob"><body msgType="1" id="g1"/></message>)", 0, nullptr},
    {"group voice without extras", R"(<message type="groupchat" from="r1@conference.im.test/bob"><body msgType="2" id="g3"/></message>)",
     213, R"({"fromId":"r1","domain":"conference.im.test","nickName":"bob","msg":"","stamp":1700000000.0,"msgId":"g3","msgtype":"msgVoice","payformType":0,"msgType":2,"extendInfo":"","chatId":""})"},
    {"group image", R"(<message type="groupchat" from="r1@conference.im.test/bob"><body msgType="3" id="g4">u</body></message>)",
     215, R"({"fromId":"r1","domain":"conference.im.test","nickName":"bob","msg":"u","stamp":1700000000.0,"msgId":"g4","payformType":0,"msgType":3,"extendInfo":"","chatId":""})"},
    {"group file", R"(<message type="groupchat" from="r1@conference.im.test/bob"><body msgType="5" id="g5">f</body></message>)",
     217, R"({"fromId":"r1","domain":"conference.im.test","nickName":"bob","msg":"f","stamp":1700000000.0,"msgId":"g5","payformType":0,"msgType":5,"extendInfo":"","chatId":""})"},
    {"group shake", R"(<message type="groupchat" from="r1@conference.im.test/bob"><body msgType="10" id="g6">s</body></message>)",
     219, R"({"fromId":"r1","domain":"conference.im.test","nickName":"bob","msg":"s","stamp":1700000000.0,"msgId":"g6","payformType":0,"msgType":10,"extendInfo":"","chatId":""})"},
    {"normal message with a conference child goes to the rooms", R"(<message type="normal" from="r1@conference.im.test/bob"><x xmlns="jabber:x:conference"/><body msgType="1" id="g7">inv</body></message>)",
     213, R"({"fromId":"r1","domain":"conference.im.test","nickName":"bob","msg":"inv","stamp":1700000000.0,"msgId":"g7","payformType":0,"msgType":1})"},
    {"error with a conference child", R"(<message type="error" from="r1@conference.im.test/bob"><x xmlns="jabber:x:conference"/><body msgType="1" id="g8">x</body></message>)", 0, nullptr},

    // --- the rest of the dialect
    {"live location", R"(<message type="sharelocation" from="bob@im.test/r"><body msgType="2" maType="1" shareId="s1">{"lat":1}</body></message>)",
     211, R"({"fromId":"bob","domain":"im.test","msg":"{\"lat\":1}","stamp":1700000000.0,"shareId":"s1","payformType":0,"msgType":2,"extendInfo":""})"},
    {"a peer's read mark travels with its sender", R"(<message type="readmark" read_type="1" from="bob@im.test/r"><body id="x" extendInfo="alice@im.test">[{"id":"m1"}]</body></message>)",
     210, R"({"readType":"1","jid":"alice@im.test","infoStr":"[{\"id\":\"m1\"}]","fromId":"bob@im.test"})"},
    {"my other device's read mark", R"(<message type="readmark" read_type="0" from="Alice@im.test/phone"><body id="x">{"T":5}</body></message>)",
     210, R"({"readType":"0","jid":"","infoStr":"{\"T\":5}","fromId":"Alice@im.test"})"},
    {"an all-read mark from a peer is refused", R"(<message type="readmark" read_type="0" from="bob@im.test/r"><body id="x">{"T":5}</body></message>)", 0, nullptr},
    {"a room read mark from a peer is refused", R"(<message type="readmark" read_type="2" from="bob@im.test/r"><body id="x" extendInfo="r1@conference.im.test">[]</body></message>)", 0, nullptr},
    {"a sync read mark without sender is refused", R"(<message type="readmark" read_type="3"><body id="x">[]</body></message>)", 0, nullptr},
    {"headline from the service", R"(<message type="headline" from="im.test"><body id="h1">notice</body></message>)",
     205, R"({"msg":"notice","stamp":1700000000.0,"msgId":"h1"})"},
    {"headline without sender, delayed", R"(<message type="headline"><body>notice</body><delay xmlns="urn:xmpp:delay" stamp="x"/></message>)",
     205, R"({"msg":"notice","stamp":1425197350.0,"msgId":"2015-03-01 08:09:10 +0000"})"},
    {"headline from a peer is refused", R"(<message type="headline" from="mallory@im.test/r"><body id="h1">pay here</body></message>)", 0, nullptr},
    {"headline from another domain is refused", R"(<message type="headline" from="evil.test"><body id="h1">x</body></message>)", 0, nullptr},
    {"typing", R"(<message type="typing" from="bob@im.test/r2"/>)", 206, R"({"fromId":"bob@im.test"})"},
    {"typing from my own resource", R"(<message type="typing" from="alice@im.test/res"/>)", 0, nullptr},
    {"note", R"(<message type="note" from="agent@im.test/r"><body>{"n":1}</body></message>)",
     208, R"({"fromId":"agent@im.test","infoStr":"{\"n\":1}","stamp":1700000000.0})"},
    {"end", R"(<message type="end" from="agent@im.test/r"/>)", 209, R"({"fromId":"agent@im.test","stamp":1700000000.0})"},
    {"revoke", R"(<message type="revoke" from="bob@im.test/r"><body msgType="5" id="m1">{"messageId":"m1"}</body></message>)",
     207, R"({"fromId":"bob@im.test","messageId":"m1","message":"{\"messageId\":\"m1\"}"})"},
    {"revoke without text", R"(<message type="revoke" from="bob@im.test/r"><body id="m1"/></message>)", 0, nullptr},
    {"revoke relayed by a room carries the nick",
     R"(<message type="revoke" from="team@conference.im.test/bob"><body id="g1">x</body></message>)", 207,
     R"({"fromId":"team@conference.im.test","messageId":"g1","message":"x","nickName":"bob"})"},
    {"revoke from the room address alone has no nick",
     R"(<message type="revoke" from="team@conference.im.test"><body id="g1">x</body></message>)", 207,
     R"({"fromId":"team@conference.im.test","messageId":"g1","message":"x"})"},
    {"public account", R"(<message type="subscription" from="pn@public.im.test/x"><body platformType="1" msgType="4" id="p1" extendInfo="{}">card</body></message>)",
     204, R"({"PlatformType":1,"MsgType":4,"extendInfo":"{}","MsgId":"p1","Message":"card","PublicNumberId":"pn@public.im.test","MsgDate":1700000000.0})"},
    {"public account without body", R"(<message type="subscription" from="pn@public.im.test"/>)",
     204, R"({"PlatformType":0,"MsgType":0,"MsgId":"2023-11-14 22:13:20 +0000","PublicNumberId":"pn@public.im.test","MsgDate":1700000000.0})"},
    {"hand-over acceptance", R"(<message type="Transfer" from="agent@im.test/r"><body msgType="1003" id="t1"/></message>)",
     240, R"({"MsgId":"t1","From":"agent@im.test"})"},
    {"hand-over", R"(<message type="Transfer" chatid="outer" from="agent@im.test/r"><body msgType="1001" chatid="inner" id="t2">{"TransId":"c"}</body></message>)",
     239, R"({"MsgType":1001,"ChatId":"inner","MsgId":"t2","Json":"{\"TransId\":\"c\"}","From":"agent@im.test"})"},
    {"hand-over without chat id or id", R"(<message type="transfer" from="agent@im.test/r"><body msgType="1002">{}</body></message>)",
     239, R"({"MsgType":1002,"Json":"{}","From":"agent@im.test"})"},
    {"unknown type", R"(<message type="normal" from="bob@im.test"><body>x</body></message>)", 0, nullptr},
    {"no type", R"(<message from="bob@im.test"><body>x</body></message>)", 0, nullptr},

    // --- the service's presences
    {"remote key from the service", R"(<presence xmlns="config:xmpp:time_key" from="im.test" key_value="K1" time_value="1700000123"/>)",
     235, R"({"RemoteKey":"K1","SystemTime":1700000123})"},
    {"remote key without sender", R"(<presence xmlns="config:xmpp:time_key" key_value="K1" time_value="12"/>)",
     235, R"({"RemoteKey":"K1","SystemTime":12})"},
    {"remote key from my own account", R"(<presence xmlns="config:xmpp:time_key" from="alice@im.test/x" time_value="7"/>)",
     235, R"({"RemoteKey":"","SystemTime":7})"},
    {"remote key from a peer is refused", R"(<presence xmlns="config:xmpp:time_key" from="mallory@im.test/r" key_value="EVIL" time_value="1"/>)", 0, nullptr},
    {"remote key from another server is refused", R"(<presence xmlns="config:xmpp:time_key" from="evil.test" key_value="EVIL" time_value="1"/>)", 0, nullptr},
    {"other config namespace", R"(<presence xmlns="config:xmpp:other" from="im.test" key_value="K"/>)", 0, nullptr},
    {"room list from the service", R"(<presence xmlns="http://jabber.org/protocol/muc#user_mucs" from="im.test" muc_domains="r1@conference.im.test,r2@conference.im.test"/>)",
     236, R"({"MucListStr":"r1@conference.im.test,r2@conference.im.test"})"},
    {"empty room list from a peer is refused", R"(<presence xmlns="http://jabber.org/protocol/muc#user_mucs" from="mallory@im.test/r" muc_domains=""/>)", 0, nullptr},
    {"friend request to confirm", R"(<presence xmlns="jabber:x:verify_friend" type="verify_friend" method="manual_authentication_confirm" from="bob@im.test/r" body="it's me"/>)",
     238, R"({"from":"bob@im.test","body":"it's me"})"},
    {"friend request outcome", R"(<presence xmlns="jabber:x:verify_friend" from="bob@im.test/r" to="alice@im.test/res" direction="1" result="allow"/>)",
     237, R"({"from":"bob@im.test","to":"alice@im.test","direction":1,"result":"allow","reason":""})"},
    {"contact's show", R"(<presence from="bob@im.test/r"><show>away</show><status>out</status></presence>)", 222, R"("bob@im.test")"},
    {"my own show", R"(<presence from="alice@im.test/phone"><show>away</show></presence>)", 0, nullptr},
    {"presence without show", R"(<presence from="bob@im.test/r"/>)", 0, nullptr},
};

TEST_F(EventTable, EachStanzaRaisesExactlyItsEvent) {
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.name);
        // Cleared per row, so a show row does not depend on a show recorded by an earlier row.
        presence_->clear();
        auto out = feed(row.stanza);
        if (row.event == 0) {
            // On failure, prints the first payload that should not have been raised.
            EXPECT_TRUE(out.empty()) << (out.empty() ? "" : out.front().payload.dump());
            continue;
        }
        // Any event other than 0 must arrive exactly once, with exactly the row's payload.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].event, row.event);
        EXPECT_EQ(out[0].payload, base::Value::parse(row.payload)) << out[0].payload.dump();
    }
}

// Only a change of show is reported. The same show from another of bob's resources stays silent,
// and a new show is reported again.
TEST_F(EventTable, AShowChangeIsReportedOnceAndRecorded) {
    EXPECT_EQ(feed(R"(<presence from="bob@im.test/r"><show>away</show><status>out</status></presence>)").size(), 1u);
    EXPECT_TRUE(feed(R"(<presence from="bob@im.test/other"><show>away</show></presence>)").empty());
    EXPECT_EQ(feed(R"(<presence from="bob@im.test/r"><show>dnd</show></presence>)").size(), 1u);
    // The table keeps the show of the last presence received.
    auto status = presence_->userPresenceStatus("bob@im.test");
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, base::Value::parse(R"({"show":"dnd"})"));
    EXPECT_EQ(presence_->userPresence("bob@im.test").value_or(""), "available");
    // An unavailable presence changes the recorded availability, which is all that is checked
    // here.
    feed(R"(<presence from="bob@im.test/r" type="unavailable"/>)");
    EXPECT_EQ(presence_->userPresence("bob@im.test").value_or(""), "unavailable");
}

// With no delegate, the subscribe is still answered, addressed to the sender's bare JID without
// the resource.
TEST_F(EventTable, ASubscribeIsAcceptedEvenWithoutDelegate) {
    context_.delegate = nullptr;
    // The delivered events are not checked here; only the outgoing stanza is.
    feed(R"(<presence type="subscribe" from="bob@im.test/r"/>)");
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0], R"(<presence type="subscribed" to="bob@im.test"/>)");
}

TEST_F(EventTable, ARoomPresenceStopsAtTheRoomRegistry) {
    int offered = 0;
    // The filter returns true on every call, which takes the presence, and it counts how often it
    // was offered one.
    context_.filterUserPresence = [&](const base::XmlElementPtr&) { return ++offered > 0; };
    EXPECT_TRUE(feed(R"(<presence from="r1@conference.im.test/bob"><show>away</show></presence>)").empty());
    // Taken by the filter, the room presence raised no event and was offered once.
    EXPECT_EQ(offered, 1);
    // The service's presences never reach the room registry.
    feed(R"(<presence xmlns="config:xmpp:other" from="im.test"/>)");
    EXPECT_EQ(offered, 1);
}

TEST_F(EventTable, TheRoomRegistryDecidesOnGroupMessages) {
    // Returning false drops the message. The stanza from r1/me raises nothing, while bob's gets
    // through.
    context_.filterUserMessage = [](const base::XmlElementPtr& m) {
        return m->attributeValue("from") != "r1@conference.im.test/me";
    };
    EXPECT_TRUE(feed(R"(<message type="groupchat" from="r1@conference.im.test/me"><body msgType="1">x</body></message>)").empty());
    EXPECT_EQ(feed(R"(<message type="groupchat" from="r1@conference.im.test/bob"><body msgType="1">x</body></message>)").size(), 1u);
}

// The service's receipt of a sent message becomes "kXmppStreamDidSendMessage"
// on the main queue; a receipt from anyone else is dropped.
TEST_F(EventTable, ReceiptsComeOnlyFromTheService) {
    // Receipts come as notifications only, so feed must return no events in every case.
    std::vector<base::Value> receipts;
    auto& center = base::NotificationCenter::defaultCenter();
    auto token = center.addObserver("kXmppStreamDidSendMessage",
                                    [&](const base::Notification& n) { receipts.push_back(n.object); });
    // Accepted senders are none at all, the service domain with the type in any case, and the own
    // account, whose missing body gives an empty messageId. A peer's receipt gives no
    // notification.
    struct Case {
        const char* stanza;
        const char* object;  // nullptr: no notification
    } cases[] = {
        {R"(<message type="mstat"><body id="m1"/></message>)", R"({"messageId":"m1"})"},
        {R"(<message type="MSTAT" from="im.test"><body id="m2"/></message>)", R"({"messageId":"m2"})"},
        {R"(<message type="mstat" from="alice@im.test/other"/>)", R"({"messageId":""})"},
        {R"(<message type="mstat" from="bob@im.test/r"><body id="m3"/></message>)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stanza);
        // Cleared per case, so each check sees only this stanza's notification.
        receipts.clear();
        EXPECT_TRUE(feed(c.stanza).empty());
        if (c.object) {
            ASSERT_EQ(receipts.size(), 1u);
            // The notification object holds only the body id, as messageId.
            EXPECT_EQ(receipts[0], base::Value::parse(c.object));
        } else {
            EXPECT_TRUE(receipts.empty());
        }
    }
    // Removed before receipts, which the observer captures, goes out of scope.
    center.removeObserver(token);
}

}  // namespace
