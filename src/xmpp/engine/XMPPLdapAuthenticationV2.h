#pragma once
#include "xmpp/engine/XmppLdapAuthentication.h"

// Login type 0: PLAIN whose password part is a JSON credential
// ({"p", "a", "u", "d"}) encrypted with the installation's RSA public key.
// One step: the auth element, then the outcome.
class XMPPLdapAuthenticationV2 : public XmppLdapAuthentication {
public:
    XMPPLdapAuthenticationV2(const std::shared_ptr<XMPPStream>& stream, const std::string& password);

    bool start(std::string* error) override;
    // The PLAIN content: Base64 of NUL, user, NUL, Base64 of the ciphertext;
    // "" without a user name.
    std::string response2() override;
    XMPPHandleAuthResponse handleAuth2(const base::XmlElementPtr& element) override;

    // Tag that names this client in the credential ("testapp").
    static std::string applicationTag();
    static void setApplicationTag(const std::string& tag);
};
