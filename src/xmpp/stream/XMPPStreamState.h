#pragma once

// Where a connection stands, as the stream moves through it.
enum class XMPPStreamState {
    Disconnected,
    Connecting,      // TCP connect under way
    Opening,         // stream header sent, waiting for the server's
    Negotiating,     // features, STARTTLS, registered features (compression)
    Connected,       // ready to authenticate
    Authenticating,  // a mechanism runs
    Binding,         // authenticated, resource binding under way
    Authenticated,   // resource bound: stanzas flow
    Disconnecting,   // closing tag queued, socket closes once written
};
