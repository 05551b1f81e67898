/*
 * Builds the iq stanzas that read and switch push notifications per user and per room, and reads
 * their replies. Each builder starts from XmppIqReply::request with "get" or "set" and the
 * caller's id (room requests also pass the room JID), then adds one child. User requests use the
 * mac_push_notice namespace and room requests the muc_user_subscribe query/subscribe element. Each
 * reader takes the reply iq on its own, with no shared state.
 */
#include "xmpp/stanzas/XmppPushSettingStanzas.h"

#include "xmpp/stanzas/XmppIqReply.h"
#include "xmpp/stanzas/XmppStanzaValues.h"
#include "xmpp/stream/XMPPJID.h"

using base::XmlElement;
using base::XmlElementPtr;

namespace {
const char* const kUserNs = "http://jabber.org/protocol/mac_push_notice";
const char* const kGroupNs = "http://jabber.org/protocol/muc#muc_user_subscribe";

void addUser(const XmlElementPtr& child, const std::string& userJid) {
    std::string user;
    std::string domain;
    if (auto jid = XMPPJID::parse(userJid)) {
        user = jid->user();
        domain = jid->domain();
    }
    child->setAttribute("jid", user);
    child->setAttribute("domain", domain);
}
}  // namespace

XmlElementPtr XmppPushSettingStanzas::singlePushVoiceStates(const std::string& id) {
    auto iq = XmppIqReply::request("get", id);
    iq->addChild("mac_push_notice", kUserNs);
    return iq;
}

std::optional<std::vector<std::string>> XmppPushSettingStanzas::shieldedUsersOf(
    const XmlElementPtr& reply) {
    // A non-result reply and a result with no mac_push_notice children both give nullopt, so an
    // empty list is never returned.
    if (!XmppIqReply::isResult(reply)) return std::nullopt;
    auto items = reply->childrenNamed("mac_push_notice");
    if (items.empty()) return std::nullopt;
    std::vector<std::string> out;
    // One entry per child, in the order the reply lists them.
    for (const auto& item : items) out.push_back(item->attributeValue("shield_user"));
    return out;
}

XmlElementPtr XmppPushSettingStanzas::singlePushVoiceState(const std::string& userJid,
                                                           const std::string& id) {
    auto iq = XmppIqReply::request("get", id);
    addUser(iq->addChild("get_mac_push_notice", kUserNs), userJid);
    return iq;
}

bool XmppPushSettingStanzas::isShielded(const XmlElementPtr& reply) {
    // Only the exact, case-sensitive text "shield" counts. A missing child or attribute reads as
    // "" and so as not shielded.
    return XmppIqReply::childAttribute(reply, "get_mac_push_notice", {}, "result").value_or("") ==
           "shield";
}

XmlElementPtr XmppPushSettingStanzas::updatesinglePushVoiceState(const std::string& userJid,
                                                                 bool on, const std::string& id) {
    auto iq = XmppIqReply::request("set", id);
    // Switching on sends mac_push_notice and switching off sends cancel_mac_push_notice, each
    // naming the user the same way.
    addUser(iq->addChild(on ? "mac_push_notice" : "cancel_mac_push_notice", kUserNs), userJid);
    return iq;
}

XmlElementPtr XmppPushSettingStanzas::groupPushState(const std::string& roomJid,
                                                     const std::string& id) {
    auto iq = XmppIqReply::request("get", id, roomJid);
    iq->addChild("query", kGroupNs);
    return iq;
}

bool XmppPushSettingStanzas::groupPushIsOn(const XmlElementPtr& reply) {
    if (!XmppIqReply::isResult(reply)) return false;
    auto query = reply->child("query");
    auto subscribe = query ? query->child("subscribe") : nullptr;
    if (!subscribe) return false;
    // The status is lowercased first, so "TRUE" or "True" also count. A missing query, a missing
    // subscribe or any other status gives false.
    return XmppStanzaValues::lowercase(subscribe->attributeValue("status")) == "true";
}

XmlElementPtr XmppPushSettingStanzas::updateGroupPushState(const std::string& roomJid, bool on,
                                                           const std::string& id) {
    auto iq = XmppIqReply::request("set", id, roomJid);
    // The on flag is written as action "add" and the off flag as "delete".
    iq->addChild("query", kGroupNs)->addChild("subscribe")->setAttribute("action",
                                                                         on ? "add" : "delete");
    return iq;
}
