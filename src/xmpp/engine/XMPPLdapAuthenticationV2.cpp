/*
 * Performs a one-round PLAIN login whose password part is an RSA-encrypted JSON credential. start
 * takes the user from the stream JID, builds the payload in response2 and sends it in a single
 * auth element. handleAuth2 maps the server's reply to Continue, Success or Failed. The
 * application tag is process-wide and read under its own mutex.
 */
#include "xmpp/engine/XMPPLdapAuthenticationV2.h"

#include "xmpp/engine/RSACoder.h"

#include "base/Base64.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace {

std::mutex& tagMutex() {
    static std::mutex m;
    return m;
}

std::string& tagSetting() {
    static std::string tag = "testapp";
    return tag;
}

}  // namespace

XMPPLdapAuthenticationV2::XMPPLdapAuthenticationV2(const std::shared_ptr<XMPPStream>& stream,
                                                   const std::string& password)
    : XmppLdapAuthentication(stream, password) {}

bool XMPPLdapAuthenticationV2::start(std::string* error) {
    // username_ must be set before response2 runs, which returns "" without a user; saslElement
    // then sends an auth element with no text.
    username_ = streamJID().user();
    auto auth = saslElement("auth", response2());
    // Replaces the DIGEST-MD5 mechanism that saslElement puts on every "auth" element.
    auth->setAttribute("mechanism", "PLAIN");
    sendElement(auth);
    return true;
}

std::string XMPPLdapAuthenticationV2::response2() {
    if (username_.empty()) return {};
    // ordered_json keeps insertion order p, a, u, d, and dump(2) writes the text with two-space
    // indentation.
    nlohmann::ordered_json credential;
    credential["p"] = password_;
    credential["a"] = applicationTag();
    credential["u"] = username_;
    credential["d"] = localTimestamp();
    // RSAYourText returns "" when the key file is missing or the text is too long; the message is
    // still built, around an empty cipher.
    const std::string cipher = RSACoder::RSAYourText(credential.dump(2), RSACoder::defaultPublicKeyFile());
    std::string message;
    message += '\0';
    message += username_;
    message += '\0';
    // The ciphertext is Base64-encoded once here, and the whole message again on return.
    message += base::Base64::encode(cipher);
    return base::Base64::encode(message);
}

XMPPHandleAuthResponse XMPPLdapAuthenticationV2::handleAuth2(const base::XmlElementPtr& element) {
    if (!element) return XMPPHandleAuthResponse::Failed;
    const std::string& name = element->name();
    if (name == "challenge") {
        if (dictionaryFromChallenge(element).count("rspauth") == 0) return XMPPHandleAuthResponse::Failed;
        sendElement(saslElement("response"));
        return XMPPHandleAuthResponse::Continue;
    }
    if (name == "success") return XMPPHandleAuthResponse::Success;
    return XMPPHandleAuthResponse::Failed;
}

std::string XMPPLdapAuthenticationV2::applicationTag() {
    std::lock_guard<std::mutex> lock(tagMutex());
    return tagSetting();
}

void XMPPLdapAuthenticationV2::setApplicationTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(tagMutex());
    tagSetting() = tag;
}
