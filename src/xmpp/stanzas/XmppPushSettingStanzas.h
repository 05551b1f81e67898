#pragma once
#include "base/XmlElement.h"

#include <optional>
#include <string>
#include <vector>

// Push notifications per user ("mac_push_notice": a user is shielded or
// not) and per group (the room's "muc_user_subscribe" status). `id` is a
// fresh stream identifier.
class XmppPushSettingStanzas {
public:
    static base::XmlElementPtr singlePushVoiceStates(const std::string& id);
    // The shield_user texts of the reply's mac_push_notice children, or
    // nullopt when there are none.
    static std::optional<std::vector<std::string>> shieldedUsersOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr singlePushVoiceState(const std::string& userJid,
                                                    const std::string& id);
    static bool isShielded(const base::XmlElementPtr& reply);

    static base::XmlElementPtr updatesinglePushVoiceState(const std::string& userJid, bool on,
                                                          const std::string& id);

    static base::XmlElementPtr groupPushState(const std::string& roomJid, const std::string& id);
    static bool groupPushIsOn(const base::XmlElementPtr& reply);

    static base::XmlElementPtr updateGroupPushState(const std::string& roomJid, bool on,
                                                    const std::string& id);
};
