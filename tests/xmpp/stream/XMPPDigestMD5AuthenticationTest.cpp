/*
 * Checks the digest computation against a known exchange, and the parsing of base64 challenge text
 * into a map of directives.
 */
#include "xmpp/stream/XMPPDigestMD5Authentication.h"

#include "base/Base64.h"

#include <gtest/gtest.h>

namespace {

// The same credentials, realm, nonces and URI give two different results: six arguments produce
// the client's value, and an added empty seventh argument produces the value the server sends
// back.
TEST(XMPPDigestMD5, MatchesTheRFC2831Example) {
    // RFC 2831, 4: the IMAP example.
    EXPECT_EQ(XMPPDigestMD5Authentication::digest("chris", "elwood.innosoft.com", "secret",
                                                  "OA6MG9tEQGm2hh", "OA6MHXh6VqTrRk",
                                                  "imap/elwood.innosoft.com"),
              "d388dad90d4bbd760a152321f2143af7");
    // ... and the server's rspauth of the same exchange.
    EXPECT_EQ(XMPPDigestMD5Authentication::digest("chris", "elwood.innosoft.com", "secret",
                                                  "OA6MG9tEQGm2hh", "OA6MHXh6VqTrRk",
                                                  "imap/elwood.innosoft.com", ""),
              "ea40f60335c427b5527b84dbabcdfffd");
}

// Each expected map holds only the well-formed pieces, with their quotes removed and their
// surrounding white space trimmed.
TEST(XMPPDigestMD5, DecodesChallengeDirectives) {
    struct Case {
        const char* text;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {"realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\",algorithm=md5-sess,"
         "charset=utf-8",
         {{"realm", "elwood.innosoft.com"},
          {"nonce", "OA6MG9tEQGm2hh"},
          {"qop", "auth"},
          {"algorithm", "md5-sess"},
          {"charset", "utf-8"}}},
        // White space around keys and values; a piece without '=' is skipped.
        {" nonce = \"abc\" , stale , qop=auth ", {{"nonce", "abc"}, {"qop", "auth"}}},
        // A comma inside quotes belongs to the value.
        {"qop=\"auth,auth-int\",nonce=\"n\"", {{"qop", "auth,auth-int"}, {"nonce", "n"}}},
        // An empty quoted value is empty.
        {"realm=\"\",nonce=\"n\"", {{"realm", ""}, {"nonce", "n"}}},
        {"rspauth=ea40f60335c427b5527b84dbabcdfffd", {{"rspauth", "ea40f60335c427b5527b84dbabcdfffd"}}},
    };
    // Each text is base64-encoded into the element's text, because dictionaryFromChallenge decodes
    // that text before it splits it on commas.
    for (const Case& c : cases) {
        auto challenge = base::XmlElement::create("challenge", "urn:ietf:params:xml:ns:xmpp-sasl");
        challenge->setText(base::Base64::encode(c.text));
        EXPECT_EQ(XMPPDigestMD5Authentication::dictionaryFromChallenge(challenge), c.expected)
            << c.text;
    }
    // An element without a namespace whose text is not base64 yields an empty map rather than
    // partial results.
    auto broken = base::XmlElement::create("challenge");
    broken->setText("***not base64***");
    EXPECT_TRUE(XMPPDigestMD5Authentication::dictionaryFromChallenge(broken).empty());
}

}  // namespace
