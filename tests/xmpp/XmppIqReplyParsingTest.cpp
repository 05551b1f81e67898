// What the account, friend, vCard and push-setting requests read out of the
// service's answers, and what they answer when no good answer came.
#include "xmpp/stanzas/XmppAccountIqs.h"
#include "xmpp/stanzas/XmppChatServiceStanzas.h"
#include "xmpp/stanzas/XmppFriendStanzas.h"
#include "xmpp/stanzas/XmppPushSettingStanzas.h"
#include "xmpp/stanzas/XmppVCardStanzas.h"

#include <gtest/gtest.h>

namespace {

using base::Value;
using base::XmlElement;
using base::XmlElementPtr;

// A parse failure is reported with its text and yields null, which the readers then see as no
// reply.
XmlElementPtr xml(const char* text) {
    auto e = XmlElement::parse(text);
    EXPECT_TRUE(e) << text;
    return e;
}

// Stands for a request that got no answer at all.
const XmlElementPtr kNoReply = nullptr;

// friendsJsonOf returns the friends attribute with its XML entities decoded. "[]" is a real empty
// list, while a null reply, an error type, or a result without get_user_friends gives an empty
// optional.
TEST(XmppIqReplyParsing, FriendListFailureIsNotAnEmptyList) {
    using F = XmppFriendStanzas;
    EXPECT_EQ(F::friendsJsonOf(xml(R"(<iq type="result"><get_user_friends xmlns="jabber:x:get_friend" friends="[]"/></iq>)")),
              std::optional<std::string>("[]"));
    EXPECT_EQ(F::friendsJsonOf(xml(R"(<iq type="result"><get_user_friends xmlns="jabber:x:get_friend" friends="[{&quot;jid&quot;:&quot;b&quot;}]"/></iq>)")),
              std::optional<std::string>(R"([{"jid":"b"}])"));
    EXPECT_FALSE(F::friendsJsonOf(kNoReply));
    EXPECT_FALSE(F::friendsJsonOf(xml(R"(<iq type="error"><get_user_friends xmlns="jabber:x:get_friend" friends="[]"/></iq>)")));
    // A result type alone is not enough; the get_user_friends child must be present.
    EXPECT_FALSE(F::friendsJsonOf(xml(R"(<iq type="result"><error/></iq>)")));
    EXPECT_FALSE(F::friendsJsonOf(xml(R"(<iq type="result"/>)")));
}

// The mode attribute is read as int32, so mode 0 is a value and only a missing answer gives an
// empty optional.
TEST(XmppIqReplyParsing, ReceiveLimitFailureIsUnknownNotNobody) {
    using F = XmppFriendStanzas;
    EXPECT_EQ(F::receiveMsgLimitOf(xml(R"(<iq type="result"><get_recv_msg_limit xmlns="jabber:x:recv_msg_limit" mode="0"/></iq>)")),
              std::optional<int32_t>(0));
    EXPECT_EQ(F::receiveMsgLimitOf(xml(R"(<iq type="result"><get_recv_msg_limit xmlns="jabber:x:recv_msg_limit" mode="2"/></iq>)")),
              std::optional<int32_t>(2));
    // The request's child name is not the answer's.
    EXPECT_FALSE(F::receiveMsgLimitOf(xml(R"(<iq type="result"><recv_msg_limit xmlns="jabber:x:recv_msg_limit" mode="2"/></iq>)")));
    // A null reply and an error type both give an empty optional, never a default mode.
    EXPECT_FALSE(F::receiveMsgLimitOf(kNoReply));
    EXPECT_FALSE(F::receiveMsgLimitOf(xml(R"(<iq type="error"/>)")));
}

TEST(XmppIqReplyParsing, FriendModeAndDeletion) {
    using F = XmppFriendStanzas;
    // The answer is turned into an object with mode as a number and question as a string.
    EXPECT_EQ(F::verifyFriendModeOf(xml(R"(<iq type="result"><get_verify_friend_mode xmlns="jabber:iq:verify_friend_mode" mode="2" question="q"/></iq>)")),
              std::optional<Value>(Value::parse(R"({"mode":2,"question":"q"})")));
    EXPECT_FALSE(F::verifyFriendModeOf(xml(R"(<iq type="error"/>)")));
    EXPECT_TRUE(F::deleteFriendSucceeded(xml(R"(<iq type="result"><delete_friend xmlns="jabber:x:delete_friend" result="success"/></iq>)")));
    // Only the exact lowercase value "success" counts, so "Success" is a failure.
    EXPECT_FALSE(F::deleteFriendSucceeded(xml(R"(<iq type="result"><delete_friend xmlns="jabber:x:delete_friend" result="Success"/></iq>)")));
    EXPECT_FALSE(F::deleteFriendSucceeded(kNoReply));
}

TEST(XmppIqReplyParsing, AccountAnswers) {
    using A = XmppAccountIqs;
    EXPECT_EQ(A::remoteLoginKeyOf(xml(R"(<iq type="result"><key xmlns="urn:xmpp:key" value="K"/></iq>)")), std::optional<std::string>("K"));
    // The key element must carry the urn:xmpp:key namespace; the same element without it is
    // ignored.
    EXPECT_FALSE(A::remoteLoginKeyOf(xml(R"(<iq type="result"><key value="K"/></iq>)")));
    EXPECT_FALSE(A::remoteLoginKeyOf(xml(R"(<iq type="error"><key xmlns="urn:xmpp:key" value="K"/></iq>)")));
    EXPECT_EQ(A::depInfoOf(xml(R"(<iq type="result"><dep-info xmlns="jabber:iq:dep-info"><query>sales</query></dep-info></iq>)")),
              std::optional<std::string>("sales"));
    // A personal-info element with nothing in it gives an empty optional.
    EXPECT_FALSE(A::uinOf(xml(R"(<iq type="result"><personal-info xmlns="jabber:iq:personal-info"/></iq>)")));
    // The chat id is read from chatinfo inside the chatbegin query.
    EXPECT_EQ(XmppChatServiceStanzas::chatIdOfBeginReply(xml(R"(<iq type="result"><query xmlns="jabber:iq:chatbegin"><chatinfo chatid="77"/></query></iq>)")),
              std::optional<std::string>("77"));
    EXPECT_FALSE(XmppChatServiceStanzas::chatIdOfBeginReply(xml(R"(<iq type="error"><query><chatinfo chatid="77"/></query></iq>)")));
}

TEST(XmppIqReplyParsing, RosterGroupsItems) {
    // Items are grouped by their group text and keep document order within a group. An item
    // without a group goes under the fixed default key shown below. The subscription is stored
    // under "Subscription", and name and groupName are added only when present.
    auto roster = XmppAccountIqs::rosterOf(xml(
        R"(<iq type="result"><query xmlns="jabber:iq:roster">)"
        R"(<item jid="b@im.test" subscription="both" name="Bob"><group>Work</group></item>)"
        R"(<item jid="c@im.test" subscription="to"/>)"
        R"(<item jid="d@im.test" subscription="none"><group>Work</group></item>)"
        R"(</query></iq>)"));
    ASSERT_TRUE(roster);
    EXPECT_EQ(*roster, Value::parse(R"({
        "Work":[{"jid":"b@im.test","Subscription":"both","name":"Bob","groupName":"Work"},
                {"jid":"d@im.test","Subscription":"none","groupName":"Work"}],
        "我的好友":[{"jid":"c@im.test","Subscription":"to"}]})"));
    // An empty roster query gives an empty optional, not an empty object.
    EXPECT_FALSE(XmppAccountIqs::rosterOf(xml(R"(<iq type="result"><query xmlns="jabber:iq:roster"/></iq>)")));
    EXPECT_FALSE(XmppAccountIqs::rosterOf(kNoReply));
}

TEST(XmppIqReplyParsing, VCardsAndPhotos) {
    using V = XmppVCardStanzas;
    // BINVAL is base64, so "AQID" decodes to the three bytes 01 02 03.
    auto reply = xml(R"(<iq type="result"><vCard xmlns="vcard-temp"><FN>Bob</FN><PHOTO><BINVAL>AQID</BINVAL></PHOTO></vCard></iq>)");
    auto result = V::vcardResultOf(reply, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->photoData, std::optional<std::string>(std::string("\x01\x02\x03", 3)));
    ASSERT_TRUE(result->vcard);
    // The PHOTO element is removed from the stored vCard, and its bytes are returned separately.
    EXPECT_EQ(result->vcard->toString(), R"(<vCard xmlns="vcard-temp"><FN>Bob</FN></vCard>)");

    // My own vCard answers an empty result even without a reply; another's does not.
    auto mine = V::vcardResultOf(kNoReply, true);
    ASSERT_TRUE(mine);
    EXPECT_FALSE(mine->vcard);
    EXPECT_FALSE(mine->photoData);
    EXPECT_FALSE(V::vcardResultOf(kNoReply, false));
    // An error reply gives an empty optional even for my own vCard.
    EXPECT_FALSE(V::vcardResultOf(xml(R"(<iq type="error"/>)"), true));

    // Read, modify, write: the element read comes back with a new photo and name.
    auto update = V::updateMyVCardInfo(result, std::string("ab"), std::string("B"), "alice@im.test", "ID");
    EXPECT_EQ(update->toString(),
              R"(<iq type="set" id="ID" from="alice@im.test"><vCard xmlns="vcard-temp"><FN>Bob</FN><PHOTO><BINVAL>YWI=</BINVAL></PHOTO><name>B</name></vCard></iq>)");

    auto notBase64 = XmlElement::parse(R"(<PHOTO><BINVAL>**</BINVAL></PHOTO>)");
    // Text that is not valid base64 gives no photo, and so does a PHOTO without BINVAL.
    EXPECT_FALSE(V::photoWithElement(notBase64));
    EXPECT_FALSE(V::photoWithElement(XmlElement::parse("<PHOTO/>")));
}

TEST(XmppIqReplyParsing, PushSettings) {
    using P = XmppPushSettingStanzas;
    // The subscribe status "TRUE" counts as on, and "false" or a missing query counts as off.
    EXPECT_TRUE(P::groupPushIsOn(xml(R"(<iq type="result"><query xmlns="http://jabber.org/protocol/muc#muc_user_subscribe"><subscribe status="TRUE"/></query></iq>)")));
    EXPECT_FALSE(P::groupPushIsOn(xml(R"(<iq type="result"><query xmlns="http://jabber.org/protocol/muc#muc_user_subscribe"><subscribe status="false"/></query></iq>)")));
    EXPECT_FALSE(P::groupPushIsOn(xml(R"(<iq type="result"/>)")));
    EXPECT_TRUE(P::isShielded(xml(R"(<iq type="result"><get_mac_push_notice xmlns="http://jabber.org/protocol/mac_push_notice" result="shield"/></iq>)")));
    // A missing reply counts as not shielded.
    EXPECT_FALSE(P::isShielded(kNoReply));
    // Each mac_push_notice child contributes its shield_user in document order, unsorted, so "b"
    // stays before "a".
    auto shielded = P::shieldedUsersOf(xml(
        R"(<iq type="result"><mac_push_notice xmlns="http://jabber.org/protocol/mac_push_notice" shield_user="b"/>)"
        R"(<mac_push_notice xmlns="http://jabber.org/protocol/mac_push_notice" shield_user="a"/></iq>)"));
    EXPECT_EQ(shielded, (std::optional<std::vector<std::string>>(std::vector<std::string>{"b", "a"})));
    // With no such child the result is an empty optional rather than an empty list.
    EXPECT_FALSE(P::shieldedUsersOf(xml(R"(<iq type="result"/>)")));
}

}  // namespace
