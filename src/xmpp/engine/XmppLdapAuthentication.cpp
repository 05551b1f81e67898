/*
 * Logs in with SASL DIGEST-MD5 and falls back once to PLAIN with an RSA-encrypted JSON credential
 * when the server answers not-authorized. start sends the first auth. handleAuth sends the first
 * challenge to handleAuth1, which computes the digest response, and every later reply to
 * handleAuth2, which checks rspauth, reports success or makes the fallback. Session values (realm,
 * nonce, cnonce, user) live in members set during handleAuth1. The application tag is process-wide
 * and mutex-guarded.
 */
#include "xmpp/engine/XmppLdapAuthentication.h"

#include "xmpp/engine/RSACoder.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/Logger.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <mutex>

namespace {

std::mutex& ldapTagMutex() {
    static std::mutex m;
    return m;
}

std::string& ldapTagSetting() {
    static std::string tag = "pidgin";
    return tag;
}

std::string trim(const std::string& text) {
    const char* ws = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(ws);
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(ws);
    return text.substr(first, last - first + 1);
}

}  // namespace

XmppLdapAuthentication::XmppLdapAuthentication(const std::shared_ptr<XMPPStream>& stream,
                                               const std::string& password)
    : xmppStream_(stream), password_(password) {}

XmppLdapAuthentication::~XmppLdapAuthentication() = default;

// Sends an auth with mechanism DIGEST-MD5 and no text. The flags route the first reply to
// handleAuth1 and allow one later fallback.
bool XmppLdapAuthentication::start(std::string* error) {
    sendElement(saslElement("auth"));
    awaitingChallenge_ = true;
    awaitingAuth_ = true;
    return true;
}

XMPPHandleAuthResponse XmppLdapAuthentication::handleAuth(const base::XmlElementPtr& element) {
    return awaitingChallenge_ ? handleAuth1(element) : handleAuth2(element);
}

std::map<std::string, std::string> XmppLdapAuthentication::dictionaryFromChallenge(
    const base::XmlElementPtr& challenge) {
    std::map<std::string, std::string> result;
    if (!challenge) return result;
    // An undecodable challenge gives empty text and so an empty map.
    const std::string text = base::Base64::decode(challenge->stringValue()).value_or(std::string());
    size_t start = 0;
    // The <= also parses the piece after the last comma. Example: "a=1,b=2" gives "a=1" (start 0,
    // end 3), then "b=2" (start 4, end 7), then start is 8 and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string piece = text.substr(start, end - start);
        start = end + 1;
        const auto eq = piece.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(piece.substr(0, eq));
        std::string value = trim(piece.substr(eq + 1));
        // Quotes are stripped only from values longer than two characters, so a value of just two
        // quotes stays as it is.
        if (value.size() > 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        result[key] = value;
    }
    return result;
}

std::string XmppLdapAuthentication::response() const {
    // Digest in the DIGEST-MD5 shape: A1 joins the MD5 of user:realm:password with the nonce and
    // cnonce, A2 is AUTHENTICATE plus the digest URI, and both are combined with the nonce count
    // and qop.
    const std::string ha1 = base::Digest::md5Hex(base::Digest::md5(username_ + ":" + realm_ + ":" + password_) +
                                                  ":" + nonce_ + ":" + cnonce_);
    const std::string ha2 = base::Digest::md5Hex("AUTHENTICATE:" + digestURI_);
    // The nonce count is fixed at 00000001, matching the nc sent in base64EncodedFullResponse.
    return base::Digest::md5Hex(ha1 + ":" + nonce_ + ":00000001:" + cnonce_ + ":auth:" + ha2);
}

std::string XmppLdapAuthentication::base64EncodedFullResponse() const {
    std::string text;
    text += "username=\"" + username_ + "\",";
    text += "realm=\"" + realm_ + "\",";
    text += "nonce=\"" + nonce_ + "\",";
    text += "cnonce=\"" + cnonce_ + "\",";
    text += "nc=00000001,qop=auth,";
    text += "digest-uri=\"" + digestURI_ + "\",";
    // The response value is left unquoted, while the other strings are quoted.
    text += "response=" + response() + ",";
    text += "charset=utf-8";
    return base::Base64::encode(text);
}

