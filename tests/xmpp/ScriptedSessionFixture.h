#pragma once
#include "xmpp/engine/XmppLdapAuthentication.h"
#include "xmpp/engine/XmppStack.h"

#include "RecordingStackDelegate.h"
#include "support/ScriptedXmppPeer.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/VirtualClock.h"

#include <gtest/gtest.h>

#include <deque>

// An XmppStack on the virtual clock against a scripted server on loopback
// (no TLS, so unencrypted logins are allowed for it).
class ScriptedSessionFixture : public ::testing::Test {
protected:
    static constexpr const char* kSasl = "urn:ietf:params:xml:ns:xmpp-sasl";

    void SetUp() override {
        stack_ = XmppStack::create(clock_);
        stack_->setHostName("127.0.0.1");
        stack_->setPort(peer_.port());
        stack_->setDomain("localhost");
        stack_->setUserId("alice");
        stack_->setPassword("secret");
        stack_->setAppVersion("1.0");
        stack_->setPlatform("IOS");
        stack_->setLoginType(1);
        stack_->setDelegate(delegate_);
        stack_->innerStream()->setAllowUnencryptedLogin(true);
    }

    void TearDown() override {
        stack_->innerStream()->disconnect();
        stack_.reset();
    }

    // Starts the connect and takes the connection on the peer.
    void connect() {
        XMPPError error;
        ASSERT_TRUE(stack_->connectWithTimeout(10, &error)) << error.message;
        ASSERT_TRUE(peer_.accept()) << peer_.lastError();
    }

    // The next element with this name; others read on the way are kept.
    base::XmlElementPtr next(const std::string& name, double seconds = 10) {
        for (auto it = skipped_.begin(); it != skipped_.end(); ++it) {
            if ((*it)->name() == name) {
                auto found = *it;
                skipped_.erase(it);
                return found;
            }
        }
        for (;;) {
            auto element = peer_.nextElement(seconds);
            if (!element) return nullptr;
            if (element->name() == name) return element;
            skipped_.push_back(element);
        }
    }

    // Authentication succeeded: bind and wait until the session is online.
    void bindAndGoOnline() {
        ASSERT_TRUE(peer_.completeBinding(stack_->innerStream()->myJID().full())) << peer_.lastError();
        onlinePresence_ = next("presence");
        ASSERT_TRUE(onlinePresence_);
        ASSERT_TRUE(delegate_->log.waitFor("loginComplate"));
        settle();  // the modules have seen the authentication too
    }

    // The server's side of a DIGEST-MD5 login with the password "secret",
    // from the client's auth element to the success element.
    void answerDigestMd5() {
        auto auth = next("auth");
        ASSERT_TRUE(auth);
        ASSERT_EQ(auth->attributeValue("mechanism"), "DIGEST-MD5");
        peer_.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
                   base::Base64::encode("realm=\"localhost\",nonce=\"OA6MG9tEQGm2hh\",qop=\"auth\",charset=utf-8,"
                                        "algorithm=md5-sess") +
                   "</challenge>");
        auto response = next("response");
        ASSERT_TRUE(response);
        auto d = XmppLdapAuthentication::dictionaryFromChallenge(response);
        EXPECT_EQ(d["username"], "alice");
        EXPECT_EQ(d["realm"], "localhost");
        EXPECT_EQ(d["digest-uri"], "xmpp/localhost");
        // What the server computes from the same directives.
        const std::string ha1 = base::Digest::md5Hex(base::Digest::md5("alice:localhost:secret") +
                                                     ":OA6MG9tEQGm2hh:" + d["cnonce"]);
        const std::string ha2 = base::Digest::md5Hex("AUTHENTICATE:xmpp/localhost");
        EXPECT_EQ(d["response"],
                  base::Digest::md5Hex(ha1 + ":OA6MG9tEQGm2hh:00000001:" + d["cnonce"] + ":auth:" + ha2));
        // The server proves it knows the password too.
        const std::string rspauth = base::Digest::md5Hex(ha1 + ":OA6MG9tEQGm2hh:00000001:" + d["cnonce"] +
                                                         ":auth:" + base::Digest::md5Hex(":xmpp/localhost"));
        peer_.send("<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>" +
                   base::Base64::encode("rspauth=" + rspauth) + "</challenge>");
        ASSERT_TRUE(next("response"));
        peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    }

    // Connect, PLAIN, bind, online.
    void login() {
        connect();
        ASSERT_TRUE(peer_.openStream(ScriptedXmppPeer::mechanisms({"PLAIN"})));
        ASSERT_TRUE(next("auth"));
        peer_.send("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
        bindAndGoOnline();
    }

    // The requests every login sends on its own: the archiving module's
    // preference query and the offline-message request to the domain.
    static bool isLoginRequest(const base::XmlElementPtr& iq) {
        return iq && (iq->child("pref", "urn:xmpp:archive") ||
                      (iq->child("query", "http://jabber.org/protocol/disco#info") &&
                       iq->attributeValue("to") == "localhost"));
    }

    // Runs queued reports of the session.
    void settle() { stack_->getXmppQueue()->sync([] {}); }

    std::shared_ptr<base::VirtualClock> clock_ = std::make_shared<base::VirtualClock>();
    ScriptedXmppPeer peer_;
    std::shared_ptr<RecordingStackDelegate> delegate_ = std::make_shared<RecordingStackDelegate>();
    std::shared_ptr<XmppStack> stack_;
    std::deque<base::XmlElementPtr> skipped_;
    base::XmlElementPtr onlinePresence_;
};
