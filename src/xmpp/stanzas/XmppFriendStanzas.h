#pragma once
#include "base/Value.h"
#include "base/XmlElement.h"

#include <cstdint>
#include <optional>
#include <string>

// The service's friend protocol: the IQs that read and set the acceptance
// policy, list and delete friends and limit who may message me, and the
// presences that ask for, answer and confirm a friend request. `id` is a
// fresh stream identifier.
class XmppFriendStanzas {
public:
    // The user part (before the first at sign) and the domain (after the
    // last); a JID without an at sign is both.
    static std::string userPartOf(const std::string& jid);
    static std::string domainOf(const std::string& jid);

    static base::XmlElementPtr getVerifyFreindModeWithXmppId(const std::string& userJid,
                                                             const std::string& myUserName,
                                                             const std::string& domain,
                                                             const std::string& id);
    // {"mode": number, "question"?, "answer"?}, or nullopt.
    static std::optional<base::Value> verifyFriendModeOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr setVerifyFreindMode(int32_t mode, const std::string& question,
                                                   const std::string& answer,
                                                   const std::string& id);

    static base::XmlElementPtr getFriendsJson(const std::string& id);
    // The friend list's JSON text, or nullopt when the request failed: an
    // empty list and a failure are not the same.
    static std::optional<std::string> friendsJsonOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr addFriendPresenceWithXmppId(const std::string& userJid,
                                                           const std::string& answer);
    static base::XmlElementPtr validationFriendWihtXmppId(const std::string& userJid,
                                                          const std::string& reason);
    static base::XmlElementPtr agreeFriendRequestWithXmppId(const std::string& requesterJid,
                                                            const std::string& myUserName,
                                                            const std::string& domain);
    static base::XmlElementPtr refusedFriendRequestWithXmppId(const std::string& requesterJid,
                                                              const std::string& myUserName,
                                                              const std::string& domain);

    static base::XmlElementPtr deleteFriendWithXmppId(const std::string& friendJid, int32_t mode,
                                                      const std::string& id);
    static bool deleteFriendSucceeded(const base::XmlElementPtr& reply);

    static base::XmlElementPtr getReceiveMsgLimitWithXmppId(const std::string& userJid,
                                                            const std::string& id);
    // The limit mode, or nullopt (unknown) when the request failed.
    static std::optional<int32_t> receiveMsgLimitOf(const base::XmlElementPtr& reply);

    static base::XmlElementPtr setReceiveMsgLimitWithMode(int32_t mode, const std::string& id);

private:
    static base::XmlElementPtr manualAuthentication(const std::string& requesterJid,
                                                    const std::string& myUserName,
                                                    const std::string& domain,
                                                    const std::string& result);
};