std::string XmppLdapAuthentication::response2() {
    // Each value goes through json dump, so quotes and control characters in it are escaped.
    const std::string credential = "{\"p\": " + nlohmann::json(password_).dump() + ", \"a\": " +
                                   nlohmann::json(applicationTag()).dump() + ", \"u\": " +
                                   nlohmann::json(username_).dump() + ", \"d\": " +
                                   nlohmann::json(localTimestamp()).dump() + "}";
    const std::string cipher = RSACoder::RSAYourText(credential, RSACoder::defaultPublicKeyFile());
    std::string message;
    message += '\0';
    message += username_;
    message += '\0';
    // The cipher bytes go in raw, without a Base64 layer of their own.
    message += cipher;
    return base::Base64::encode(message);
}

XMPPHandleAuthResponse XmppLdapAuthentication::handleAuth1(const base::XmlElementPtr& element) {
    if (!element || element->name() != "challenge") return XMPPHandleAuthResponse::Failed;
    auto directives = dictionaryFromChallenge(element);
    // operator[] yields "" for a missing directive, which then triggers the defaults below.
    realm_ = directives["realm"];
    nonce_ = directives["nonce"];
    qop_ = directives["qop"];
    const XMPPJID jid = streamJID();
    // If the JID has no domain, the stream's host name is used for both the realm fallback and the
    // digest URI.
    const std::string server = jid.domain().empty() ? streamHostName() : jid.domain();
    if (realm_.empty()) realm_ = server;
    digestURI_ = "xmpp/" + server;
    // A cnonce, once made, is kept for the rest of the login.
    if (cnonce_.empty()) cnonce_ = XMPPStream::generateUUID();
    username_ = jid.user();
    sendElement(saslElement("response", base64EncodedFullResponse()));
    awaitingChallenge_ = false;
    return XMPPHandleAuthResponse::Continue;
}

XMPPHandleAuthResponse XmppLdapAuthentication::handleAuth2(const base::XmlElementPtr& element) {
    if (!element) return XMPPHandleAuthResponse::Failed;
    const std::string& name = element->name();
    if (name == "challenge") {
        // A follow-up challenge must carry rspauth before the empty response is sent.
        if (dictionaryFromChallenge(element).count("rspauth") == 0) return XMPPHandleAuthResponse::Failed;
        sendElement(saslElement("response"));
        return XMPPHandleAuthResponse::Continue;
    }
    if (name == "success") return XMPPHandleAuthResponse::Success;
    // awaitingAuth_ allows exactly one PLAIN fallback, and only when the first child of the
    // failure is not-authorized.
    if (name == "failure" && awaitingAuth_ && !element->children().empty() &&
        element->children().front()->name() == "not-authorized") {
        awaitingAuth_ = false;
        auto auth = saslElement("auth", response2());
        auth->setAttribute("mechanism", "PLAIN");
        sendElement(auth);
        return XMPPHandleAuthResponse::Continue;
    }
    return XMPPHandleAuthResponse::Failed;
}

std::string XmppLdapAuthentication::applicationTag() {
    std::lock_guard<std::mutex> lock(ldapTagMutex());
    return ldapTagSetting();
}

void XmppLdapAuthentication::setApplicationTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(ldapTagMutex());
    ldapTagSetting() = tag;
}

void XmppLdapAuthentication::sendElement(const base::XmlElementPtr& element) {
    if (auto stream = xmppStream_.lock()) stream->sendElement(element);
}

base::XmlElementPtr XmppLdapAuthentication::saslElement(const std::string& name, const std::string& text) {
    auto element = base::XmlElement::create(name, kSaslNamespace);
    // Every auth element starts as DIGEST-MD5; PLAIN callers overwrite the attribute.
    if (name == "auth") element->setAttribute("mechanism", "DIGEST-MD5");
    if (!text.empty()) element->setText(text);
    return element;
}

std::string XmppLdapAuthentication::localTimestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct, so concurrent calls do not share a static buffer.
    localtime_r(&now, &local);
    char buffer[32];
    // The 19-character result fits in the 32-byte buffer.
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

XMPPJID XmppLdapAuthentication::streamJID() const {
    auto stream = xmppStream_.lock();
    return stream ? stream->myJID() : XMPPJID();
}

std::string XmppLdapAuthentication::streamHostName() const {
    auto stream = xmppStream_.lock();
    return stream ? stream->hostName() : std::string();
}
