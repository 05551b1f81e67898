/*
 * A process-wide vCard lookup whose every answer is nullptr; its map is never consulted.
 */
#include "xmpp/facade/XmppVCardManager.h"

XmppVCardManager& XmppVCardManager::sharedInstance() {
    static XmppVCardManager instance;
    return instance;
}

base::XmlElementPtr XmppVCardManager::vcardWithJid(const std::string&) const { return nullptr; }
