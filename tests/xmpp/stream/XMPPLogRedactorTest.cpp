/*
 * Checks XMPPLogRedactor on XML log text. SASL payloads, a key value, a registration password and
 * a remoteKey attribute must vanish and a redaction marker must appear, while the surrounding
 * markup and ordinary content stay. The second test feeds one stream in two chunks at many cut
 * points, so the redactor must carry its state across calls and still hide a secret split by the
 * cut.
 */
#include "xmpp/stream/XMPPLogRedactor.h"

#include <gtest/gtest.h>

namespace {

TEST(XMPPLogRedactor, HidesSecretsAndKeepsTheRest) {
    struct Case {
        const char* in;
        const char* secret;   // must not survive
        const char* kept;     // must survive
    };
    const Case cases[] = {
        {"<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>AGFsaWNlAHNlY3JldA==</auth>",
         "AGFsaWNlAHNlY3JldA==", "mechanism='PLAIN'"},
        {"<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>bm9uY2U9Ik9BNk1HOXRFUUdtMmhoIg==</challenge>",
         "bm9uY2U9", "<challenge"},
        {"<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>dXNlcm5hbWU9ImNocmlzIg==</response>",
         "dXNlcm5hbWU9", "</response>"},
        {"<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>cnNwYXV0aD1lYTQw</success>", "cnNwYXV0aD1lYTQw",
         "<success"},
        {"<presence><x xmlns='config:xmpp:time_key'><key_value>K-123-secret</key_value>"
         "<time_value>1700000000</time_value></x></presence>",
         "K-123-secret", "1700000000"},
        {"<iq type='set'><query xmlns='jabber:iq:register'><username>bob</username>"
         "<password>hunter2</password></query></iq>",
         "hunter2", "<username>bob</username>"},
        {"<message remoteKey=\"abcdef\" to='x@y'><body>hello</body></message>", "abcdef",
         "<body>hello</body>"},
    };
    // All three checks are needed: an output that dropped everything would pass the secret check
    // but fail the kept one.
    for (const Case& c : cases) {
        const std::string out = XMPPLogRedactor::redactText(c.in);
        EXPECT_EQ(out.find(c.secret), std::string::npos) << out;
        EXPECT_NE(out.find(c.kept), std::string::npos) << out;
        EXPECT_NE(out.find("<redacted"), std::string::npos) << out;
    }
}

TEST(XMPPLogRedactor, KeepsItsPlaceAcrossChunks) {
    const std::string whole =
        "<stream:stream xmlns='jabber:client'><success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
        "c2VjcmV0LXRva2Vu</success><message><body>visible</body></message>";
    // Cuts at 1, 8, 15 and so on land inside tags, inside the secret and inside the visible body.
    for (size_t cut = 1; cut < whole.size(); cut += 7) {
        // A fresh redactor for each cut keeps state from one cut out of the next.
        XMPPLogRedactor r;
        std::string out = r.redact(whole.substr(0, cut));
        out += r.redact(whole.substr(cut));
        // Each half of the payload is checked on its own, so a cut that leaves either half visible
        // fails.
        EXPECT_EQ(out.find("c2VjcmV0"), std::string::npos) << "cut at " << cut << ": " << out;
        EXPECT_EQ(out.find("LXRva2Vu"), std::string::npos) << "cut at " << cut << ": " << out;
        EXPECT_NE(out.find("<body>visible</body>"), std::string::npos) << out;
    }
}

}  // namespace
