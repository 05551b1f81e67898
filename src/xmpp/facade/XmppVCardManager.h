#pragma once
#include "base/XmlElement.h"

#include <map>
#include <string>

// A vCard cache that stays empty: every lookup answers nothing.
class XmppVCardManager {
public:
    static XmppVCardManager& sharedInstance();
    base::XmlElementPtr vcardWithJid(const std::string& jid) const;

private:
    std::map<std::string, base::XmlElementPtr> vcardManager_;
};
