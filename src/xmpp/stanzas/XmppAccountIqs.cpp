/*
 * Builds the account-level IQs (login key, dep-info, personal info, version check, roster, recent
 * contacts, offline messages, presence search) and reads values out of their answers. Most
 * requests go through request, which asks XmppIqReply for a get IQ and adds one empty child in the
 * request's namespace. Readers return nullopt when the reply is not a result or a required element
 * is missing. rosterOf reshapes a roster answer into a table of groups.
 */
#include "xmpp/stanzas/XmppAccountIqs.h"

#include "xmpp/stanzas/XmppIqReply.h"

using base::XmlElement;
using base::XmlElementPtr;

// The group key used by rosterOf for items that carry no group child.
const char* const XmppAccountIqs::kDefaultGroupName = "我的好友";

// The child is added empty; builders that need attributes fetch it back by name right after, so
// that lookup finds it.
XmlElementPtr XmppAccountIqs::request(const std::string& to, const std::string& id,
                                      const std::string& child, const std::string& xmlns) {
    auto iq = XmppIqReply::request("get", id, to);
    iq->addChild(child, xmlns);
    return iq;
}

// The text comes from a query element nested inside the named child, not from the child itself; a
// missing child or query gives nullopt.
std::optional<std::string> XmppAccountIqs::queryTextOf(const XmlElementPtr& reply,
                                                       const std::string& child,
                                                       const std::string& xmlns) {
    if (!XmppIqReply::isResult(reply)) return std::nullopt;
    auto c = reply->child(child, xmlns);
    auto query = c ? c->child("query") : nullptr;
    if (!query) return std::nullopt;
    return query->stringValue();
}

XmlElementPtr XmppAccountIqs::getRemoteLoginKey(const std::string& id) {
    return request({}, id, "key", "urn:xmpp:key");
}

std::optional<std::string> XmppAccountIqs::remoteLoginKeyOf(const XmlElementPtr& reply) {
    return XmppIqReply::childAttribute(reply, "key", "urn:xmpp:key", "value");
}

XmlElementPtr XmppAccountIqs::getMZPForPirun(const std::string& id) {
    return request({}, id, "mzp", "urn:xmpp:mzp");
}

std::optional<std::string> XmppAccountIqs::mzpOf(const XmlElementPtr& reply) {
    return XmppIqReply::childAttribute(reply, "mzp", "urn:xmpp:mzp", "value");
}

// The host attribute repeats the domain the IQ is addressed to.
XmlElementPtr XmppAccountIqs::getDepInfoWithUin(const std::string& uin, const std::string& domain,
                                                const std::string& id) {
    auto iq = request(domain, id, "dep-info", "jabber:iq:dep-info");
    auto child = iq->child("dep-info");
    child->setAttribute("uin", uin);
    child->setAttribute("host", domain);
    return iq;
}

std::optional<std::string> XmppAccountIqs::depInfoOf(const XmlElementPtr& reply) {
    return queryTextOf(reply, "dep-info", "jabber:iq:dep-info");
}

XmlElementPtr XmppAccountIqs::getUin(const std::string& domain, const std::string& id) {
    return request(domain, id, "personal-info", "jabber:iq:personal-info");
}

std::optional<std::string> XmppAccountIqs::uinOf(const XmlElementPtr& reply) {
    return queryTextOf(reply, "personal-info", "jabber:iq:personal-info");
}

// The version goes out as decimal text, e.g. 42 becomes ver="42".
XmlElementPtr XmppAccountIqs::checkInternalVersion(const std::string& clientName,
                                                   int64_t version, const std::string& id) {
    auto iq = request({}, id, "check-version", "jabber:iq:check-version");
    auto child = iq->child("check-version");
    child->setAttribute("clientname", clientName);
    child->setAttribute("ver", std::to_string(version));
    return iq;
}

// Built here without a to attribute.
XmlElementPtr XmppAccountIqs::queryRosterList(const std::string& id) {
    auto iq = XmlElement::create("iq", "jabber:client");
    iq->setAttribute("type", "get");
    iq->setAttribute("id", id);
    iq->addChild("query", "jabber:iq:roster");
    return iq;
}

// Only the reply's first child is read, and it must be named query. An item without a jid is
// skipped; a missing subscription becomes "". Each item is filed under the text of its group
// child, or under the default group; a group's array is created with its first item. Example: A in
// group "Work" and B with none give {"Work": [A], default group: [B]}. The result stays nullopt
// until an item with a jid is seen, so a query holding only jid-less items also gives nullopt.
std::optional<base::Value> XmppAccountIqs::rosterOf(const XmlElementPtr& reply) {
    if (!XmppIqReply::isResult(reply) || reply->children().empty()) return std::nullopt;
    auto query = reply->children().front();
    if (query->name() != "query") return std::nullopt;
    std::optional<base::Value> result;
    for (const auto& item : query->children()) {
        auto jid = item->attribute("jid");
        auto subscription = item->attribute("subscription");
        // An item that names no contact is no roster entry.
        if (!jid) continue;
        base::Value entry = base::Value::object();
        entry["jid"] = *jid;
        entry["Subscription"] = subscription.value_or("");
        if (auto name = item->attribute("name")) entry["name"] = *name;
        std::string group = kDefaultGroupName;
        if (auto g = item->child("group")) {
            entry["groupName"] = g->stringValue();
            group = g->stringValue();
        }
        if (!result) result = base::Value::object();
        auto& list = (*result)[group];
        if (!list.is_array()) list = base::Value::array();
        list.push_back(std::move(entry));
    }
    return result;
}

XmlElementPtr XmppAccountIqs::getRecentContact(const std::string& id) {
    return request({}, id, "recent_contact_user", "urn:xmpp:recent-contact");
}

// Passes an empty id; the child itself is named query.
XmlElementPtr XmppAccountIqs::getOfflineMessage(const std::string& domain) {
    return request(domain, {}, "query", "http://jabber.org/protocol/disco#info");
}

// Created with no namespace and no type attribute; from is the user's full JID. One user element
// per name, in list order; an empty list gives an empty query.
XmlElementPtr XmppAccountIqs::syncSendSearchPresence(const std::string& myFullJid,
                                                     const std::string& id,
                                                     const std::vector<std::string>& users) {
    auto iq = XmlElement::create("iq");
    iq->setAttribute("from", myFullJid);
    iq->setAttribute("id", id);
    auto query = iq->addChild("query", "jabber:iq:SearchPresence");
    for (const auto& user : users) query->addChild("user")->setText(user);
    return iq;
}
