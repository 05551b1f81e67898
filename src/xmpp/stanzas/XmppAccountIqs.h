#pragma once
#include "base/Value.h"
#include "base/XmlElement.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The account requests to the service, one IQ each, and what is read out of
// their answers. `id` is a fresh stream identifier; `domain` the stack's.
class XmppAccountIqs {
public:
    static base::XmlElementPtr getRemoteLoginKey(const std::string& id);
    static std::optional<std::string> remoteLoginKeyOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr getMZPForPirun(const std::string& id);
    static std::optional<std::string> mzpOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr getDepInfoWithUin(const std::string& uin, const std::string& domain,
                                                 const std::string& id);
    static std::optional<std::string> depInfoOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr getUin(const std::string& domain, const std::string& id);
    static std::optional<std::string> uinOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr checkInternalVersion(const std::string& clientName, int64_t version,
                                                    const std::string& id);

    static base::XmlElementPtr queryRosterList(const std::string& id);
    // Group name -> array of {"jid", "Subscription", "name"?, "groupName"?};
    // items without a group under "我的好友". nullopt when the reply is no
    // result or lists no item.
    static std::optional<base::Value> rosterOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr getRecentContact(const std::string& id);

    // The IQ manager gives it its id.
    static base::XmlElementPtr getOfflineMessage(const std::string& domain);

    // iq without type: query (jabber:iq:SearchPresence) with the given users.
    static base::XmlElementPtr syncSendSearchPresence(const std::string& myFullJid,
                                                      const std::string& id,
                                                      const std::vector<std::string>& users);

    // The default group of roster items without one.
    static const char* const kDefaultGroupName;

private:
    static base::XmlElementPtr request(const std::string& to, const std::string& id,
                                       const std::string& child, const std::string& xmlns);
    static std::optional<std::string> queryTextOf(const base::XmlElementPtr& reply,
                                                  const std::string& child,
                                                  const std::string& xmlns);
};
