// vCards, the avatar and the push switches.
#include "xmpp/engine/XmppStack.h"

#include "xmpp/stanzas/XmppIqReply.h"
#include "xmpp/stanzas/XmppPushSettingStanzas.h"
#include "xmpp/stanzas/XmppVCardStanzas.h"

using V = XmppVCardStanzas;
using P = XmppPushSettingStanzas;

std::optional<XmppVCardResult> XmppStack::vcardWithJid(const std::string& jid) {
    // The request is sent from the own full JID. vcardResultOf is told whether the JID equals the
    // own bare JID exactly, so one's own full JID counts as someone else's.
    auto reply = syncIq(V::vcardWithJid(jid, myFullJid(), XMPPStream::generateUUID()));
    return V::vcardResultOf(reply, jid == myBareJid());
}

// The own vCard is fetched by the bare JID, so the comparison above holds.
std::optional<XmppVCardResult> XmppStack::myVcard() { return vcardWithJid(myBareJid()); }

bool XmppStack::updateMyVCardInfoWithPhoto(const std::optional<XmppVCardResult>& info,
                                           const std::string& photo) {
    // No name is passed, which leaves the name to updateMyVCardInfo; success is the plain result
    // test.
    return XmppIqReply::isResult(syncIq(
        V::updateMyVCardInfo(info, photo, std::nullopt, myBareJid(), XMPPStream::generateUUID())));
}

bool XmppStack::updateMyVCardInfoWithPhotoWithName(const std::optional<XmppVCardResult>& info,
                                                   const std::optional<std::string>& photo,
                                                   const std::string& name) {
    return XmppIqReply::isResult(
        syncIq(V::updateMyVCardInfo(info, photo, name, myBareJid(), XMPPStream::generateUUID())));
}

bool XmppStack::updateMyPhoto(const std::string& photo) {
    syncIq(V::updateMyPhoto(photo, myFullJid(), XMPPStream::generateUUID()));
    return false;
}

bool XmppStack::updateMyPhotoUrl(const std::string&) {
    return XmppIqReply::isResult(syncIq(V::updateMyPhotoUrl(myFullJid(), XMPPStream::generateUUID())));
}

std::optional<std::string> XmppStack::photoWithElement(const base::XmlElementPtr& photo) {
    // Only parses the given element; nothing is sent.
    return V::photoWithElement(photo);
}

std::optional<std::vector<std::string>> XmppStack::singlePushVoiceStates() {
    // The push switches are read and written by iq, and each call waits for its reply. What a null
    // or error reply yields is decided by the XmppPushSettingStanzas helpers.
    return P::shieldedUsersOf(syncIq(P::singlePushVoiceStates(XMPPStream::generateUUID())));
}

bool XmppStack::singlePushVoiceState(const std::string& jid) {
    return P::isShielded(syncIq(P::singlePushVoiceState(jid, XMPPStream::generateUUID())));
}

bool XmppStack::updatesinglePushVoiceState(const std::string& jid, bool on) {
    return XmppIqReply::isResult(
        syncIq(P::updatesinglePushVoiceState(jid, on, XMPPStream::generateUUID())));
}

bool XmppStack::groupPushState(const std::string& roomJid) {
    // groupPushIsOn decides from the reply whether pushes for the room are on.
    return P::groupPushIsOn(syncIq(P::groupPushState(roomJid, XMPPStream::generateUUID())));
}

bool XmppStack::updateGroupPushState(const std::string& roomJid, bool on) {
    return XmppIqReply::isResult(
        syncIq(P::updateGroupPushState(roomJid, on, XMPPStream::generateUUID())));
}
