/*
 * Checks isServer against a table of "from" values for a full JID. An absent sender, the domain,
 * or the account's bare JID in any letter case counts as the server. A resource, another user or
 * another domain does not. When the own JID is empty, only an empty "from" counts.
 */
#include "xmpp/stream/XMPPAnswerSender.h"

#include <gtest/gtest.h>

namespace {

TEST(XMPPAnswerSender, TheServerIsNoFromTheDomainOrTheUsersBareJid) {
    const XMPPJID me("alice", "example.com", "phone");
    struct Case {
        const char* from;
        bool server;
    };
    const Case cases[] = {
        {"", true},
        {"example.com", true},
        {"EXAMPLE.com", true},
        {"alice@example.com", true},
        {"Alice@Example.COM", true},
        {"alice@example.com/phone", false},  // a resource of the account, not the server
        {"example.com/admin", false},
        {"mallory@example.com", false},
        {"other.com", false},
        {"@", false},
    };
    for (const auto& c : cases) EXPECT_EQ(XMPPAnswerSender::isServer(c.from, me), c.server) << c.from;
    EXPECT_FALSE(XMPPAnswerSender::isServer("example.com", XMPPJID()));  // no user yet: only no "from"
    EXPECT_TRUE(XMPPAnswerSender::isServer("", XMPPJID()));
}

}  // namespace
