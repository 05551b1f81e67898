#pragma once
#include "xmpp/stream/XMPPSASLAuthentication.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/XmlElement.h"

#include <map>
#include <memory>
#include <string>

// DIGEST-MD5 login (RFC 2831, qop "auth") that falls back once, after a
// not-authorized failure, to PLAIN with an RSA-wrapped credential. The
// stream does not choose it by itself; it is kept for servers that ask for
// it by name.
class XmppLdapAuthentication : public XMPPSASLAuthentication {
public:
    static constexpr const char* kSaslNamespace = "urn:ietf:params:xml:ns:xmpp-sasl";

    XmppLdapAuthentication(const std::shared_ptr<XMPPStream>& stream, const std::string& password);
    ~XmppLdapAuthentication() override;

    static std::string mechanismNameOfClass() { return "DIGEST-MD5"; }
    std::string mechanismName() const override { return mechanismNameOfClass(); }
    bool start(std::string* error) override;
    XMPPHandleAuthResponse handleAuth(const base::XmlElementPtr& element) override;

    // Key/value directives of a challenge's Base64 text.
    static std::map<std::string, std::string> dictionaryFromChallenge(const base::XmlElementPtr& challenge);
    // Hex digest answering the challenge from the fields below.
    std::string response() const;
    // The credential wrapped with the installation's RSA key (PLAIN content).
    virtual std::string response2();
    // Base64 of the directives of the DIGEST-MD5 answer.
    std::string base64EncodedFullResponse() const;
    virtual XMPPHandleAuthResponse handleAuth1(const base::XmlElementPtr& element);
    virtual XMPPHandleAuthResponse handleAuth2(const base::XmlElementPtr& element);

    const std::string& realm() const { return realm_; }
    void setRealm(const std::string& v) { realm_ = v; }
    const std::string& nonce() const { return nonce_; }
    void setNonce(const std::string& v) { nonce_ = v; }
    const std::string& qop() const { return qop_; }
    void setQop(const std::string& v) { qop_ = v; }
    const std::string& cnonce() const { return cnonce_; }
    void setCnonce(const std::string& v) { cnonce_ = v; }
    const std::string& digestURI() const { return digestURI_; }
    void setDigestURI(const std::string& v) { digestURI_ = v; }
    const std::string& username() const { return username_; }
    void setUsername(const std::string& v) { username_ = v; }
    const std::string& password() const { return password_; }
    void setPassword(const std::string& v) { password_ = v; }
    bool awaitingChallenge() const { return awaitingChallenge_; }
    bool awaitingAuth() const { return awaitingAuth_; }

    // Tag that names this client in the wrapped credential ("pidgin").
    static std::string applicationTag();
    static void setApplicationTag(const std::string& tag);

protected:
    // Writes to the server (through the stream).
    virtual void sendElement(const base::XmlElementPtr& element);
    static base::XmlElementPtr saslElement(const std::string& name, const std::string& text = {});
    // Local time as "yyyy-MM-dd HH:mm:ss".
    static std::string localTimestamp();
    XMPPJID streamJID() const;
    std::string streamHostName() const;

    std::weak_ptr<XMPPStream> xmppStream_;
    bool awaitingChallenge_ = false;
    bool awaitingAuth_ = false;
    std::string realm_;
    std::string nonce_;
    std::string qop_;
    std::string cnonce_;
    std::string digestURI_;
    std::string username_;
    std::string password_;
};
