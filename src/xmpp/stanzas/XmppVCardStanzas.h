#pragma once
#include "xmpp/engine/XmppVCardResult.h"

#include "base/XmlElement.h"

#include <optional>
#include <string>

// vCards ("vcard-temp") and the avatar metadata. `id` is a fresh stream
// identifier.
class XmppVCardStanzas {
public:
    static base::XmlElementPtr vcardWithJid(const std::string& jid, const std::string& myFullJid,
                                            const std::string& id);
    // The result for a reply (nullptr when none came). For my own JID a
    // missing or failed reply still yields an empty result; for another JID
    // it yields nullopt. An error reply yields nullopt.
    static std::optional<XmppVCardResult> vcardResultOf(const base::XmlElementPtr& reply,
                                                        bool isMine);

    // The vCard of `info` (or a new one) with a PHOTO when bytes are given
    // and a name child when a name is given.
    static base::XmlElementPtr updateMyVCardInfo(const std::optional<XmppVCardResult>& info,
                                                 const std::optional<std::string>& photo,
                                                 const std::optional<std::string>& name,
                                                 const std::string& myBareJid,
                                                 const std::string& id);
    static base::XmlElementPtr updateMyPhoto(const std::string& photo,
                                             const std::string& myFullJid, const std::string& id);
    static base::XmlElementPtr updateMyPhotoUrl(const std::string& myFullJid,
                                                const std::string& id);
    // The bytes of a PHOTO element's BINVAL, or nullopt.
    static std::optional<std::string> photoWithElement(const base::XmlElementPtr& photo);
};
