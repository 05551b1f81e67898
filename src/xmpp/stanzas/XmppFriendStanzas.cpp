/*
 * Builds the friend-protocol IQs and presences as XmlElement trees and reads the IQ replies back.
 * Every IQ starts from XmppIqReply::request, which sets type, optional id and optional to. Every
 * reply reader first goes through XmppIqReply's result check, so a missing, errored or non-result
 * reply gives nullopt or false instead of a value. userPartOf and domainOf split a JID into the
 * user part and domain that the service wants in its own attributes. The class keeps no state, and
 * each call returns a new element.
 */
#include "xmpp/stanzas/XmppFriendStanzas.h"

#include "xmpp/stanzas/XmppIqReply.h"
#include "xmpp/stanzas/XmppStanzaValues.h"

using base::XmlElement;
using base::XmlElementPtr;

namespace {
// Each namespace is shared by a request and the code that reads its reply (or by sibling
// presences), so both sides name the same one.
const char* const kVerifyModeNs = "jabber:iq:verify_friend_mode";
const char* const kVerifyFriendNs = "jabber:x:verify_friend";
const char* const kRecvLimitNs = "jabber:x:recv_msg_limit";
}  // namespace

// substr(0, npos) keeps the whole string, so a JID without an at sign comes back unchanged;
// "alice@host/res" gives "alice" and "a@b@c" gives "a".
std::string XmppFriendStanzas::userPartOf(const std::string& jid) {
    return jid.substr(0, jid.find('@'));
}

// Splits at the last at sign and keeps everything after it, resource included: "alice@host/res"
// gives "host/res" and "a@b@c" gives "c".
std::string XmppFriendStanzas::domainOf(const std::string& jid) {
    const auto at = jid.rfind('@');
    return at == std::string::npos ? jid : jid.substr(at + 1);
}

XmlElementPtr XmppFriendStanzas::getVerifyFreindModeWithXmppId(const std::string& userJid,
                                                               const std::string& myUserName,
                                                               const std::string& domain,
                                                               const std::string& id) {
    // The request goes to the user being asked about; from is built as myUserName@domain and is
    // written after type, id and to.
    auto iq = XmppIqReply::request("get", id, userJid);
    iq->setAttribute("from", myUserName + "@" + domain);
    iq->addChild("get_verify_friend_mode", kVerifyModeNs)->setAttribute("jid", userPartOf(userJid));
    return iq;
}

std::optional<base::Value> XmppFriendStanzas::verifyFriendModeOf(const XmlElementPtr& reply) {
    // A non-result reply or one without the namespaced child gives no object at all, never a
    // partial one.
    if (!XmppIqReply::isResult(reply)) return std::nullopt;
    auto child = reply->child("get_verify_friend_mode", kVerifyModeNs);
    if (!child) return std::nullopt;
    base::Value out = base::Value::object();
    // mode is always set, converted by XmppStanzaValues::intValue; question and answer are copied
    // only when the reply carries them.
    out["mode"] = XmppStanzaValues::intValue(child->attribute("mode"));
    if (auto q = child->attribute("question")) out["question"] = *q;
    if (auto a = child->attribute("answer")) out["answer"] = *a;
    return out;
}

XmlElementPtr XmppFriendStanzas::setVerifyFreindMode(int32_t mode, const std::string& question,
                                                     const std::string& answer,
                                                     const std::string& id) {
    auto iq = XmppIqReply::request("set", id);
    auto child = iq->addChild("set_verify_friend_mode", kVerifyModeNs);
    child->setAttribute("mode", std::to_string(mode));
    // Question and answer are sent only as a pair: with question "q" and an empty answer, neither
    // is written and only the mode goes out.
    if (!question.empty() && !answer.empty()) {
        child->setAttribute("question", question);
        child->setAttribute("answer", answer);
    }
    return iq;
}

XmlElementPtr XmppFriendStanzas::getFriendsJson(const std::string& id) {
    auto iq = XmppIqReply::request("get", id);
    iq->addChild("get_user_friends", "jabber:x:get_friend");
    return iq;
}

std::optional<std::string> XmppFriendStanzas::friendsJsonOf(const XmlElementPtr& reply) {
    // nullopt covers a non-result reply, a missing get_user_friends child in jabber:x:get_friend,
    // or a child without a friends attribute.
    return XmppIqReply::childAttribute(reply, "get_user_friends", "jabber:x:get_friend", "friends");
}

