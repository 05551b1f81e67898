/*
 * Holds the XML namespaces, the closing tag, timeouts in seconds and input limits that the client
 * stream and its modules share.
 */
#pragma once

// Namespaces and fixed texts of the XMPP client stream.
namespace XMPPConstants {

// The namespaces of the stream root element and of its default client content.
inline constexpr const char* kStreamsNS = "http://etherx.jabber.org/streams";
inline constexpr const char* kClientNS = "jabber:client";
inline constexpr const char* kStreamErrorsNS = "urn:ietf:params:xml:ns:xmpp-streams";
inline constexpr const char* kStanzaErrorsNS = "urn:ietf:params:xml:ns:xmpp-stanzas";
inline constexpr const char* kTLSNS = "urn:ietf:params:xml:ns:xmpp-tls";
inline constexpr const char* kSASLNS = "urn:ietf:params:xml:ns:xmpp-sasl";
inline constexpr const char* kBindNS = "urn:ietf:params:xml:ns:xmpp-bind";
inline constexpr const char* kSessionNS = "urn:ietf:params:xml:ns:xmpp-session";
// Each feature namespace announced in stream features pairs with the namespace of the requests it
// enables: iq-auth with jabber:iq:auth, iq-register with jabber:iq:register.
inline constexpr const char* kIQAuthFeatureNS = "http://jabber.org/features/iq-auth";
inline constexpr const char* kIQAuthNS = "jabber:iq:auth";
inline constexpr const char* kRegisterFeatureNS = "http://jabber.org/features/iq-register";
inline constexpr const char* kRegisterNS = "jabber:iq:register";
inline constexpr const char* kCompressFeatureNS = "http://jabber.org/features/compress";
inline constexpr const char* kPingNS = "urn:xmpp:ping";
inline constexpr const char* kArchiveNS = "urn:xmpp:archive";

// Written to end the stream opened by the stream header.
inline constexpr const char* kStreamClose = "</stream:stream>";

// Timing of a connection, in seconds.
inline constexpr double kConnectTimeout = 8.0;
inline constexpr double kReadStartTimeout = 10.0;
inline constexpr double kDefaultKeepAliveInterval = 120.0;
inline constexpr double kDisconnectAfterSendingTimeout = 10.0;

// Bounds on what the server may make the client hold.
inline constexpr size_t kMaxStanzaBytes = 10 * 1024 * 1024;
// The size limit above is 10 MiB of a single stanza. This one counts nested element levels.
inline constexpr size_t kMaxElementDepth = 256;

}  // namespace XMPPConstants
