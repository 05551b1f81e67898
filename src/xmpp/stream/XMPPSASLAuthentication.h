#pragma once
#include "base/XmlElement.h"

#include <string>

enum class XMPPHandleAuthResponse { Failed = 0, Success = 1, Continue = 2 };

class XMPPStream;

// A login mechanism object. The stream creates one per authentication
// attempt, starts it, and hands it every element the server answers with
// until it reports success or failure. start() and handleAuth() run on the
// stream's internal queue; they write through XMPPStream::sendElement.
class XMPPSASLAuthentication {
public:
    virtual ~XMPPSASLAuthentication() = default;
    virtual std::string mechanismName() const = 0;
    // Writes the first element. False (with *error) when it cannot start.
    virtual bool start(std::string* error) = 0;
    virtual XMPPHandleAuthResponse handleAuth(const base::XmlElementPtr& element) = 0;
    // SASL mechanisms are followed by a stream restart and resource binding;
    // the non-SASL login (XEP-0078) binds the resource itself.
    virtual bool shouldResendOpeningNegotiationAfterSuccessfulAuthentication() const { return true; }
    // True when what the mechanism writes lets a listener recover or replay
    // the credential (PLAIN, an encrypted credential, the non-SASL login):
    // such a mechanism runs on an unencrypted stream only when the stream
    // allows unencrypted logins.
    virtual bool revealsCredentials() const { return true; }
};
