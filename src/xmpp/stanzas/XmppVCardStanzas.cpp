/*
 * Builds vCard requests and updates, and reads vCard replies. vcardWithJid asks for a JID's vCard,
 * and vcardResultOf turns the reply into an XmppVCardResult, splitting the PHOTO out through
 * photoWithElement. updateMyVCardInfo can take such a result back and send it with an added photo
 * or name. updateMyPhoto and updateMyPhotoUrl publish raw photo data or avatar metadata.
 */
#include "xmpp/stanzas/XmppVCardStanzas.h"

#include "xmpp/stanzas/XmppIqReply.h"

#include "base/Base64.h"
#include "base/Logger.h"

using base::XmlElement;
using base::XmlElementPtr;

namespace {
const char* const kVCardNs = "vcard-temp";

XmlElementPtr photoElement(const std::string& bytes) {
    auto photo = XmlElement::create("PHOTO");
    // Raw bytes are Base64-encoded into a BINVAL child.
    photo->addChild("BINVAL")->setText(base::Base64::encode(bytes));
    return photo;
}
}  // namespace

XmlElementPtr XmppVCardStanzas::vcardWithJid(const std::string& jid, const std::string& myFullJid,
                                             const std::string& id) {
    auto iq = XmlElement::create("iq");
    iq->setAttribute("id", id);
    iq->setAttribute("type", "get");
    iq->setAttribute("from", myFullJid);
    iq->setAttribute("to", jid);
    iq->addChild("vCard", kVCardNs);
    return iq;
}

std::optional<XmppVCardResult> XmppVCardStanzas::vcardResultOf(const XmlElementPtr& reply,
                                                               bool isMine) {
    // Either a type of "error" or an error child marks a failure, and a failure gives nullopt
    // whatever isMine says. A null reply does not count as an error.
    const bool isError = reply && (reply->attributeValue("type") == "error" || reply->child("error"));
    if (isError) return std::nullopt;
    // Only for another JID must the reply be a result; for my own JID a non-result reply still
    // goes on.
    if (!isMine && !XmppIqReply::isResult(reply)) return std::nullopt;
    XmppVCardResult result;
    // With no reply there is nothing to read, so an empty result is returned.
    if (!reply) return result;
    BLOG(Debug, reply->toString());
    auto vcard = reply->child("vCard", kVCardNs);
    if (!vcard) return result;
    // The PHOTO is removed from vcard->copy(), and that element becomes result.vcard, so the photo
    // lives only in photoData.
    vcard = vcard->copy();
    if (auto photo = vcard->child("PHOTO")) {
        // photoData stays nullopt when the PHOTO has no BINVAL.
        result.photoData = photoWithElement(photo);
        vcard->removeChild(photo);
    }
    result.vcard = vcard;
    return result;
}

XmlElementPtr XmppVCardStanzas::updateMyVCardInfo(const std::optional<XmppVCardResult>& info,
                                                  const std::optional<std::string>& photo,
                                                  const std::optional<std::string>& name,
                                                  const std::string& myBareJid,
                                                  const std::string& id) {
    auto iq = XmlElement::create("iq");
    iq->setAttribute("type", "set");
    iq->setAttribute("id", id);
    iq->setAttribute("from", myBareJid);
    // The vCard of a result read earlier, which has its PHOTO removed, is the base; without one,
    // an empty vCard is started.
    XmlElementPtr vcard = info && info->vcard ? info->vcard->copy()
                                              : XmlElement::create("vCard", kVCardNs);
    if (photo) vcard->addChild(photoElement(*photo));
    // The child is named "name" in lowercase and takes the text as given.
    if (name) vcard->addChild("name")->setText(*name);
    iq->addChild(vcard);
    return iq;
}

XmlElementPtr XmppVCardStanzas::updateMyPhoto(const std::string& photo,
                                              const std::string& myFullJid,
                                              const std::string& id) {
    auto iq = XmlElement::create("iq");
    iq->setAttribute("type", "set");
    iq->setAttribute("id", id);
    iq->setAttribute("from", myFullJid);
    // Here the encoded photo goes straight into BINVAL under vCard, with no PHOTO element around
    // it.
    iq->addChild("vCard", kVCardNs)->addChild("BINVAL")->setText(base::Base64::encode(photo));
    return iq;
}

XmlElementPtr XmppVCardStanzas::updateMyPhotoUrl(const std::string& myFullJid,
                                                 const std::string& id) {
    auto iq = XmlElement::create("iq");
    iq->setAttribute("type", "set");
    iq->setAttribute("id", id);
    iq->setAttribute("from", myFullJid);
    // Publishes to the avatar metadata node. The stream id serves as the item id and also as the
    // info key.
    auto publish = iq->addChild("pubsub", "http://jabber.org/protocol/pubsub")->addChild("publish");
    publish->setAttribute("node", "urn:xmpp:avatar:metadata");
    auto item = publish->addChild("item");
    item->setAttribute("id", id);
    auto info = item->addChild("metadata", "urn:xmpp:avatar:metadata")->addChild("info");
    // A fixed placeholder image.
    info->setAttribute("bytes", "12345");
    info->setAttribute("height", "64");
    info->setAttribute("key", id);
    info->setAttribute("type", "image/jpg");
    info->setAttribute("url", "http://avatars.example.com/placeholder.jpg");
    info->setAttribute("width", "64");
    return iq;
}

std::optional<std::string> XmppVCardStanzas::photoWithElement(const XmlElementPtr& photo) {
    // A null element or a missing BINVAL gives nullopt; otherwise the BINVAL text is
    // Base64-decoded.
    if (!photo) return std::nullopt;
    auto binval = photo->child("BINVAL");
    if (!binval) return std::nullopt;
    return base::Base64::decode(binval->stringValue());
}
