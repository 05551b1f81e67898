/*
 * Plays the server's side of an XMPPStream over an in-memory wire: it pushes canned XML and waits
 * both for what the stream writes and for the delegate reports the recorder counts. The
 * constructor connects the stream to the virtual clock and the wire's factory and registers the
 * recorder. connect answers the client's opening header with a feature list, and login builds on
 * connect to walk through PLAIN authentication, the stream restart and resource binding. waitUntil
 * polls in real time while the stream's timers run on the virtual clock, so tests move time
 * forward themselves.
 */
#include "StreamHarness.h"

#include "WaitUntil.h"

StreamHarness::StreamHarness() {
    stream = XMPPStream::create(clock, wire->factory());
    // Delegate reports run on the recorder's own queue, which barrier drains later.
    stream->addDelegate(rec.get(), rec->queue());
    stream->setMyJID(XMPPJID("alice", "localhost", "res"));
    // The features that login offers have no TLS step, so the plain-text login has to be allowed.
    stream->setAllowUnencryptedLogin(true);
    stream->setLoginType(1);
}

StreamHarness::~StreamHarness() {
    // The delegate is removed before disconnecting so the disconnect report does not reach the
    // recorder during teardown.
    stream->removeDelegate(rec.get());
    stream->disconnect();
    stream.reset();
}

std::string StreamHarness::serverHeader(const std::string& id) {
    return "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
           "xmlns:stream='http://etherx.jabber.org/streams' id='" +
           id + "' from='localhost' version='1.0'>";
}

std::string StreamHarness::features(const std::string& inner) {
    return "<stream:features>" + inner + "</stream:features>";
}

bool StreamHarness::connect(const std::string& featuresInner) {
    XMPPError error;
    const int opensBefore = wire->opens();
    if (!stream->connectWithTimeout(10, &error)) return false;
    // The open count has to rise above its value from before the call, so a connection opened
    // earlier does not satisfy the wait.
    if (!waitUntil([&] { return wire->opens() > opensBefore; })) return false;
    if (!wire->waitForWrittenContaining("<stream:stream")) return false;
    // The count is taken before the push, and the wait needs one more than it, so a report left
    // over from an earlier connect cannot end the wait.
    const int connectedBefore = rec->count("DidConnect");
    wire->push(serverHeader() + features(featuresInner));
    return rec->waitFor("DidConnect", 10, connectedBefore + 1);
}

bool StreamHarness::login() {
    const int authBefore = rec->count("DidAuthenticate");
    if (!connect("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism>"
                 "</mechanisms>"))
        return false;
    // The restart header and the bind id are searched only after this mark, because the first
    // header written also contains "<stream:stream".
    const size_t mark = wire->written().size();
    XMPPError error;
    if (!stream->authenticateWithPassword("secret", &error)) return false;
    if (!wire->waitForWrittenContaining("mechanism=\"PLAIN\"")) return false;
    wire->push("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>");
    if (!wire->waitForWritten([&](const std::string& w) {
            return w.find("<stream:stream", mark) != std::string::npos;
        }))
        return false;
    wire->push(serverHeader("mem-stream-2") +
               features("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"));
    // The bind request's id, which the result pushed below must echo.
    const std::string id = waitForId("bind_", mark);
    if (id.empty()) return false;
    wire->push("<iq type='result' id='" + id +
               "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>alice@localhost/res</jid>"
               "</bind></iq>");
    return rec->waitFor("DidAuthenticate", 10, authBefore + 1);
}

std::string StreamHarness::waitForId(const std::string& prefix, size_t from, double seconds) {
    const std::string needle = "id=\"" + prefix;
    std::string found;
    wire->waitForWritten(
        [&](const std::string& w) {
            const size_t at = w.find(needle, from);
            if (at == std::string::npos) return false;
            // Adding 4 skips `id="` and leaves the start at the prefix, so `id="bind_7"` yields
            // bind_7; on a timeout found stays empty, and callers treat that as failure.
            const size_t start = at + 4;
            const size_t end = w.find('"', start);
            if (end == std::string::npos) return false;
            found = w.substr(start, end - start);
            return true;
        },
        seconds);
    return found;
}

void StreamHarness::barrier() {
    // The second pass over the stream queue runs anything that the recorder's tasks queued back
    // onto the stream after the first pass.
    stream->runOnStreamQueue([] {});
    rec->queue()->sync([] {});
    stream->runOnStreamQueue([] {});
}
