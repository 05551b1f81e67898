#include "xmpp/engine/XMPPLdapAuthenticationV2.h"
#include "xmpp/engine/XmppLdapAuthentication.h"
#include "xmpp/engine/RSACoder.h"

#include "TestRsaKeyPair.h"
#include "support/TempHome.h"

#include "base/Base64.h"
#include "base/Digest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace {

using base::XmlElement;
using base::XmlElementPtr;

// SASL namespace used by every element the helpers below build; the V2 auth element is checked to
// carry it too.
constexpr const char* kSasl = "urn:ietf:params:xml:ns:xmpp-sasl";

// Keeps what the mechanism writes instead of handing it to a connection.
template <class Mechanism>
class Recording : public Mechanism {
public:
    using Mechanism::Mechanism;
    // Every element the mechanism wrote, in order; tests compare its size before and after a call
    // to count what that call wrote.
    std::vector<XmlElementPtr> sent;

protected:
    // Replaces the mechanism's output hook, so no connection is needed and the written elements
    // can be inspected afterwards.
    void sendElement(const XmlElementPtr& element) override { sent.push_back(element); }
};

// An empty text leaves the element without text instead of setting an empty one.
XmlElementPtr sasl(const std::string& name, const std::string& text = {}) {
    auto e = XmlElement::create(name, kSasl);
    if (!text.empty()) e->setText(text);
    return e;
}

// Base64-encodes plain directive text into a challenge's text, as a server sends it.
XmlElementPtr challenge(const std::string& decoded) { return sasl("challenge", base::Base64::encode(decoded)); }

// A SASL failure whose child names the condition, e.g. failure("not-authorized").
XmlElementPtr failure(const std::string& child) {
    auto e = sasl("failure");
    e->addChild(child);
    return e;
}

// An invalid input becomes a marker string, so a comparison fails with a readable value instead of
// throwing on an empty optional.
std::string decode(const std::string& text) { return base::Base64::decode(text).value_or("<bad base64>"); }

class LoginMechanismTest : public ::testing::Test {
protected:
    // The JID's node and domain, not the host name, feed the digest username, realm and URI. The
    // PEM file is written before RSACoder is pointed at it.
    void SetUp() override {
        stream_ = XMPPStream::create();
        stream_->setMyJID(XMPPJID("alice", "example.com", "res"));
        stream_->setHostName("xmpp.example.com");
        keyFile_ = home_.path() + "/pub_key.pem";
        keys().writePublicPem(keyFile_);
        RSACoder::setDefaultPublicKeyFile(keyFile_);
    }
    // Clears the process-wide default set in SetUp, so no later test encrypts with this test's
    // temporary file.
    void TearDown() override { RSACoder::setDefaultPublicKeyFile(""); }

    // Function-local static: the 1024-bit pair is generated once, on first use, and shared by
    // every test. Its size also limits how long a credential one RSA block can hold.
    static TestRsaKeyPair& keys() {
        static TestRsaKeyPair pair(1024);
        return pair;
    }

    TempHome home_;
    XMPPStreamPtr stream_;
    std::string keyFile_;
};

