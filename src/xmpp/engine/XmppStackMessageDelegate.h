#pragma once
#include "base/Value.h"
#include "base/XmlElement.h"

#include <cstdint>
#include <optional>
#include <string>

// Reports of the engine about incoming stanzas: messages of the service's
// dialect, the service's presences and contacts' presence changes. Every
// operation has an empty default, so a delegate overrides only what it
// answers. All arrive on "xmppRunningQueue". A text the stanza lacks is
// nullopt; dates are seconds since 1970.
class XmppStackMessageDelegate {
public:
    using Text = std::optional<std::string>;

    virtual ~XmppStackMessageDelegate() = default;

    // A one-to-one message. A delegate that does not answer this form gets
    // the older seven-argument form instead.
    virtual void onMessageReceivedDomain(const Text& fromUser, const Text& domain,
                                         int32_t messageType, int32_t platformType,
                                         const Text& message, const base::XmlElementPtr& originalMsg,
                                         const Text& messageId, uint64_t direction, double stamp,
                                         const Text& extendInfo, const Text& autoReply,
                                         const Text& chatId) {
        onMessageReceivedWithDomain(fromUser, domain, messageType, platformType, message,
                                    messageId, extendInfo);
    }
    // False for a delegate that answers only the older form: the engine then
    // makes sure a peer helper exists for the sender before reporting.
    virtual bool answersMessageReceivedDomain() const { return true; }
    // The older form of the one-to-one report.
    virtual void onMessageReceivedWithDomain(const Text& fromUser, const Text& domain,
                                             int32_t messageType, int32_t platformType,
                                             const Text& message, const Text& messageId,
                                             const Text& extendInfo) {}
    virtual void onGroupMessageReceived(const Text& roomName, const Text& domain,
                                        const Text& nickName, int32_t messageType,
                                        int32_t platformType, const Text& message,
                                        const base::XmlElementPtr& originalMsg,
                                        const Text& messageId, double stamp,
                                        const Text& extendInfo, const Text& replyMsgId,
                                        const Text& replyUser, const Text& chatId) {}
    virtual void onShareLocationMessageReceived(const Text& fromUser, const Text& domain,
                                                const Text& shareId, int32_t messageType,
                                                int32_t platformType, const Text& message,
                                                double stamp, const Text& extendInfo) {}
    // A read mark; fromBareJid is its sender.
    virtual void onReadStateReceived(const Text& readType, const Text& jid, const Text& infoStr,
                                     const Text& fromBareJid) {}
    virtual void onSystemMsgReceived(const Text& message, const Text& messageId, double stamp) {}
    virtual void onTypingReceived(const std::string& fromBareJid) {}
    virtual void onPirunNoteReceived(const Text& message, const std::string& fromBareJid,
                                     double stamp) {}
    virtual void onPirunEndReceivedFrom(const std::string& fromBareJid, double stamp) {}
    // A revoke; `nickName` is the revoker's room nick when a room relayed it
    // (the sender's resource at a conference service), else nothing.
    virtual void onRevokeReceived(const std::string& fromBareJid, const Text& messageId, const Text& message,
                                  const Text& nickName) {}
    virtual void onReceivePublicNumberMsg(const base::Value& dic) {}
    virtual void receTransferChatWithFrom(const std::string& fromBareJid, const Text& msgId) {}
    virtual void onTransferChatWithFrom(const std::string& fromBareJid, int32_t msgType,
                                        const Text& chatId, const Text& msgId, const Text& json) {}

    // The service's presences.
    virtual void userMucList(const Text& mucList) {}
    virtual void configWithRemoteKey(const Text& key, int64_t systemTime) {}
    virtual void validationFriendFromUserId(const Text& fromBareJid, const Text& body) {}
    virtual void verifyFriendPresenceWithFrom(const Text& from, const Text& to, int32_t direction,
                                              const Text& result, const Text& reason) {}

    // Contacts.
    virtual void addNewFriend(const std::string& user) {}
    virtual void delFriend(const std::string& user) {}
    virtual void onUserPresenceChange(const std::string& bareJid) {}

    // Part of the protocol; the engine never calls them.
    virtual void logout() {}
    virtual void onFailed(const base::Value& object) {}
};
