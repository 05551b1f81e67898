/*
 * Runs the client side of SASL DIGEST-MD5. It sends auth, answers the first challenge with a
 * computed response, checks the server's rspauth, and accepts success. awaitingChallenge_ sends
 * the first reply to handleFirstChallenge. Nonce, realm, cnonce and digest-uri are kept from that
 * challenge, so the same digest can be recomputed to check rspauth.
 */
#include "xmpp/stream/XMPPDigestMD5Authentication.h"

#include "xmpp/stream/XMPPConstants.h"
#include "xmpp/stream/XMPPStream.h"

#include "base/Base64.h"
#include "base/Digest.h"

namespace {

std::string trimSpace(const std::string& s) {
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Splits at commas that are not inside double quotes.
std::vector<std::string> splitDirectives(const std::string& text) {
    // Backslash escapes inside quotes are resolved, but the quotes stay in the piece. For example,
    // realm="a,b",nonce="x" splits into realm="a,b" and nonce="x".
    std::vector<std::string> pieces;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && quoted && i + 1 < text.size()) {
            current += text[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            pieces.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    pieces.push_back(current);
    return pieces;
}

// qop may list several options. "auth,auth-int" passes, while "auth-int" alone fails.
bool hasQopAuth(const std::string& qop) {
    if (qop.empty()) return true;  // absent means "auth"
    for (const std::string& option : splitDirectives(qop)) {
        if (trimSpace(option) == "auth") return true;
    }
    return false;
}

}  // namespace

XMPPDigestMD5Authentication::XMPPDigestMD5Authentication(XMPPStream& stream, std::string password)
    : stream_(stream), password_(std::move(password)) {}

// Pieces with no '=' are skipped, and the first value of a repeated key wins. Surrounding quotes
// are removed only when both are present. For example, nonce="abc", qop=auth gives nonce=abc and
// qop=auth.
std::map<std::string, std::string> XMPPDigestMD5Authentication::parseDirectives(
    const std::string& text) {
    std::map<std::string, std::string> out;
    for (const std::string& piece : splitDirectives(text)) {
        const size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trimSpace(piece.substr(0, eq));
        std::string value = trimSpace(piece.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (!key.empty() && !out.count(key)) out[key] = value;
    }
    return out;
}

std::map<std::string, std::string> XMPPDigestMD5Authentication::dictionaryFromChallenge(
    const base::XmlElementPtr& challenge) {
    // A missing element or bad Base64 gives an empty map. Callers then treat it as missing nonce
    // or rspauth.
    if (!challenge) return {};
    auto decoded = base::Base64::decode(challenge->stringValue());
    if (!decoded) return {};
    return parseDirectives(*decoded);
}

std::string XMPPDigestMD5Authentication::digest(const std::string& user, const std::string& realm,
                                                const std::string& password,
                                                const std::string& nonce,
                                                const std::string& cnonce,
                                                const std::string& digestURI,
                                                const std::string& method) {
    // A1 starts with the raw 16-byte MD5 of user:realm:password, not its hex form. Only the outer
    // hashes are hex.
    const std::string a1 =
        base::Digest::md5(user + ":" + realm + ":" + password) + ":" + nonce + ":" + cnonce;
    const std::string ha1 = base::Digest::md5Hex(a1);
    // With an empty method, A2 becomes ":" plus the digest-uri, the form used to compute the
    // server's rspauth.
    const std::string ha2 = base::Digest::md5Hex(method + ":" + digestURI);
    // The nonce count is fixed at 00000001 and qop at auth. fullResponse sends the same values, so
    // the two must change together.
    return base::Digest::md5Hex(ha1 + ":" + nonce + ":00000001:" + cnonce + ":auth:" + ha2);
}

std::string XMPPDigestMD5Authentication::fullResponse() const {
    const std::string response =
        digest(username_, realm_, password_, nonce_, cnonce_, digestURI_);
    return "username=\"" + username_ + "\",realm=\"" + realm_ + "\",nonce=\"" + nonce_ +
           "\",cnonce=\"" + cnonce_ + "\",nc=00000001,qop=auth,digest-uri=\"" + digestURI_ +
           "\",response=" + response + ",charset=utf-8";
}

// Needs a user name from the JID. It sends only the mechanism, with no initial response, and waits
// for the server's challenge.
bool XMPPDigestMD5Authentication::start(std::string* error) {
    username_ = stream_.myJID().user();
    if (username_.empty()) {
        if (error) *error = "DIGEST-MD5 needs a user name in the JID.";
        return false;
    }
    auto auth = base::XmlElement::create("auth", XMPPConstants::kSASLNS);
    auth->setAttribute("mechanism", kMechanismName);
    stream_.sendElement(auth);
    awaitingChallenge_ = true;
    return true;
}

XMPPHandleAuthResponse XMPPDigestMD5Authentication::handleFirstChallenge(
    const base::XmlElementPtr& element) {
    if (element->name() != "challenge") return XMPPHandleAuthResponse::Failed;
    const auto directives = dictionaryFromChallenge(element);
    auto find = [&](const char* key) {
        auto it = directives.find(key);
        return it == directives.end() ? std::string() : it->second;
    };
    nonce_ = find("nonce");
    // Without a nonce, or without auth among the qop options, no response can be computed.
    if (nonce_.empty() || !hasQopAuth(find("qop"))) return XMPPHandleAuthResponse::Failed;
    std::string domain = stream_.myJID().domain();
    // The JID domain, or the host name without one, supplies the digest-uri "xmpp/<domain>" and
    // the realm when the challenge has none.
    if (domain.empty()) domain = stream_.hostName();
    realm_ = find("realm");
    if (realm_.empty()) realm_ = domain;
    digestURI_ = "xmpp/" + domain;
    // Generated once and kept, because rspauth must be checked with the same cnonce.
    if (cnonce_.empty()) cnonce_ = XMPPStream::generateUUID();

    auto response = base::XmlElement::create("response", XMPPConstants::kSASLNS);
    response->setText(base::Base64::encode(fullResponse()));
    stream_.sendElement(response);
    awaitingChallenge_ = false;
    return XMPPHandleAuthResponse::Continue;
}

bool XMPPDigestMD5Authentication::rspauthMatches(const std::string& rspauth) const {
    return rspauth == digest(username_, realm_, password_, nonce_, cnonce_, digestURI_, "");
}

XMPPHandleAuthResponse XMPPDigestMD5Authentication::handleAuth(const base::XmlElementPtr& element) {
    // The first element after start must be a challenge. Anything else fails.
    if (awaitingChallenge_) return handleFirstChallenge(element);

    const std::string& name = element->name();
    // The second challenge must carry an rspauth equal to our own computation, which proves the
    // server knows the password. An empty response acknowledges it.
    if (name == "challenge") {
        const auto directives = dictionaryFromChallenge(element);
        auto it = directives.find("rspauth");
        if (it == directives.end() || !rspauthMatches(it->second))
            return XMPPHandleAuthResponse::Failed;
        stream_.sendElement(base::XmlElement::create("response", XMPPConstants::kSASLNS));
        return XMPPHandleAuthResponse::Continue;
    }
    if (name == "success") {
        // RFC 6120 lets the server put rspauth into success itself.
        if (!element->stringValue().empty()) {
            const auto directives = dictionaryFromChallenge(element);
            auto it = directives.find("rspauth");
            // A success whose data has no rspauth is accepted. Only a mismatching one fails.
            if (it != directives.end() && !rspauthMatches(it->second))
                return XMPPHandleAuthResponse::Failed;
        }
        return XMPPHandleAuthResponse::Success;
    }
    // Failure and any other element end the authentication.
    return XMPPHandleAuthResponse::Failed;
}