// Traced cases: quotes around a value are stripped, but an empty quoted value keeps both quote
// characters. Spaces inside quotes stay, while spaces around names, '=' and ',' go. A directive
// without '=' such as loose is dropped. A value splits only at the first '=', so a=b=c gives a ->
// b=c. Empty text gives an empty map.
TEST(ChallengeDecodingTest, DirectivesAreSplitTrimmedAndUnquoted) {
    struct Case {
        std::string decoded;
        std::map<std::string, std::string> expected;
    };
    const Case cases[] = {
        {R"(realm="example.com",nonce="abc123",qop="auth",charset=utf-8,algorithm=md5-sess)",
         {{"realm", "example.com"}, {"nonce", "abc123"}, {"qop", "auth"}, {"charset", "utf-8"},
          {"algorithm", "md5-sess"}}},
        {R"(realm="",nonce=" spaced ")", {{"realm", "\"\""}, {"nonce", " spaced "}}},
        {" nonce = x , loose, rspauth=ea40f60335c427b5527b84dbabcdfffd ",
         {{"nonce", "x"}, {"rspauth", "ea40f60335c427b5527b84dbabcdfffd"}}},
        {"a=b=c", {{"a", "b=c"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmppLdapAuthentication::dictionaryFromChallenge(challenge(c.decoded)), c.expected) << c.decoded;
    }
    // Text that is not valid Base64 also yields an empty map rather than an error.
    EXPECT_TRUE(XmppLdapAuthentication::dictionaryFromChallenge(sasl("challenge", "%%%")).empty());
}

// Every input the hash depends on is fixed, so the response and full string are deterministic. nc,
// qop and response are written unquoted, the other values quoted, with charset last.
TEST_F(LoginMechanismTest, DigestResponseMatchesTheRfc2831Example) {
    XmppLdapAuthentication m(stream_, "secret");
    m.setUsername("chris");
    m.setRealm("elwood.innosoft.com");
    m.setNonce("OA6MG9tEQGm2hh");
    m.setCnonce("OA6MHXh6VqTrRk");
    m.setDigestURI("imap/elwood.innosoft.com");
    EXPECT_EQ(m.response(), "d388dad90d4bbd760a152321f2143af7");
    EXPECT_EQ(decode(m.base64EncodedFullResponse()),
              "username=\"chris\",realm=\"elwood.innosoft.com\",nonce=\"OA6MG9tEQGm2hh\","
              "cnonce=\"OA6MHXh6VqTrRk\",nc=00000001,qop=auth,digest-uri=\"imap/elwood.innosoft.com\","
              "response=d388dad90d4bbd760a152321f2143af7,charset=utf-8");
}

// The challenge has no realm, so the realm comes from the JID's domain example.com, not from the
// host name xmpp.example.com set in SetUp. digest-uri becomes xmpp/ plus that domain.
TEST_F(LoginMechanismTest, DigestAnswersTheFirstChallengeWithTheJidsDomain) {
    Recording<XmppLdapAuthentication> m(stream_, "secret");
    ASSERT_TRUE(m.start(nullptr));
    ASSERT_EQ(m.sent.size(), 1u);
    EXPECT_EQ(m.sent[0]->name(), "auth");
    EXPECT_EQ(m.sent[0]->attributeValue("mechanism"), "DIGEST-MD5");
    EXPECT_EQ(m.sent[0]->text(), "");
    EXPECT_TRUE(m.awaitingChallenge());

    EXPECT_EQ(m.handleAuth(challenge(R"(nonce="n0nce",qop="auth",charset=utf-8)")),
              XMPPHandleAuthResponse::Continue);
    EXPECT_FALSE(m.awaitingChallenge());
    EXPECT_EQ(m.realm(), "example.com");
    EXPECT_EQ(m.digestURI(), "xmpp/example.com");
    EXPECT_EQ(m.username(), "alice");
    // The client nonce changes per run, so only its length of 32 characters is checked.
    EXPECT_EQ(m.cnonce().size(), 32u);
    ASSERT_EQ(m.sent.size(), 2u);
    EXPECT_EQ(m.sent[1]->name(), "response");
    // The written response is parsed with the challenge parser, since both carry Base64 directive
    // text.
    const auto directives = XmppLdapAuthentication::dictionaryFromChallenge(m.sent[1]);
    EXPECT_EQ(directives.at("response"), m.response());
    EXPECT_EQ(directives.at("digest-uri"), "xmpp/example.com");
    EXPECT_EQ(directives.at("nonce"), "n0nce");
}

TEST_F(LoginMechanismTest, DigestFirstAnswerMustBeAChallenge) {
    Recording<XmppLdapAuthentication> m(stream_, "secret");
    m.start(nullptr);
    EXPECT_EQ(m.handleAuth(sasl("success")), XMPPHandleAuthResponse::Failed);
}

// Each case uses a fresh mechanism that has already answered one challenge, so the element under
// test is the reply to the response. Only an rspauth challenge continues, and it is answered by a
// response element with no text.
TEST_F(LoginMechanismTest, DigestOutcomeAfterTheResponse) {
    struct Case {
        const char* what;
        XmlElementPtr element;
        XMPPHandleAuthResponse result;
        size_t written;  // elements written for it
    };
    const Case cases[] = {
        {"rspauth challenge", challenge("rspauth=abcdef"), XMPPHandleAuthResponse::Continue, 1},
        {"challenge without rspauth", challenge("nonce=x"), XMPPHandleAuthResponse::Failed, 0},
        {"success", sasl("success"), XMPPHandleAuthResponse::Success, 0},
        {"other failure", failure("temporary-auth-failure"), XMPPHandleAuthResponse::Failed, 0},
        {"unknown element", sasl("abort"), XMPPHandleAuthResponse::Failed, 0},
    };
    for (const auto& c : cases) {
        Recording<XmppLdapAuthentication> m(stream_, "secret");
        m.start(nullptr);
        m.handleAuth(challenge("nonce=x"));
        const size_t before = m.sent.size();
        EXPECT_EQ(m.handleAuth(c.element), c.result) << c.what;
        EXPECT_EQ(m.sent.size() - before, c.written) << c.what;
        if (c.written) EXPECT_EQ(m.sent.back()->name(), "response");
        if (c.written) EXPECT_EQ(m.sent.back()->text(), "");
    }
}

TEST_F(LoginMechanismTest, DigestFallsBackOnceToTheWrappedCredential) {
    // The password contains a quote, to show how it is escaped inside the JSON credential.
    Recording<XmppLdapAuthentication> m(stream_, "pa\"ss");
    m.start(nullptr);
    m.handleAuth(challenge("nonce=x"));
    // A not-authorized failure after the digest response switches to PLAIN instead of ending the
    // login.
    EXPECT_EQ(m.handleAuth(failure("not-authorized")), XMPPHandleAuthResponse::Continue);
    ASSERT_EQ(m.sent.size(), 3u);
    const auto& auth = m.sent.back();
    EXPECT_EQ(auth->name(), "auth");
    EXPECT_EQ(auth->attributeValue("mechanism"), "PLAIN");

    const std::string message = decode(auth->text());
    // PLAIN layout is an empty authorization id, NUL, user, NUL. The length 7 is given because a C
    // string would end at the leading NUL.
    const std::string prefix = std::string("\0alice\0", 7);
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    // Here the part after the prefix goes to decrypt as it stands; the V2 test Base64-decodes it
    // first.
    const auto json = keys().decrypt(message.substr(prefix.size()));
    ASSERT_TRUE(json.has_value());
    // Exact bytes: keys p, a, u, d in that order, separated by comma and space. The password's
    // quote appears as backslash-quote, and d is a date-time shaped YYYY-MM-DD hh:mm:ss.
    EXPECT_TRUE(std::regex_match(*json, std::regex(R"(\{"p": "pa\\"ss", "a": "pidgin", "u": "alice", )"
                                                   R"("d": "\d{4}-\d\d-\d\d \d\d:\d\d:\d\d"\})")))
        << *json;

    // Only once: a second refusal ends the attempt.
    EXPECT_EQ(m.handleAuth(failure("not-authorized")), XMPPHandleAuthResponse::Failed);
    EXPECT_EQ(m.sent.size(), 3u);
}

TEST_F(LoginMechanismTest, CredentialMechanismSendsOnePlainMessage) {
    Recording<XMPPLdapAuthenticationV2> m(stream_, "s3cret");
    // V2 reports DIGEST-MD5 as its name, yet start sends a PLAIN auth at once and does not wait
    // for a challenge.
    EXPECT_EQ(m.mechanismName(), "DIGEST-MD5");
    ASSERT_TRUE(m.start(nullptr));
    EXPECT_FALSE(m.awaitingChallenge());
    ASSERT_EQ(m.sent.size(), 1u);
    const auto& auth = m.sent[0];
    EXPECT_EQ(auth->name(), "auth");
    EXPECT_EQ(auth->xmlns(), kSasl);
    EXPECT_EQ(auth->attributeValue("mechanism"), "PLAIN");

    const std::string message = decode(auth->text());
    const std::string prefix = std::string("\0alice\0", 7);
    ASSERT_EQ(message.substr(0, prefix.size()), prefix);
    // The credential is Base64 text of the RSA ciphertext, nested inside the outer Base64 of the
    // whole PLAIN message.
    const auto cipher = base::Base64::decode(message.substr(prefix.size()));
    ASSERT_TRUE(cipher.has_value());
    const auto plain = keys().decrypt(*cipher);
    ASSERT_TRUE(plain.has_value());
    const auto credential = nlohmann::json::parse(*plain);
    EXPECT_EQ(credential.at("p"), "s3cret");
    EXPECT_EQ(credential.at("a"), "testapp");
    EXPECT_EQ(credential.at("u"), "alice");
    EXPECT_TRUE(std::regex_match(credential.at("d").get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST_F(LoginMechanismTest, CredentialTooLongForOneBlockLeavesTheCredentialPartEmpty) {
    // 200 password bytes push the JSON past what one 1024-bit RSA block can hold, so the encrypted
    // part comes out empty and only the prefix is sent.
    Recording<XMPPLdapAuthenticationV2> m(stream_, std::string(200, 'p'));
    m.start(nullptr);
    ASSERT_EQ(m.sent.size(), 1u);
    EXPECT_EQ(decode(m.sent[0]->text()), std::string("\0alice\0", 7));
}

TEST_F(LoginMechanismTest, CredentialWithoutUserIsEmpty) {
    // A JID without a node still makes start write one auth element, but with empty text.
    stream_->setMyJID(XMPPJID("", "example.com"));
    Recording<XMPPLdapAuthenticationV2> m(stream_, "s3cret");
    m.start(nullptr);
    ASSERT_EQ(m.sent.size(), 1u);
    EXPECT_EQ(m.sent[0]->text(), "");
}

// V2 does not fall back: both failures, not-authorized included, end the login with nothing more
// written. Only an rspauth challenge continues, and it is answered with one response.
TEST_F(LoginMechanismTest, CredentialMechanismOutcome) {
    struct Case {
        const char* what;
        XmlElementPtr element;
        XMPPHandleAuthResponse result;
        size_t written;
    };
    const Case cases[] = {
        {"success", sasl("success"), XMPPHandleAuthResponse::Success, 0},
        {"cancel-rsa", failure("cancel-rsa"), XMPPHandleAuthResponse::Failed, 0},
        {"not-authorized", failure("not-authorized"), XMPPHandleAuthResponse::Failed, 0},
        {"rspauth challenge", challenge("rspauth=00"), XMPPHandleAuthResponse::Continue, 1},
        {"plain challenge", challenge("nonce=1"), XMPPHandleAuthResponse::Failed, 0},
    };
    for (const auto& c : cases) {
        Recording<XMPPLdapAuthenticationV2> m(stream_, "s3cret");
        m.start(nullptr);
        EXPECT_EQ(m.handleAuth(c.element), c.result) << c.what;
        EXPECT_EQ(m.sent.size(), 1 + c.written) << c.what;
    }
}

}  // namespace
