// Every outgoing builder of the message dialect, the account, friend, vCard
// and push-setting requests: the exact stanza each one writes.
#include "xmpp/stanzas/XmppAccountIqs.h"
#include "xmpp/stanzas/XmppChatServiceStanzas.h"
#include "xmpp/stanzas/XmppFriendStanzas.h"
#include "xmpp/stanzas/XmppMessageStanzas.h"
#include "xmpp/stanzas/XmppPushSettingStanzas.h"
#include "xmpp/stanzas/XmppReadMarkStanzas.h"
#include "xmpp/stanzas/XmppShareLocationStanzas.h"
#include "xmpp/stanzas/XmppSubscriptionStanzas.h"
#include "xmpp/stanzas/XmppTransferStanzas.h"
#include "xmpp/stanzas/XmppVCardStanzas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using base::XmlElementPtr;
using M = XmppMessageStanzas;
using F = XmppFriendStanzas;
using A = XmppAccountIqs;
using V = XmppVCardStanzas;
using P = XmppPushSettingStanzas;

namespace {

// Sender's full JID, passed as the from value to most builders and expected verbatim in their
// stanzas.
const std::string kFull = "alice@im.test/res";
// Own bare JID. Read marks are addressed to it, and chatTransferTo and the hand-over take it where
// others take the full JID.
const std::string kBare = "alice@im.test";
// Fixed request id, so expected text can contain it. Builders that take no id, such as
// getOfflineMessage and endChatIq, write no id attribute.
const std::string kId = "0123456789ABCDEF0123456789ABCDEF";

// One expected stanza: a label for the trace, the builder call and the exact serialized XML.
struct Golden {
    const char* name;
    // Stored as a callable, so each builder runs inside the test, where a failure is reported
    // against its entry rather than during static initialization.
    std::function<XmlElementPtr()> build;
    const char* xml;
};

// Expected text fixes attribute order as well as values. chatid, extendInfo and replyUser appear
// only when non-empty. Body text escapes < and &, and attribute values also escape quotes, so JSON
// in a body keeps its quotes. Image and file messages add an IMMessage element whose url repeats
// the body. Read marks go to my own bare JID with read_type 0, 1 or 2. setVerifyFreindMode drops
// both question and answer when the answer is empty. deleteFriendWithXmppId on a JID without @
// uses the whole string as both domain and jid. subscribePresenceToUser strips the target's
// resource.
const Golden kGolden[] = {
    // --- one-to-one and group messages
    {"sendMessageToJid", [] { return M::sendMessageToJid("hi", "bob@im.test", "m1", "c9", kFull); },
     R"(<message type="chat" chatid="c9" to="bob@im.test" from="alice@im.test/res"><body msgType="1" maType="1" id="m1">hi</body></message>)"},
    {"sendMessageToJid without chat id",
     [] { return M::sendMessageToJid("hi", "bob@im.test", "m1", "", kFull); },
     R"(<message type="chat" to="bob@im.test" from="alice@im.test/res"><body msgType="1" maType="1" id="m1">hi</body></message>)"},
    {"sendGroupMessageToJid",
     [] { return M::sendGroupMessageToJid("a<b", "r1@conference.im.test", "m2", "", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="1" maType="1" id="m2">a&lt;b</body></message>)"},
    {"sendMessageWithInfo",
     [] { return M::sendMessageWithInfo("x&y", R"({"k":"v"})", "bob@im.test", "m3", 8192, "c1", kFull); },
     R"(<message type="chat" chatid="c1" to="bob@im.test" from="alice@im.test/res"><body msgType="8192" maType="1" extendInfo="{&quot;k&quot;:&quot;v&quot;}" id="m3">x&amp;y</body></message>)"},
    {"sendMessageWithInfo, empty extend info",
     [] { return M::sendMessageWithInfo("t", "", "bob@im.test", "m3", 1, "", kFull); },
     R"(<message type="chat" to="bob@im.test" from="alice@im.test/res"><body msgType="1" maType="1" id="m3">t</body></message>)"},
    {"sendGroupMessageWithInfo",
     [] { return M::sendGroupMessageWithInfo("t", "{}", "r1@conference.im.test", "m4", 16, "", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="16" maType="1" extendInfo="{}" id="m4">t</body></message>)"},
    {"sendShareLocationMessage",
     [] { return M::sendShareLocationMessage("p", "", "bob@im.test", "m5", 8192, "", kFull); },
     R"(<message type="sharelocation" to="bob@im.test" from="alice@im.test/res"><body msgType="8192" maType="1" id="m5">p</body></message>)"},
    {"sendPublicNumberMessage",
     [] { return M::sendPublicNumberMessage("menu", "{}", "pn@public.im.test", "m6", 1, kFull); },
     R"(<message type="subscription" to="pn@public.im.test" from="alice@im.test/res"><body msgType="1" maType="1" extendInfo="{}" id="m6">menu</body></message>)"},
    {"sendShockMessage", [] { return M::sendShockMessage("shake", "bob@im.test", "m7", "c2", kFull); },
     R"(<message type="chat" chatid="c2" to="bob@im.test" from="alice@im.test/res"><body msgType="10" maType="1" id="m7">shake</body></message>)"},
    {"sendGroupShockMessage",
     [] { return M::sendGroupShockMessage("shake", "r1@conference.im.test", "m8", "", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="10" maType="1" id="m8">shake</body></message>)"},
    {"sendVoiceMsg", [] { return M::sendVoiceMsg(R"({"Seconds":3})", "bob@im.test", "m9", "", kFull); },
     R"(<message type="chat" to="bob@im.test" from="alice@im.test/res"><body msgType="2" maType="1" id="m9">{"Seconds":3}</body></message>)"},
    {"sendGroupVoiceMsg",
     [] { return M::sendGroupVoiceMsg("{}", "r1@conference.im.test", "m10", "", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="2" maType="1" id="m10">{}</body></message>)"},
    {"sendImage", [] { return M::sendImage("http://f/1.jpg", "bob@im.test", "m11", "", kFull); },
     R"(<message type="chat" to="bob@im.test" from="alice@im.test/res"><body msgType="3" maType="1" id="m11">http://f/1.jpg</body><IMMessage xmlns="protocol" url="http://f/1.jpg"/></message>)"},
    {"sendGroupImage",
     [] { return M::sendGroupImage("u", "r1@conference.im.test", "m12", "", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="3" maType="1" id="m12">u</body><IMMessage xmlns="protocol" url="u"/></message>)"},
    {"sendFileJson", [] { return M::sendFileJson("{}", "bob@im.test", "m13", "c3", kFull); },
     R"(<message type="chat" chatid="c3" to="bob@im.test" from="alice@im.test/res"><body msgType="5" maType="1" id="m13">{}</body><IMMessage xmlns="protocol" url="{}"/></message>)"},
    {"sendGroupFileJson",
     [] { return M::sendGroupFileJson("{}", "r1@conference.im.test", "m14", "", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="5" maType="1" id="m14">{}</body><IMMessage xmlns="protocol" url="{}"/></message>)"},
    {"sendAtuoReplyWithMessage",
     [] { return M::sendAtuoReplyWithMessage("away", "bob@im.test", "m15", kFull); },
     R"(<message type="chat" to="bob@im.test" from="alice@im.test/res" auto_reply="true"><body msgType="1" maType="1" id="m15">away</body></message>)"},
    {"sendTypingToUserId", [] { return M::sendTypingToUserId("bob@im.test", kFull); },
     R"(<message type="typing" to="bob@im.test" from="alice@im.test/res"/>)"},
    {"revokeMessageId", [] { return M::revokeMessageId("m1", R"({"messageId":"m1"})", "bob@im.test", kFull); },
     R"(<message type="revoke" to="bob@im.test" from="alice@im.test/res"><body msgType="5" maType="1" id="m1">{"messageId":"m1"}</body></message>)"},
    {"revokeGroupMessageId",
     [] { return M::revokeGroupMessageId("m1", "{}", "r1@conference.im.test", kFull); },
     R"(<message type="revoke" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="5" maType="1" id="m1">{}</body></message>)"},
    {"sendReplyMessageId",
     [] { return M::sendReplyMessageId("m0", "bob", "m16", "re", "r1@conference.im.test", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="9" maType="1" id="m16" replyMsgId="m0" replyUser="bob">re</body></message>)"},
    {"sendReplyMessageId without reply user",
     [] { return M::sendReplyMessageId("m0", "", "m16", "re", "r1@conference.im.test", kFull); },
     R"(<message type="groupchat" to="r1@conference.im.test" from="alice@im.test/res"><body msgType="9" maType="1" id="m16" replyMsgId="m0">re</body></message>)"},
    {"sendNoteToUserId",
     [] { return XmppChatServiceStanzas::sendNoteToUserId("cust@im.test", "m17", "{}", "c4", kFull); },
     R"(<message type="note" chatid="c4" to="cust@im.test" from="alice@im.test/res"><body id="m17">{}</body></message>)"},

    // --- read marks, to my own bare JID
    {"sendClearAllMsgStateByReadMarkT",
     [] { return XmppReadMarkStanzas::sendClearAllMsgStateByReadMarkT(1700000000123, kBare, kFull, kId); },
     R"(<message type="readmark" read_type="0" to="alice@im.test" from="alice@im.test/res"><body id="0123456789ABCDEF0123456789ABCDEF">{"T":1700000000123}</body></message>)"},
    {"sendReadStateWithMessagesIdArray",
     [] { return XmppReadMarkStanzas::sendReadStateWithMessagesIdArray(R"([{"id":"m1"}])", "bob@im.test", kBare, kFull, kId); },
     R"(<message type="readmark" read_type="1" to="alice@im.test" from="alice@im.test/res"><body id="0123456789ABCDEF0123456789ABCDEF" extendInfo="bob@im.test">[{"id":"m1"}]</body></message>)"},
    {"sendReadStateWithMessageTime",
     [] { return XmppReadMarkStanzas::sendReadStateWithMessageTime(1700000000000, "r1", "conference.im.test", kBare, kFull, kId); },
     R"(<message type="readmark" read_type="2" to="alice@im.test" from="alice@im.test/res"><body id="0123456789ABCDEF0123456789ABCDEF" extendInfo="r1@conference.im.test">[{"id":"r1","domain":"conference.im.test","t":1700000000000}]</body></message>)"},

    // --- live location, one stanza per participant
    {"joinShareLocation",
     [] { return XmppShareLocationStanzas::stanza("bob@im.test", "s1", 1, XmppShareLocationStanzas::kJoinText, kFull); },
     R"(<message type="sharelocation" to="bob@im.test" from="alice@im.test/res"><body msgType="1" maType="1" shareId="s1">Join Share Location</body></message>)"},
    {"quitShareLocation",
     [] { return XmppShareLocationStanzas::stanza("bob@im.test", "s1", 3, XmppShareLocationStanzas::kQuitText, kFull); },
     R"(<message type="sharelocation" to="bob@im.test" from="alice@im.test/res"><body msgType="3" maType="1" shareId="s1">Quit Share Location</body></message>)"},

    // --- customer-service chat IQs
    {"beginChatWithStrId",
     [] { return XmppChatServiceStanzas::beginChatIq("s", "p", "1.2.3.4", "l", "t", "", "im.test", kId); },
     R"(<iq xmlns="jabber:client" to="im.test" id="0123456789ABCDEF0123456789ABCDEF" type="get"><query xmlns="jabber:iq:chatbegin"><chatinfo pid="p" strid="s" type="t" ip="1.2.3.4" line="l" seatId=""/></query></iq>)"},
    {"endChatByChatId", [] { return XmppChatServiceStanzas::endChatIq("c5", "im.test"); },
     R"(<iq xmlns="jabber:client" to="im.test" type="get"><query xmlns="jabber:iq:chatend"><chatinfo chatid="c5" type="chat"/></query></iq>)"},
    {"endChatByChatId note", [] { return XmppChatServiceStanzas::endChatNote("cust@im.test", "im.test"); },
     R"(<message type="note" to="cust@im.test" from="im.test"><body/></message>)"},

    // --- account IQs
    {"getRemoteLoginKey", [] { return A::getRemoteLoginKey(kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF"><key xmlns="urn:xmpp:key"/></iq>)"},
    {"getMZPForPirun", [] { return A::getMZPForPirun(kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF"><mzp xmlns="urn:xmpp:mzp"/></iq>)"},
    {"getDepInfoWithUin", [] { return A::getDepInfoWithUin("42", "im.test", kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF" to="im.test"><dep-info xmlns="jabber:iq:dep-info" uin="42" host="im.test"/></iq>)"},
    {"getUin", [] { return A::getUin("im.test", kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF" to="im.test"><personal-info xmlns="jabber:iq:personal-info"/></iq>)"},
    {"checkInternalVersion", [] { return A::checkInternalVersion("ios", 1203, kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF"><check-version xmlns="jabber:iq:check-version" clientname="ios" ver="1203"/></iq>)"},
    {"queryRosterList", [] { return A::queryRosterList(kId); },
     R"(<iq xmlns="jabber:client" type="get" id="0123456789ABCDEF0123456789ABCDEF"><query xmlns="jabber:iq:roster"/></iq>)"},
    {"getRecentContact", [] { return A::getRecentContact(kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF"><recent_contact_user xmlns="urn:xmpp:recent-contact"/></iq>)"},
    {"getOfflineMessage", [] { return A::getOfflineMessage("im.test"); },
     R"(<iq type="get" to="im.test"><query xmlns="http://jabber.org/protocol/disco#info"/></iq>)"},
    {"syncSendSearchPresence", [] { return A::syncSendSearchPresence(kFull, kId, {"u1@x.test", "u2@x.test"}); },
     R"(<iq from="alice@im.test/res" id="0123456789ABCDEF0123456789ABCDEF"><query xmlns="jabber:iq:SearchPresence"><user>u1@x.test</user><user>u2@x.test</user></query></iq>)"},
    {"receiveChatTransferToUser",
     [] { return XmppTransferStanzas::receiveChatTransferToUser("agent@im.test", "m18", kFull, 2); },
     R"(<message xmlns="jabber:client" from="alice@im.test/res" to="agent@im.test" type="Transfer"><body msgType="1003" maType="2" id="m18"/></message>)"},
    {"chatTransferTo", [] { return XmppTransferStanzas::chatTransferTo("agent@im.test", "take", "c6", kBare); },
     R"(<message xmlns="jabber:client" chatid="c6" type="Transfer" to="agent@im.test" from="alice@im.test"><body>take</body></message>)"},

    // --- friend protocol
    {"getVerifyFreindModeWithXmppId",
     [] { return F::getVerifyFreindModeWithXmppId("bob@im.test", "alice", "im.test", kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF" to="bob@im.test" from="alice@im.test"><get_verify_friend_mode xmlns="jabber:iq:verify_friend_mode" jid="bob"/></iq>)"},
    {"setVerifyFreindMode", [] { return F::setVerifyFreindMode(2, "q?", "a!", kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF"><set_verify_friend_mode xmlns="jabber:iq:verify_friend_mode" mode="2" question="q?" answer="a!"/></iq>)"},
    {"setVerifyFreindMode, question without answer", [] { return F::setVerifyFreindMode(2, "q?", "", kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF"><set_verify_friend_mode xmlns="jabber:iq:verify_friend_mode" mode="2"/></iq>)"},
    {"getFriendsJsonWithVersion", [] { return F::getFriendsJson(kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF"><get_user_friends xmlns="jabber:x:get_friend"/></iq>)"},
    {"addFriendPresenceWithXmppId", [] { return F::addFriendPresenceWithXmppId("bob@im.test", "blue"); },
     R"(<presence xmlns="jabber:x:verify_friend" to="bob@im.test" type="verify_friend" answer="blue"/>)"},
    {"addFriendPresenceWithXmppId without answer", [] { return F::addFriendPresenceWithXmppId("bob@im.test", ""); },
     R"(<presence xmlns="jabber:x:verify_friend" to="bob@im.test" type="verify_friend"/>)"},
    {"validationFriendWihtXmppId", [] { return F::validationFriendWihtXmppId("bob@im.test", "it's me"); },
     R"(<presence xmlns="jabber:x:verify_friend" to="bob@im.test" type="verify_friend" method="manual_authentication_confirm" body="it's me"/>)"},
    {"agreeFriendRequestWithXmppId", [] { return F::agreeFriendRequestWithXmppId("bob@im.test", "alice", "im.test"); },
     R"(<presence xmlns="jabber:x:manual_authentication" from="alice@im.test" to="bob@im.test" type="manual_authentication_confirm" result="allow"/>)"},
    {"refusedFriendRequestWithXmppId", [] { return F::refusedFriendRequestWithXmppId("bob@im.test", "alice", "im.test"); },
     R"(<presence xmlns="jabber:x:manual_authentication" from="alice@im.test" to="bob@im.test" type="manual_authentication_confirm" result="denied"/>)"},
    {"deleteFriendWithXmppId", [] { return F::deleteFriendWithXmppId("bob@im.test", 2, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF"><delete_friend xmlns="jabber:x:delete_friend" domain="im.test" jid="bob" mode="2"/></iq>)"},
    {"deleteFriendWithXmppId, JID without at sign", [] { return F::deleteFriendWithXmppId("bob", 1, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF"><delete_friend xmlns="jabber:x:delete_friend" domain="bob" jid="bob" mode="1"/></iq>)"},
    {"getReceiveMsgLimitWithXmppId", [] { return F::getReceiveMsgLimitWithXmppId("bob@im.test", kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF" to="bob@im.test"><recv_msg_limit xmlns="jabber:x:recv_msg_limit" jid="bob"/></iq>)"},
    {"setReceiveMsgLimitWithMode", [] { return F::setReceiveMsgLimitWithMode(1, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF"><recv_msg_limit xmlns="jabber:x:recv_msg_limit" mode="1"/></iq>)"},
    {"subscribePresenceToUser",
     [] { return XmppSubscriptionStanzas::subscribePresenceToUser(XMPPJID("bob", "im.test", "r"), XMPPJID("alice", "im.test", "res")); },
     R"(<presence type="subscribe" to="bob@im.test"/>)"},
    {"removeUser",
     [] { return XmppSubscriptionStanzas::removeUser(XMPPJID("bob", "im.test"), XMPPJID("alice", "im.test", "res")); },
     R"(<iq type="set"><query xmlns="jabber:iq:roster"><item jid="bob@im.test" subscription="remove"/></query></iq>)"},
    {"agreeAddFriendSubscribe", [] { return XmppSubscriptionStanzas::agreeAddFriendSubscribe("bob", "xmpp.im.test"); },
     R"(<presence type="subscribed" to="bob@xmpp.im.test"/>)"},

    // --- vCards and push settings
    {"vcardWithJid", [] { return V::vcardWithJid("bob@im.test", kFull, kId); },
     R"(<iq id="0123456789ABCDEF0123456789ABCDEF" type="get" from="alice@im.test/res" to="bob@im.test"><vCard xmlns="vcard-temp"/></iq>)"},
    {"updateMyVCardInfoWithPhotoWithName",
     [] { return V::updateMyVCardInfo(std::nullopt, std::string("\x01\x02\x03", 3), std::string("Alice"), kBare, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF" from="alice@im.test"><vCard xmlns="vcard-temp"><PHOTO><BINVAL>AQID</BINVAL></PHOTO><name>Alice</name></vCard></iq>)"},
    {"updateMyVCardInfoWithPhotoWithName without photo",
     [] { return V::updateMyVCardInfo(std::nullopt, std::nullopt, std::string("Alice"), kBare, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF" from="alice@im.test"><vCard xmlns="vcard-temp"><name>Alice</name></vCard></iq>)"},
    {"updateMyPhoto", [] { return V::updateMyPhoto("abc", kFull, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF" from="alice@im.test/res"><vCard xmlns="vcard-temp"><BINVAL>YWJj</BINVAL></vCard></iq>)"},
    {"singlePushVoiceStates", [] { return P::singlePushVoiceStates(kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF"><mac_push_notice xmlns="http://jabber.org/protocol/mac_push_notice"/></iq>)"},
    {"singlePushVoiceState", [] { return P::singlePushVoiceState("bob@im.test", kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF"><get_mac_push_notice xmlns="http://jabber.org/protocol/mac_push_notice" jid="bob" domain="im.test"/></iq>)"},
    {"updatesinglePushVoiceState on", [] { return P::updatesinglePushVoiceState("bob@im.test", true, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF"><mac_push_notice xmlns="http://jabber.org/protocol/mac_push_notice" jid="bob" domain="im.test"/></iq>)"},
    {"updatesinglePushVoiceState off", [] { return P::updatesinglePushVoiceState("bob@im.test", false, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF"><cancel_mac_push_notice xmlns="http://jabber.org/protocol/mac_push_notice" jid="bob" domain="im.test"/></iq>)"},
    {"groupPushState", [] { return P::groupPushState("r1@conference.im.test", kId); },
     R"(<iq type="get" id="0123456789ABCDEF0123456789ABCDEF" to="r1@conference.im.test"><query xmlns="http://jabber.org/protocol/muc#muc_user_subscribe"/></iq>)"},
    {"updateGroupPushState on", [] { return P::updateGroupPushState("r1@conference.im.test", true, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF" to="r1@conference.im.test"><query xmlns="http://jabber.org/protocol/muc#muc_user_subscribe"><subscribe action="add"/></query></iq>)"},
    {"updateGroupPushState off", [] { return P::updateGroupPushState("r1@conference.im.test", false, kId); },
     R"(<iq type="set" id="0123456789ABCDEF0123456789ABCDEF" to="r1@conference.im.test"><query xmlns="http://jabber.org/protocol/muc#muc_user_subscribe"><subscribe action="delete"/></query></iq>)"},
};

// More rules the table holds. Revoke sends msgType 5, like a file, under type revoke. A reply adds
// replyMsgId to the body, and replyUser only when given. The chat-service note puts only an id on
// its body. beginChatIq writes seatId even when empty. An auto-reply adds auto_reply="true" to the
// message. Turning a personal push notice off switches the element to cancel_mac_push_notice.
// Group push uses subscribe action add or delete. vCard photo bytes are Base64-encoded into
// BINVAL, "abc" becoming YWJj.
TEST(XmppOutgoingStanzaGolden, EveryBuilderWritesItsExactStanza) {
    for (const auto& g : kGolden) {
        SCOPED_TRACE(g.name);
        auto element = g.build();
        // A null result stops the whole test, not only this entry, since toString below would
        // dereference it.
        ASSERT_TRUE(element);
        // The whole string is compared byte for byte, so a change in attribute order, escaping or
        // self-closing form fails the entry, and the trace names it.
        EXPECT_EQ(element->toString(), g.xml);
    }
}

// Builders answer input with nothing to send by returning null instead of an element: empty text,
// a read time of 0, an empty room id, an empty target, or a subscription to myself. The hand-over
// returns an empty list.
TEST(XmppOutgoingStanzaGolden, EmptyTextSendsNothing) {
    EXPECT_FALSE(M::sendMessageToJid("", "bob@im.test", "m", "", kFull));
    // Extend info being present does not matter: an empty body text still sends nothing.
    EXPECT_FALSE(M::sendGroupMessageWithInfo("", "{}", "r@c", "m", 1, "", kFull));
    EXPECT_FALSE(M::sendPublicNumberMessage("", "", "p@x", "m", 1, kFull));
    EXPECT_FALSE(M::sendVoiceMsg("", "bob@im.test", "m", "", kFull));
    EXPECT_FALSE(M::sendFileJson("", "bob@im.test", "m", "", kFull));
    EXPECT_FALSE(M::sendAtuoReplyWithMessage("", "bob@im.test", "m", kFull));
    EXPECT_FALSE(XmppReadMarkStanzas::sendReadStateWithMessagesIdArray("", "bob@im.test", kBare, kFull, kId));
    // A read time of 0 counts as nothing to mark, and so does an empty room id on the next line.
    EXPECT_FALSE(XmppReadMarkStanzas::sendReadStateWithMessageTime(0, "r1", "c", kBare, kFull, kId));
    EXPECT_FALSE(XmppReadMarkStanzas::sendReadStateWithMessageTime(5, "", "c", kBare, kFull, kId));
    // An empty target JID gives no transfer notice.
    EXPECT_FALSE(XmppTransferStanzas::receiveChatTransferToUser("", "m", kFull, 2));
    // The hand-over builder returns a list, so nothing to send shows as an empty list rather than
    // null.
    EXPECT_TRUE(XmppTransferStanzas::chatTransferFrom("", "a@b", "c@d", "r", "", "m", kFull, 2).empty());
    // Both JIDs share node and domain, so the request targets myself and gives null even though
    // the resources differ.
    EXPECT_FALSE(XmppSubscriptionStanzas::subscribePresenceToUser(XMPPJID("alice", "im.test", "x"),
                                                                  XMPPJID("alice", "im.test", "res")));
}

// Characters XML forbids never reach the wire: filtered builders drop them
// from the text, and the writer drops them from every other text and value.
TEST(XmppOutgoingStanzaGolden, ForbiddenCharactersNeverReachTheWire) {
    // Mixes bytes that must be removed (\x01, an embedded NUL and a three-byte sequence) with
    // bytes that stay (tab, newline and a four-byte sequence). The NUL is appended on its own
    // because a literal would end there. The literal is split after \xBF because c is a hex digit
    // the escape would otherwise swallow.
    const std::string withNul = std::string("a\x01", 2) + std::string(1, '\0') + "b\xEF\xBF\xBF" "c\t\n\xF0\x9F\x98\x80";
    // Removed bytes leave no gap, so a, b and c end up adjacent, while tab, newline and the
    // four-byte sequence survive.
    EXPECT_EQ(M::checkXmlmessage(withNul), "abc\t\n\xF0\x9F\x98\x80");

    // A text of control characters only is still sent, with an empty body.
    auto onlyControl = M::sendMessageToJid("\x01\x02", "bob@im.test", "m", "", kFull);
    // The empty-text check sees the raw text, so two control characters pass it. Filtering then
    // leaves nothing, and the body is written self-closed with msgType, maType and id kept.
    ASSERT_TRUE(onlyControl);
    EXPECT_EQ(onlyControl->toString(),
              R"(<message type="chat" to="bob@im.test" from="alice@im.test/res"><body msgType="1" maType="1" id="m"/></message>)");

    // The unfiltered builders: group text, extend info, revoke, reply.
    const std::vector<XmlElementPtr> unfiltered = {
        M::sendGroupMessageWithInfo(withNul, "e\x02x", "r1@conference.im.test", "m", 1, "", kFull),
        M::revokeMessageId("m", withNul, "bob@im.test", kFull),
        M::sendReplyMessageId("m0", "b\x03", "m", withNul, "r1@conference.im.test", kFull),
        M::sendPublicNumberMessage(withNul, "", "p@x", "m", 1, kFull),
    };
    // These builders pass text through unchanged, so the serializer itself must drop the same
    // bytes from body text, from attribute values such as extendInfo and replyUser, and from
    // everything else it writes.
    for (const auto& e : unfiltered) {
        ASSERT_TRUE(e);
        const std::string wire = e->toString();
        // The whole serialized stanza goes into the trace, so a bad byte can be located.
        SCOPED_TRACE(wire);
        // Read as unsigned char: with a signed char, each byte of a multi-byte UTF-8 sequence
        // would be negative and fail the >= 0x20 test. Only tab, newline and carriage return may
        // lie below 0x20.
        for (unsigned char c : wire) EXPECT_TRUE(c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
        EXPECT_EQ(wire.find("\xEF\xBF\xBF"), std::string::npos);
        // abc stays contiguous, so the serializer, like checkXmlmessage, drops bytes without
        // writing anything in their place.
        EXPECT_NE(wire.find("abc"), std::string::npos);
        // Allowed multi-byte text is kept whole, while the three-byte sequence checked just above
        // is gone.
        EXPECT_NE(wire.find("\xF0\x9F\x98\x80"), std::string::npos);
        // The server parses what we write.
        EXPECT_TRUE(base::XmlElement::parse(wire));
    }
}

// The hand-over writes one stanza to the customer (third argument) and then one to the new agent
// (second argument). Both have chatid 0 and the same message id, and the trailing 2 appears as
// maType, as it does for receiveChatTransferToUser.
TEST(XmppOutgoingStanzaGolden, HandOverWritesTwoStanzasWithOneIdAndChatIdZero) {
    auto stanzas = XmppTransferStanzas::chatTransferFrom(kBare, "carol@im.test", "cust@im.test",
                                                         "busy", "", "m19", kFull, 2);
    ASSERT_EQ(stanzas.size(), 2u);
    const char* const expectedTo[] = {"cust@im.test", "carol@im.test"};
    const char* const expectedType[] = {"1001", "1002"};
    for (size_t i = 0; i < 2; ++i) {
        const auto& s = stanzas[i];
        EXPECT_EQ(s->xmlns(), "jabber:client");
        // Both stanzas carry my full JID as from, while chatTransferTo in the table is given the
        // bare JID.
        EXPECT_EQ(s->attributeValue("from"), kFull);
        EXPECT_EQ(s->attributeValue("to"), expectedTo[i]);
        EXPECT_EQ(s->attributeValue("type"), "Transfer");
        EXPECT_EQ(s->attributeValue("chatid"), "0");
        auto body = s->child("body");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->attributeValue("msgType"), expectedType[i]);
        EXPECT_EQ(body->attributeValue("maType"), "2");
        EXPECT_EQ(body->attributeValue("id"), "m19");
    }
    // Bodies are compared as parsed JSON, so key order and spacing may vary. The customer gets the
    // new agent's node, the domain and the reason. The agent gets my node as f, the domain as d,
    // the reason as r and the customer's JID as u.
    auto toCustomer = base::Value::parse(stanzas[0]->child("body")->text());
    EXPECT_EQ(toCustomer, base::Value::parse(R"({"TransId":"carol","Domain":"im.test","TransReson":"busy"})"));
    auto toAgent = base::Value::parse(stanzas[1]->child("body")->text());
    EXPECT_EQ(toAgent, base::Value::parse(R"({"f":"alice","d":"im.test","r":"busy","u":"cust@im.test"})"));
}

// updateMyPhotoUrl publishes avatar metadata through pubsub, and the request id passed in is
// reused as both the item id and the info key.
TEST(XmppOutgoingStanzaGolden, AvatarMetadataCarriesTheRequestId) {
    auto iq = V::updateMyPhotoUrl(kFull, kId);
    // pubsub is looked up by name and namespace, while publish and item are looked up by name
    // alone.
    auto publish = iq->child("pubsub", "http://jabber.org/protocol/pubsub")->child("publish");
    EXPECT_EQ(publish->attributeValue("node"), "urn:xmpp:avatar:metadata");
    auto item = publish->child("item");
    EXPECT_EQ(item->attributeValue("id"), kId);
    auto info = item->child("metadata", "urn:xmpp:avatar:metadata")->child("info");
    ASSERT_TRUE(info);
    // The content type is written as image/jpg, not image/jpeg.
    EXPECT_EQ(info->attributeValue("type"), "image/jpg");
    EXPECT_EQ(info->attributeValue("key"), kId);
}

}  // namespace