XmlElementPtr XmppFriendStanzas::addFriendPresenceWithXmppId(const std::string& userJid,
                                                             const std::string& answer) {
    // The verify_friend namespace sits on the presence itself, not on a child; an empty answer is
    // left out.
    auto presence = XmlElement::create("presence", kVerifyFriendNs);
    presence->setAttribute("to", userJid);
    presence->setAttribute("type", "verify_friend");
    if (!answer.empty()) presence->setAttribute("answer", answer);
    return presence;
}

XmlElementPtr XmppFriendStanzas::validationFriendWihtXmppId(const std::string& userJid,
                                                            const std::string& reason) {
    auto presence = XmlElement::create("presence", kVerifyFriendNs);
    presence->setAttribute("to", userJid);
    presence->setAttribute("type", "verify_friend");
    // Same shape as the request presence, marked by method manual_authentication_confirm, with the
    // reason in a body attribute that is omitted when empty.
    presence->setAttribute("method", "manual_authentication_confirm");
    if (!reason.empty()) presence->setAttribute("body", reason);
    return presence;
}

// Shared by the agree and refuse builders, which differ only in result, "allow" or "denied"; from
// is built as myUserName@domain.
XmlElementPtr XmppFriendStanzas::manualAuthentication(const std::string& requesterJid,
                                                      const std::string& myUserName,
                                                      const std::string& domain,
                                                      const std::string& result) {
    auto presence = XmlElement::create("presence", "jabber:x:manual_authentication");
    presence->setAttribute("from", myUserName + "@" + domain);
    presence->setAttribute("to", requesterJid);
    presence->setAttribute("type", "manual_authentication_confirm");
    presence->setAttribute("result", result);
    return presence;
}

XmlElementPtr XmppFriendStanzas::agreeFriendRequestWithXmppId(const std::string& requesterJid,
                                                              const std::string& myUserName,
                                                              const std::string& domain) {
    return manualAuthentication(requesterJid, myUserName, domain, "allow");
}

XmlElementPtr XmppFriendStanzas::refusedFriendRequestWithXmppId(const std::string& requesterJid,
                                                                const std::string& myUserName,
                                                                const std::string& domain) {
    return manualAuthentication(requesterJid, myUserName, domain, "denied");
}

XmlElementPtr XmppFriendStanzas::deleteFriendWithXmppId(const std::string& friendJid,
                                                        int32_t mode, const std::string& id) {
    auto iq = XmppIqReply::request("set", id);
    auto child = iq->addChild("delete_friend", "jabber:x:delete_friend");
    child->setAttribute("domain", domainOf(friendJid));
    child->setAttribute("jid", userPartOf(friendJid));
    child->setAttribute("mode", std::to_string(mode));
    return iq;
}

bool XmppFriendStanzas::deleteFriendSucceeded(const XmlElementPtr& reply) {
    // A missing reply, an error, an absent child or an absent result all become "" through
    // value_or, so only an exact "success" returns true.
    return XmppIqReply::childAttribute(reply, "delete_friend", "jabber:x:delete_friend", "result")
               .value_or("") == "success";
}

XmlElementPtr XmppFriendStanzas::getReceiveMsgLimitWithXmppId(const std::string& userJid,
                                                              const std::string& id) {
    auto iq = XmppIqReply::request("get", id, userJid);
    iq->addChild("recv_msg_limit", kRecvLimitNs)->setAttribute("jid", userPartOf(userJid));
    return iq;
}

std::optional<int32_t> XmppFriendStanzas::receiveMsgLimitOf(const XmlElementPtr& reply) {
    auto mode = XmppIqReply::childAttribute(reply, "get_recv_msg_limit", kRecvLimitNs, "mode");
    // When a result reply has no mode attribute, the limit is unknown and comes back as nullopt,
    // not as a default number.
    if (!mode) return std::nullopt;
    return XmppStanzaValues::intValue(mode);
}

XmlElementPtr XmppFriendStanzas::setReceiveMsgLimitWithMode(int32_t mode, const std::string& id) {
    auto iq = XmppIqReply::request("set", id);
    // Unlike the getter, this IQ names no user and has no to; std::to_string writes mode in
    // decimal, so 2 becomes "2".
    iq->addChild("recv_msg_limit", kRecvLimitNs)->setAttribute("mode", std::to_string(mode));
    return iq;
}
