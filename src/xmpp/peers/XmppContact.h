#pragma once
#include "xmpp/stream/XMPPJID.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/XmlElement.h"

#include <cstdint>
#include <optional>
#include <string>

// The per-peer helper the engine keeps for each chat partner: builds and
// writes plain chat messages to that peer.
class XmppContact {
public:
    // initXmppChatUserWithXmppStream:andDestUserId:
    XmppContact(XMPPStreamPtr stream, std::string destUserId);

    // The peer's JID text as given.
    const std::string& contactJid() const { return destUserId_; }

    // Writes a text message (msgType 1, maType 1) without a receipt; nothing
    // for an empty text. Always true.
    bool sendMessage(const std::string& text);
    // A chat message to the peer whose body carries type, platform and the
    // id without dashes; nullptr for an empty text.
    base::XmlElementPtr innerBuildMessageWithText(const std::string& text, const std::string& messageId,
                                                  int32_t msgType, int32_t platform) const;
    // Builds, writes and waits for the write receipt (no time limit of its
    // own: a closed connection fails the receipt). True when written.
    bool syncSendMessage(const std::string& text, const std::string& messageId, int32_t msgType,
                         int32_t platform);
    // Writes the service's presence query for the peer without waiting for
    // the answer; always false.
    bool isOnline();

    // The service domain appended to the user id in the presence query (a
    // deployment setting; empty unless set).
    static std::string searchPresenceDomain();
    static void setSearchPresenceDomain(const std::string& domain);

private:
    base::XmlElementPtr chatMessage() const;

    XMPPStreamPtr xmppStream_;
    std::string destUserId_;
    std::optional<XMPPJID> destJid_;
};
