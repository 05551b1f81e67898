/*
 * Drives one XMPP client connection through the states Connecting, Opening, Negotiating,
 * Connected, Authenticating, Binding, Authenticated, Disconnecting and Disconnected. All
 * connection work runs on a private serial queue. Public calls either run there synchronously
 * through run() or post to it. Transport events feed the preprocessors and the parser, and the
 * parser's handlers route each element to negotiation, authentication, tracked iq replies or
 * delegate reports. Each connection has a generation number: timers and transport callbacks
 * capture it and do nothing once connect() or closeWithError() has moved it on. Outgoing text goes
 * through the preprocessors to the transport under increasing write ids. Receipts and sent reports
 * are resolved when the transport confirms a write, or failed when the stream closes.
 */
#include "xmpp/stream/XMPPStream.h"

#include "xmpp/stream/XMPPAsioTransport.h"
#include "xmpp/stream/XMPPConstants.h"
#include "xmpp/stream/XMPPDeprecatedAuthentication.h"
#include "xmpp/stream/XMPPDigestMD5Authentication.h"
#include "xmpp/stream/XMPPLogRedactor.h"
#include "xmpp/stream/XMPPMulticastDelegate.h"
#include "xmpp/stream/XMPPParser.h"
#include "xmpp/stream/XMPPPlainAuthentication.h"
#include "xmpp/stream/XMPPStanzas.h"

#include "base/Logger.h"
#include "base/SerialQueue.h"
#include "base/Uuid.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

using namespace XMPPConstants;

namespace {

// Reason given to receipts and delegates for any write refused while there is no usable
// connection.
const char* kNotConnected = "The stream is not connected.";
// Batch size: during a read, reports are handed out after every 64 and once more at the end of the
// chunk.
constexpr size_t kReportBatch = 64;

}  // namespace

struct XMPPStream::Impl {
    // What to resolve when a write id is confirmed; either member may be null, and the element is
    // kept only to report a sent or failed stanza.
    struct PendingWrite {
        XMPPElementReceiptPtr receipt;
        base::XmlElementPtr element;
    };

    Impl(XMPPStream& o, base::ClockPtr c, XMPPTransportFactory f)
        : owner(o),
          clock(c ? std::move(c) : base::Clock::shared()),
          queue(base::SerialQueue::create("xmppStreamQueue")),
          transportFactory(f ? std::move(f) : XMPPTransportFactory(&XMPPAsioTransport::create)) {
        // The parser is a member of Impl, so these handlers that capture this never outlive it.
        parser.setStreamOpenHandler([this](const base::XmlElementPtr& h) { onStreamOpen(h); });
        parser.setElementHandler([this](const base::XmlElementPtr& e) { onElement(e); });
        parser.setStreamCloseHandler([this] { onStreamClose(); });
    }

    XMPPStream& owner;
    // Set by create(); until then, and while the stream is being destroyed, strong() yields null
    // and no report is delivered.
    std::weak_ptr<XMPPStream> self;
    base::ClockPtr clock;
    std::shared_ptr<base::SerialQueue> queue;
    XMPPMulticastDelegate<XMPPStreamDelegate> delegates;

    // Settings, any thread.
    mutable std::mutex settingsMutex;
    XMPPJID myJID;
    std::string hostName;
    uint16_t hostPort = 5222;
    std::string caFile;
    bool allowUnencryptedLogin = false;
    // 0 makes authenticate() use the custom factory only; other values choose among the built-in
    // mechanisms, and PLAIN needs 1.
    int32_t loginType = 0;
    CustomMechanismFactory customFactory;
    XMPPTransportFactory transportFactory;
    double keepAliveInterval = kDefaultKeepAliveInterval;
    std::string streamId;

    // Read anywhere, written on the queue.
    std::atomic<XMPPStreamState> state{XMPPStreamState::Disconnected};
    std::atomic<bool> secure{false};
    std::atomic<double> lastSendReceiveTime{0};
    std::atomic<uint64_t> bytesSent{0};
    std::atomic<uint64_t> bytesReceived{0};

    // Queue only.
    XMPPTransportPtr transport;
    // Bumped by connect() and closeWithError(); every timer and transport callback compares it
    // with the value it captured.
    uint64_t generation = 0;
    XMPPParser parser;
    XMPPLogRedactor recvRedactor;
    XMPPLogRedactor sendRedactor;
    base::XmlElementPtr features;
    bool negotiating = false;       // between a server header and the end of its features
    bool awaitingStartTLS = false;  // starttls written, proceed awaited
    bool tlsPending = false;        // handshake being prepared or under way
    bool saslDone = false;          // authenticated, binding still to come
    bool bindRetried = false;
    // At most one transport read is requested at a time.
    bool readOutstanding = false;
    std::string lastStreamError;
    std::unique_ptr<XMPPSASLAuthentication> auth;
    std::vector<std::shared_ptr<XMPPFeature>> featureList;
    std::vector<XMPPStreamPreprocessor*> preprocessors;
    std::vector<XMPPElementHandler*> elementHandlers;
    // Ordered by write id, so a confirmation can resolve every earlier write in one pass.
    std::map<uint64_t, PendingWrite> pendingWrites;
    uint64_t nextWriteId = 0;
    // 0 means no close is waiting; write ids start at 1.
    uint64_t closeAfterWriteId = 0;
    std::string closeAfterWriteError;
    // Callbacks for iq replies we wait for, keyed by id; each is removed before it runs and all
    // are dropped on close.
    std::map<std::string, std::function<void(const base::XmlElementPtr&)>> iqHandlers;
    bool batching = false;
    std::vector<std::function<void(XMPPStreamDelegate&, XMPPStream&)>> batch;
    base::TimerId connectTimer = 0, readTimer = 0, keepAliveTimer = 0, negotiationTimer = 0,
                  closeTimer = 0, tlsTimer = 0;

    // ------------------------------------------------------------------ helpers

    XMPPStreamPtr strong() const { return self.lock(); }

    bool onQueue() const { return queue->isCurrent(); }

    // Inline when already on the queue, since a synchronous dispatch from the serial queue onto
    // itself could never run.
    void run(const std::function<void()>& task) const {
        if (onQueue())
            task();
        else
            queue->sync(task);
    }

    void post(std::function<void(Impl&)> task) const {
        std::weak_ptr<XMPPStream> w = self;
        // The task runs only if the stream still exists when the queue reaches it.
        queue->async([w, task = std::move(task)] {
            if (auto s = w.lock()) task(*s->impl_);
        });
    }

    using Report = std::function<void(XMPPStreamDelegate&, XMPPStream&)>;

    // While a chunk is read, reports are gathered and handed to each delegate
    // queue in batches (in order), so a burst of stanzas costs a few wake-ups
    // per delegate rather than one per stanza.
    template <typename F>
    void report(F f) {
        if (batching) {
            batch.emplace_back(std::move(f));
            // Few stanzas in flight at a time keep the allocator's memory hot.
            if (batch.size() >= kReportBatch) flushReports();
            return;
        }
        // Outside a read each report is handed to the delegates at once.
        auto s = strong();
        if (!s) return;
        delegates.invoke([s, f](XMPPStreamDelegate& d) { f(d, *s); });
    }

    void flushReports() {
        if (batch.empty()) return;
        // The batch is shared, so every delegate queue runs the same reports in the same order;
        // clear() leaves the moved-from vector empty and ready for reuse.
        auto reports = std::make_shared<std::vector<Report>>(std::move(batch));
        batch.clear();
        auto s = strong();
        if (!s) return;
        base::QueuePtr home = queue;
        delegates.invoke([s, reports, home](XMPPStreamDelegate& d) {
            for (const Report& r : *reports) r(d, *s);
            // The stanzas go back to be freed where they were made: freeing
            // them on the delegate's thread makes both threads fight over
            // the allocator.
            home->async([keep = reports] {});
        });
    }

    base::TimerId schedule(double delay, std::function<void(Impl&)> fn, double repeat = 0) {
        std::weak_ptr<XMPPStream> w = self;
        // For example, a timer armed at generation 3 fires after a close moved generation to 4 and
        // returns without effect; the Impl is the target so the destructor's cancelTarget removes
        // all of them.
        const uint64_t gen = generation;
        return clock->schedule(
            delay, queue,
            [w, gen, fn] {
                auto s = w.lock();
                if (!s || s->impl_->generation != gen) return;
                fn(*s->impl_);
            },
            repeat, {}, this);
    }

    void cancelTimer(base::TimerId& id) {
        if (id) clock->cancel(id);
        id = 0;
    }

    XMPPJID jid() const {
        std::lock_guard<std::mutex> lock(settingsMutex);
        return myJID;
    }

    std::string domain() const {
        std::lock_guard<std::mutex> lock(settingsMutex);
        // The JID's domain wins over the host name; this is the to of the stream header, while the
        // TCP host prefers hostName.
        return myJID.domain().empty() ? hostName : myJID.domain();
    }

    bool transportOpen() const {
        const XMPPStreamState s = state.load();
        // True only between the transport's connect and the start of a close.
        return transport && s != XMPPStreamState::Disconnected &&
               s != XMPPStreamState::Connecting && s != XMPPStreamState::Disconnecting;
    }

    // Stanzas from outside the stream's own work go only over a stream that
    // is ready for them; negotiation elements whenever the connection is up.
    bool maySend(const base::XmlElementPtr& element, bool internal) const {
        const XMPPStreamState s = state.load();
        if (s == XMPPStreamState::Disconnected || s == XMPPStreamState::Connecting ||
            s == XMPPStreamState::Disconnecting)
            return false;
        // A caller off the queue may send stanzas only once the stream is Connected or
        // Authenticated: a message during Negotiating is refused, while work on the queue (a
        // mechanism, a feature) may send at any open state.
        if (!internal && XMPPStanzas::isStanza(element))
            return s == XMPPStreamState::Connected || s == XMPPStreamState::Authenticated;
        return true;
    }

    // ------------------------------------------------------------------ connect

    bool connect(XMPPError* error) {
        // Only from Disconnected; a stream that is Disconnecting must finish closing first.
        if (state != XMPPStreamState::Disconnected) {
            if (error) *error = {1, "Attempting to connect while already connected or connecting."};
            return false;
        }
        std::string host;
        uint16_t port;
        XMPPTransportFactory factory;
        {
            std::lock_guard<std::mutex> lock(settingsMutex);
            if (myJID.empty()) {
                if (error) *error = {2, "You must set myJID before calling connect."};
                return false;
            }
            // An empty host name falls back to the JID's domain; the TLS peer name is chosen the
            // same way.
            host = hostName.empty() ? myJID.domain() : hostName;
            port = hostPort;
            factory = transportFactory;
            streamId.clear();
        }
        // Any timer or transport event left over from the previous connection now fails its
        // generation check.
        ++generation;
        state = XMPPStreamState::Connecting;
        secure = false;
        BLOG(Info, "connecting to " << host << ":" << port);
        report([](XMPPStreamDelegate& d, XMPPStream& s) { d.xmppStreamWillConnect(s); });

        // A new transport is made for every connection; its events are bound to this generation.
        transport = factory();
        connectTimer = schedule(kConnectTimeout, [](Impl& d) { d.onConnectTimeout(); });
        transport->open(host, port, queue, transportEvents());
        return true;
    }

    XMPPTransport::Events transportEvents() {
        std::weak_ptr<XMPPStream> w = self;
        const uint64_t gen = generation;
        // Each event runs only if the stream lives, the generation still matches and a transport
        // is present, so events after closeWithError are dropped.
        auto with = [w, gen](auto fn) {
            return [w, gen, fn](auto&&... args) {
                auto s = w.lock();
                if (!s || s->impl_->generation != gen || !s->impl_->transport) return;
                fn(*s->impl_, std::forward<decltype(args)>(args)...);
            };
        };
        XMPPTransport::Events events;
        events.connected = with([](Impl& d) { d.onTransportConnected(); });
        events.read = with([](Impl& d, std::string data) { d.onRead(std::move(data)); });
        events.written = with([](Impl& d, uint64_t id) { d.onWritten(id); });
        events.secured = with([](Impl& d) { d.onSecured(); });
        events.closed = with([](Impl& d, const std::string& e) { d.onTransportClosed(e); });
        return events;
    }

    void onConnectTimeout() {
        // The transport may have connected in the meantime, which leaves Connecting.
        if (state != XMPPStreamState::Connecting) return;
        BLOG(Warn, "connect timed out");
        report([](XMPPStreamDelegate& d, XMPPStream& s) { d.xmppStreamConnectDidTimeout(s); });
        closeWithError("Connect timed out");
    }

    void onTransportConnected() {
        cancelTimer(connectTimer);
        if (state != XMPPStreamState::Connecting) return;
        state = XMPPStreamState::Opening;
        lastSendReceiveTime = clock->now();
        // The send redactor is reset once per connection, the receive redactor on every stream
        // restart.
        sendRedactor.reset();
        restart();
    }

    // A new stream header and a fresh parser; the answer must come in 10 s.
    void restart() {
        // When this runs from an element handler (after SASL success), the parser drops the rest
        // of the chunk being fed.
        parser.reset();
        recvRedactor.reset();
        negotiating = false;
        cancelTimer(negotiationTimer);
        // The header has no pending entry, so its confirmation resolves nothing by itself.
        writeText(XMPPStanzas::streamHeader(domain()), {});
        cancelTimer(readTimer);
        readTimer = schedule(kReadStartTimeout, [](Impl& d) {
            d.readTimer = 0;
            d.closeWithError("Read timed out");
        });
        requestRead();
    }

    void requestRead() {
        // No read is asked for while a TLS handshake is pending; onSecured's restart asks for the
        // next one.
        if (!transport || readOutstanding || tlsPending) return;
        if (state == XMPPStreamState::Disconnected || state == XMPPStreamState::Connecting) return;
        readOutstanding = true;
        transport->read();
    }

    // ------------------------------------------------------------------ read path

    void onRead(std::string data) {
        readOutstanding = false;
        cancelTimer(readTimer);
        lastSendReceiveTime = clock->now();
        bytesReceived += data.size();
        const uint64_t gen = generation;
        // The list is copied so a preprocessor can remove itself; a preprocessor that closes or
        // reconnects the stream ends the read at once.
        for (XMPPStreamPreprocessor* p : std::vector<XMPPStreamPreprocessor*>(preprocessors)) {
            data = p->processInputData(data);
            if (gen != generation || !transport) return;
        }
        // A preprocessor may return nothing yet, for example while it waits for more bytes; the
        // next read is still requested.
        if (!data.empty()) {
            if (base::Logger::shared().level() <= base::LogLevel::Debug)
                BLOG(Debug, "RECV: " << recvRedactor.redact(data));
            // Reports made by the parser handlers are gathered while the chunk is fed and handed
            // out together afterwards.
            batching = true;
            const bool fed = parser.feed(data);
            batching = false;
            // Flushed even on failure, so reports made before the refusal still reach the
            // delegates before the disconnect.
            flushReports();
            if (!fed) {
                // A handler may already have closed the stream during the feed.
                if (gen != generation || !transport) return;
                BLOG(Warn, "refused input from the server: " << parser.error());
                closeWithStreamError(parser.refusalCondition(), "XML refused: " + parser.error());
                return;
            }
        }
        // A handler may have closed or reconnected the stream; otherwise the next read is
        // requested.
        if (gen != generation || !transport) return;
        requestRead();
    }

    void onStreamOpen(const base::XmlElementPtr& header) {
        {
            std::lock_guard<std::mutex> lock(settingsMutex);
            // Replaced on every stream restart with the id of the newest header.
            streamId = header->attributeValue("id");
        }
        negotiating = true;
        // After a SASL restart the state stays Binding; only a first header moves Opening to
        // Negotiating.
        if (state == XMPPStreamState::Opening) state = XMPPStreamState::Negotiating;
        // The features must follow the header.
        armNegotiationTimer();
    }

    void onStreamClose() {
        // The server closing after our own close ends with the reason we chose, not with a
        // server-side error.
        if (state == XMPPStreamState::Disconnecting) {
            closeWithError(closeAfterWriteError);
            return;
        }
        closeWithError(lastStreamError.empty() ? "Stream closed by the server"
                                               : "Stream error: " + lastStreamError);
    }

    void onElement(const base::XmlElementPtr& element) {
        if (state == XMPPStreamState::Disconnected) return;
        if (XMPPStanzas::isStreamError(element)) {
            // A stream error is only recorded and reported; the stream closes when the server ends
            // it or the transport closes, and the condition becomes the reason.
            lastStreamError = XMPPStanzas::streamErrorCondition(element);
            if (lastStreamError.empty()) lastStreamError = "undefined-condition";
            BLOG(Warn, "stream error from the server: " << lastStreamError);
            report([element](XMPPStreamDelegate& d, XMPPStream& s) {
                d.xmppStreamDidReceiveError(s, element);
            });
            return;
        }
        if (negotiating) {
            handleNegotiationElement(element);
            return;
        }
        if (state == XMPPStreamState::Authenticating) {
            handleAuthElement(element);
            return;
        }
        // Tracked replies are handled even while Disconnecting; other stanzas then are dropped.
        if (element->name() == "iq" && handleTrackedIQ(element)) return;
        if (state == XMPPStreamState::Disconnecting) return;
        const std::string& name = element->name();
        if (name == "iq")
            receiveIQ(element);
        else if (name == "message")
            report([element](XMPPStreamDelegate& d, XMPPStream& s) {
                d.xmppStreamDidReceiveMessage(s, element);
            });
        else if (name == "presence")
            report([element](XMPPStreamDelegate& d, XMPPStream& s) {
                d.xmppStreamDidReceivePresence(s, element);
            });
        else
            BLOG(Info, "ignored element <" << name << ">");
    }

    bool handleTrackedIQ(const base::XmlElementPtr& iq) {
        const std::string type = iq->attributeValue("type");
        if (type != "result" && type != "error") return false;
        auto it = iqHandlers.find(iq->attributeValue("id"));
        if (it == iqHandlers.end()) return false;
        // Moved out and erased before the call, so the handler can add entries to the same map
        // (the bind retry does).
        auto handler = std::move(it->second);
        iqHandlers.erase(it);
        handler(iq);
        return true;
    }

    void receiveIQ(const base::XmlElementPtr& iq) {
        bool answered = false;
        // Pings are answered here, but the delegates still see them.
        if (XMPPStanzas::isPingRequest(iq)) {
            writeElement(XMPPStanzas::resultFor(iq), {});
            answered = true;
        }
        const bool request = XMPPStanzas::isRequest(iq);
        const uint64_t gen = generation;
        std::weak_ptr<XMPPStream> w = self;
        auto s = strong();
        if (!s) return;
        flushReports();  // keeps the delegates' view in order
        delegates.ask([s, iq](XMPPStreamDelegate& d) { return d.xmppStreamDidReceiveIQ(*s, iq); },
                      queue, [w, gen, iq, answered, request](bool any, bool) {
                          auto st = w.lock();
                          // An error reply goes out only for a get or set that no delegate claimed
                          // and that was not a ping; for example an unknown get with no delegate
                          // returning true gets service-unavailable.
                          if (!st || any || answered || !request) return;
                          Impl& d = *st->impl_;
                          // The delegates answer later; by then the stream may have closed or
                          // reconnected.
                          if (d.generation != gen || !d.transportOpen()) return;
                          d.writeElement(XMPPStanzas::serviceUnavailableFor(iq), {});
                      });
    }

    // ------------------------------------------------------------------ negotiation

    void handleNegotiationElement(const base::XmlElementPtr& element) {
        // While starttls awaits an answer, the next element is that answer whatever it is.
        if (awaitingStartTLS) {
            handleStartTLSAnswer(element);
            return;
        }
        // Registered handlers see negotiation elements first; the first that takes one ends the
        // search, and one that ends negotiation stops the loop.
        for (XMPPElementHandler* h : std::vector<XMPPElementHandler*>(elementHandlers)) {
            if (h->handleElement(element)) return;
            if (!negotiating) return;
        }
        if (element->name() == "features" && element->xmlns() == kStreamsNS) {
            handleStreamFeatures(element);
            return;
        }
        BLOG(Info, "ignored element <" << element->name() << "> during negotiation");
    }

    void handleStreamFeatures(const base::XmlElementPtr& f) {
        cancelTimer(negotiationTimer);
        features = f;
        // TLS is always taken when offered on a plain stream; after the handshake secure is set,
        // so the next features skip this.
        if (f->child("starttls", kTLSNS) && !secure) {
            awaitingStartTLS = true;
            writeElement(XMPPStanzas::startTLS(), {});
            armNegotiationTimer();  // for the server's proceed
            return;
        }
        // When legacy iq-auth is offered, feature plugins are skipped and the stream counts as
        // connected at once.
        if (!f->child("auth", kIQAuthFeatureNS)) {
            const uint64_t gen = generation;
            for (const auto& feature : std::vector<std::shared_ptr<XMPPFeature>>(featureList)) {
                // The first feature that takes the features holds negotiation open; finishing it
                // goes through resumeNegotiation(), and the timer closes the stream if that does
                // not come in time.
                if (feature->handleFeatures(f)) {
                    if (gen == generation && negotiating) armNegotiationTimer();
                    return;
                }
                // A feature that declined may still have closed or restarted the stream.
                if (gen != generation || !negotiating) return;
            }
        }
        finishFeatures();
    }

    void armNegotiationTimer() {
        cancelTimer(negotiationTimer);
        negotiationTimer = schedule(kReadStartTimeout, [](Impl& d) {
            d.negotiationTimer = 0;
            // Fires only if negotiation is still under way when the time is up.
            if (d.negotiating) d.closeWithError("Stream negotiation timed out");
        });
    }

    void finishFeatures() {
        cancelTimer(negotiationTimer);
        negotiating = false;
        // After a SASL restart, features mean binding: bind when offered, otherwise authenticated
        // at once.
        if (saslDone) {
            if (features && features->child("bind", kBindNS))
                startBinding();
            else
                finishAuthentication();
            return;
        }
        state = XMPPStreamState::Connected;
        // Keep-alive starts at the first Connected and is kept through authentication.
        if (!keepAliveTimer) startKeepAlive();
        BLOG(Info, "stream connected");
        report([](XMPPStreamDelegate& d, XMPPStream& s) { d.xmppStreamDidConnect(s); });
    }

    void handleStartTLSAnswer(const base::XmlElementPtr& element) {
        awaitingStartTLS = false;
        cancelTimer(negotiationTimer);  // the handshake has a time limit of its own
        // Anything but a proceed in the TLS namespace, failure included, ends the connection.
        if (element->name() != "proceed" || element->xmlns() != kTLSNS) {
            closeWithError("The server refused to start TLS");
            return;
        }
        tlsPending = true;
        // A shared value object so each delegate, called in turn, can change the settings before
        // the handshake.
        auto settings = std::make_shared<base::Value>(base::Value::object());
        {
            std::lock_guard<std::mutex> lock(settingsMutex);
            (*settings)["peerName"] = hostName.empty() ? myJID.domain() : hostName;
            if (!caFile.empty()) (*settings)["caFile"] = caFile;
            (*settings)["allowInvalid"] = false;
        }
        auto s = strong();
        if (!s) return;
        std::weak_ptr<XMPPStream> w = self;
        const uint64_t gen = generation;
        flushReports();
        // The delegates run one after another on their own queues, and then the handshake starts
        // on the stream queue if the connection is still the same.
        delegates.chain(
            [s, settings](XMPPStreamDelegate& d) { d.xmppStreamWillSecureWithSettings(*s, *settings); },
            queue, [w, gen, settings] {
                auto st = w.lock();
                if (!st || st->impl_->generation != gen || !st->impl_->transport) return;
                st->impl_->startTLS(*settings);
            });
    }

    void startTLS(const base::Value& v) {
        XMPPTLSSettings settings;
        // Values of the wrong type are ignored: a delegate that sets allowInvalid to a string
        // leaves it false.
        if (v.contains("peerName") && v["peerName"].is_string()) settings.peerName = v["peerName"];
        if (v.contains("caFile") && v["caFile"].is_string()) settings.caFile = v["caFile"];
        if (v.contains("allowInvalid") && v["allowInvalid"].is_boolean())
            settings.allowInvalid = v["allowInvalid"];
        if (settings.allowInvalid) BLOG(Warn, "TLS certificate check is off for this connection");
        // Reads are held off while the handshake runs; this timer alone bounds it.
        tlsTimer = schedule(kReadStartTimeout, [](Impl& d) {
            d.tlsTimer = 0;
            d.closeWithError("TLS handshake timed out");
        });
        transport->startTLS(settings);
    }

    void onSecured() {
        cancelTimer(tlsTimer);
        tlsPending = false;
        // Marked secure before the restart so the new features do not offer starttls again.
        secure = true;
        BLOG(Info, "stream secured with TLS");
        report([](XMPPStreamDelegate& d, XMPPStream& s) { d.xmppStreamDidSecure(s); });
        restart();
    }

    // ------------------------------------------------------------------ authentication

    // A credential that a listener could read or replay stays off a stream
    // without TLS unless the server's setting allows it.
    bool unencryptedLoginRefused() const {
        std::lock_guard<std::mutex> lock(settingsMutex);
        return !secure && !allowUnencryptedLogin;
    }

    std::vector<std::string> offeredMechanisms() const {
        std::vector<std::string> out;
        if (!features) return out;
        if (auto mechs = features->child("mechanisms", kSASLNS)) {
            // The mechanism names are taken in the order the server lists them.
            for (const auto& m : mechs->childrenNamed("mechanism")) out.push_back(m->text());
        }
        return out;
    }

    bool offers(const std::string& mechanism) const {
        const auto mechs = offeredMechanisms();
        return std::find(mechs.begin(), mechs.end(), mechanism) != mechs.end();
    }

    int32_t currentLoginType() const {
        std::lock_guard<std::mutex> lock(settingsMutex);
        return loginType;
    }

    bool authenticate(const std::string& password, XMPPError* error) {
        if (state != XMPPStreamState::Connected) {
            if (error) *error = {1, "Please wait until the stream is connected."};
            return false;
        }
        if (jid().empty()) {
            if (error) *error = {2, "You must set myJID before calling authenticate:error:."};
            return false;
        }
        std::unique_ptr<XMPPSASLAuthentication> mechanism;
        const int32_t type = currentLoginType();
        CustomMechanismFactory factory;
        {
            std::lock_guard<std::mutex> lock(settingsMutex);
            factory = customFactory;
        }
        // Order of choice: with type 0 only the custom factory; otherwise DIGEST-MD5 when offered,
        // then PLAIN only with type 1, then legacy iq-auth. For example, type 2 with only PLAIN
        // offered and no iq-auth finds nothing and fails with code 4.
        if (type == 0) {
            if (factory) mechanism = factory(owner, password);
        } else if (offers(XMPPDigestMD5Authentication::kMechanismName)) {
            mechanism = std::make_unique<XMPPDigestMD5Authentication>(owner, password);
        } else if (type == 1 && offers(XMPPPlainAuthentication::kMechanismName)) {
            mechanism = std::make_unique<XMPPPlainAuthentication>(owner, password);
        } else if (features && features->child("auth", kIQAuthFeatureNS)) {
            mechanism = std::make_unique<XMPPDeprecatedAuthentication>(owner, password);
        }
        const auto notAuthenticated = [](XMPPStreamDelegate& d, XMPPStream& s,
                                         const base::XmlElementPtr& f) {
            d.xmppStreamDidNotAuthenticate(s, f);
        };
        if (!mechanism) {
            refuse(error, {4, "No suitable authentication method found"}, "invalid-mechanism",
                   notAuthenticated);
            return false;
        }
        // Refused before anything is written, so the credential never reaches a stream without TLS
        // unless allowed.
        if (mechanism->revealsCredentials() && unencryptedLoginRefused()) {
            refuseCredentials(error, notAuthenticated);
            return false;
        }
        // Installed and Authenticating before start(), so the server's answer is routed to
        // handleAuthElement.
        auth = std::move(mechanism);
        state = XMPPStreamState::Authenticating;
        BLOG(Info, "authenticating with " << auth->mechanismName());
        std::string reason;
        if (!auth->start(&reason)) {
            auth.reset();
            // start() may have closed the stream through a failed write, so the state goes back
            // only if it is still Authenticating.
            if (state == XMPPStreamState::Authenticating) state = XMPPStreamState::Connected;
            refuse(error, {3, reason.empty() ? "The mechanism could not start." : reason}, "aborted",
                   notAuthenticated);
            return false;
        }
        return true;
    }

    template <typename F>
    void refuseCredentials(XMPPError* error, F reportFailure) {
        refuse(error, {5, "Refusing to send credentials over an unencrypted stream."},
               "encryption-required", reportFailure);
    }

    // Answers the caller with the error and tells the delegates, with a SASL
    // failure element (the condition and the error's text), that nothing
    // came of the attempt.
    template <typename F>
    void refuse(XMPPError* error, const XMPPError& why, const char* condition, F reportFailure) {
        // The failure element is made up here, not received; delegates cannot tell the two apart
        // by shape.
        BLOG(Warn, why.message);
        if (error) *error = why;
        auto failure = base::XmlElement::create("failure", kSASLNS);
        failure->addChild(condition);
        failure->addChild("text")->setText(why.message);
        report([failure, reportFailure](XMPPStreamDelegate& d, XMPPStream& s) {
            reportFailure(d, s, failure);
        });
    }

    void handleAuthElement(const base::XmlElementPtr& element) {
        if (!auth) return;
        const uint64_t gen = generation;
        const XMPPHandleAuthResponse result = auth->handleAuth(element);
        // The mechanism may have written and closed the stream while handling the element.
        if (gen != generation || state != XMPPStreamState::Authenticating) return;
        switch (result) {
            case XMPPHandleAuthResponse::Continue:
                return;
            case XMPPHandleAuthResponse::Failed: {
                BLOG(Info, "authentication failed");
                auth.reset();
                state = XMPPStreamState::Connected;
                report([element](XMPPStreamDelegate& d, XMPPStream& s) {
                    d.xmppStreamDidNotAuthenticate(s, element);
                });
                return;
            }
            case XMPPHandleAuthResponse::Success: {
                // Read before the mechanism is released below.
                const bool restartNeeded =
                    auth->shouldResendOpeningNegotiationAfterSuccessfulAuthentication();
                // The legacy login chooses the resource itself, so the JID takes it over.
                if (auto* legacy = dynamic_cast<XMPPDeprecatedAuthentication*>(auth.get())) {
                    std::lock_guard<std::mutex> lock(settingsMutex);
                    myJID = XMPPJID(myJID.user(), myJID.domain(), legacy->resource());
                }
                auth.reset();
                // Tells finishFeatures that the next features lead to binding.
                saslDone = true;
                state = XMPPStreamState::Binding;
                if (restartNeeded)
                    restart();
                else
                    finishAuthentication();
                return;
            }
        }
    }

    void startBinding() {
        state = XMPPStreamState::Binding;
        // After one refusal the retry binds without a resource, so the server picks one.
        const std::string resource = bindRetried ? std::string() : jid().resource();
        const std::string id = "bind_" + XMPPStream::generateUUID();
        // Captures this; the map is cleared on close, so the callback never outlives the
        // connection.
        iqHandlers[id] = [this](const base::XmlElementPtr& iq) { handleBindAnswer(iq); };
        writeElement(XMPPStanzas::bindRequest(id, resource), {});
    }

    void handleBindAnswer(const base::XmlElementPtr& iq) {
        if (iq->attributeValue("type") == "result") {
            auto bind = iq->child("bind", kBindNS);
            if (bind) {
                // The JID the server returns replaces ours; an unparsable or missing jid keeps the
                // old one.
                if (auto bound = XMPPJID::parse(bind->childText("jid"))) {
                    std::lock_guard<std::mutex> lock(settingsMutex);
                    myJID = *bound;
                }
            }
            auto session = features ? features->child("session", kSessionNS) : nullptr;
            // A session is requested only when offered without an optional child.
            if (session && !session->child("optional")) {
                const std::string id = "session_" + XMPPStream::generateUUID();
                iqHandlers[id] = [this](const base::XmlElementPtr& answer) {
                    if (answer->attributeValue("type") == "result") {
                        finishAuthentication();
                    } else {
                        failBinding(answer, "Session establishment refused");
                    }
                };
                writeElement(XMPPStanzas::sessionRequest(id), {});
                return;
            }
            finishAuthentication();
            return;
        }
        // A refusal with a resource of our own gets one retry without it; a second refusal, or one
        // without a resource, fails.
        if (!bindRetried && !jid().resource().empty()) {
            // The server would not take our resource: let it choose one.
            BLOG(Info, "resource refused; binding again without one");
            bindRetried = true;
            startBinding();
            return;
        }
        failBinding(iq, "Resource binding refused");
    }

    void failBinding(const base::XmlElementPtr& answer, const std::string& error) {
        report([answer](XMPPStreamDelegate& d, XMPPStream& s) {
            d.xmppStreamDidNotAuthenticate(s, answer);
        });
        // A failed bind or session closes the connection; there is no fallback to Connected.
        closeWithError(error);
    }

    void finishAuthentication() {
        // Cleared so a later restart on this connection is not taken for a SASL restart.
        saslDone = false;
        state = XMPPStreamState::Authenticated;
        // Started here only when the stream never passed through Connected on this connection.
        if (!keepAliveTimer) startKeepAlive();
        BLOG(Info, "authenticated as " << jid().full());
        report([](XMPPStreamDelegate& d, XMPPStream& s) { d.xmppStreamDidAuthenticate(s); });
    }

    bool registerAccount(const std::string& password, XMPPError* error) {
        if (state != XMPPStreamState::Connected) {
            if (error) *error = {1, "Please wait until the stream is connected."};
            return false;
        }
        const XMPPJID j = jid();
        if (j.user().empty()) {
            if (error) *error = {2, "You must set myJID before calling registerWithPassword:error:."};
            return false;
        }
        // Needs the register feature from the last features; the request carries the user from the
        // JID and the password.
        if (!features || !features->child("register", kRegisterFeatureNS)) {
            if (error) *error = {3, "The server does not support in band registration."};
            return false;
        }
        // The password goes out as plain text, so the same unencrypted-stream rule as for
        // revealing mechanisms applies.
        if (unencryptedLoginRefused()) {
            refuseCredentials(error, [](XMPPStreamDelegate& d, XMPPStream& s,
                                        const base::XmlElementPtr& f) {
                d.xmppStreamDidNotRegister(s, f);
            });
            return false;
        }
        const std::string id = "reg_" + XMPPStream::generateUUID();
        // Any answer that is not a result, error included, is reported as a failed registration.
        iqHandlers[id] = [this](const base::XmlElementPtr& iq) {
            if (iq->attributeValue("type") == "result") {
                report([](XMPPStreamDelegate& d, XMPPStream& s) { d.xmppStreamDidRegister(s); });
            } else {
                report([iq](XMPPStreamDelegate& d, XMPPStream& s) {
                    d.xmppStreamDidNotRegister(s, iq);
                });
            }
        };
        writeElement(XMPPStanzas::registerRequest(id, j.user(), password), {});
        return true;
    }

    // ------------------------------------------------------------------ write path

    void send(const base::XmlElementPtr& element, XMPPElementReceiptPtr receipt) {
        if (!element) {
            // A null element fails the receipt and reports nothing.
            if (receipt) receipt->signalFailure();
            return;
        }
        if (onQueue()) {
            // Work on the queue counts as internal, so it may send stanzas during negotiation and
            // binding.
            sendNow(element, std::move(receipt), true);
            return;
        }
        // Checked here to fail fast, and again in sendNow, since the state may change before the
        // posted task runs.
        if (!maySend(element, false)) {
            failSend(element, receipt, kNotConnected);
            return;
        }
        post([element, receipt](Impl& d) { d.sendNow(element, receipt, false); });
    }

    void sendNow(const base::XmlElementPtr& element, XMPPElementReceiptPtr receipt, bool internal) {
        if (!transport || !maySend(element, internal)) {
            failSend(element, receipt, kNotConnected);
            return;
        }
        writeElement(element, std::move(receipt));
        // Sending a stream error ends the stream: our close follows once the error is written.
        if (XMPPStanzas::isStreamError(element) && state != XMPPStreamState::Disconnecting) {
            // A stream error ends the stream (RFC 6120, 4.9.1.1).
            const std::string condition = XMPPStanzas::streamErrorCondition(element);
            closeAfterSending("Stream error sent: " + (condition.empty() ? "undefined" : condition));
        }
    }

    void writeElement(const base::XmlElementPtr& element, XMPPElementReceiptPtr receipt) {
        writeText(element->toString(), PendingWrite{std::move(receipt), element});
    }

    void writeText(const std::string& text, PendingWrite pending) {
        if (!transport) {
            failSend(pending.element, pending.receipt, kNotConnected);
            return;
        }
        if (base::Logger::shared().level() <= base::LogLevel::Debug)
            BLOG(Debug, "SEND: " << sendRedactor.redact(text));
        std::string data = text;
        const uint64_t gen = generation;
        // The list is copied so a preprocessor can remove itself; if it closes or reconnects the
        // stream, the write fails.
        for (XMPPStreamPreprocessor* p : std::vector<XMPPStreamPreprocessor*>(preprocessors)) {
            data = p->processOutputData(data);
            if (gen != generation || !transport) {
                failSend(pending.element, pending.receipt, kNotConnected);
                return;
            }
        }
        if (data.empty() && !text.empty()) {
            // Dropping it would leave the peer's decoder out of step.
            failSend(pending.element, pending.receipt, "Outgoing data could not be processed");
            // The write is failed before the close so the receipt and report carry this reason.
            closeWithError("Outgoing data could not be processed");
            return;
        }
        bytesSent += data.size();
        // Ids start at 1; a header or keep-alive write gets an id too but no entry.
        const uint64_t id = ++nextWriteId;
        if (pending.receipt || pending.element) pendingWrites.emplace(id, std::move(pending));
        transport->write(std::move(data), id);
    }

    void onWritten(uint64_t id) {
        lastSendReceiveTime = clock->now();
        // Confirmations are cumulative: with writes 3, 4 and 5 waiting, a confirmation of 4
        // resolves 3 and 4.
        while (!pendingWrites.empty() && pendingWrites.begin()->first <= id) {
            PendingWrite w = std::move(pendingWrites.begin()->second);
            pendingWrites.erase(pendingWrites.begin());
            if (w.receipt) w.receipt->signalSuccess();
            if (w.element) reportSent(w.element);
        }
        // Once the write holding the stream close is confirmed, the connection is closed with the
        // saved reason.
        if (closeAfterWriteId && id >= closeAfterWriteId) closeWithError(closeAfterWriteError);
    }

    void reportSent(const base::XmlElementPtr& e) {
        const std::string& n = e->name();
        // Only stanzas are reported as sent; negotiation elements and stream errors are not.
        if (!XMPPStanzas::isStanza(e)) return;
        report([e, n](XMPPStreamDelegate& d, XMPPStream& s) {
            if (n == "iq")
                d.xmppStreamDidSendIQ(s, e);
            else if (n == "message")
                d.xmppStreamDidSendMessage(s, e);
            else
                d.xmppStreamDidSendPresence(s, e);
        });
    }

    void failSend(const base::XmlElementPtr& e, const XMPPElementReceiptPtr& receipt,
                  const std::string& error) {
        if (receipt) receipt->signalFailure();
        // The receipt fails for any element; only stanzas are reported to the delegates.
        if (!e || !XMPPStanzas::isStanza(e)) return;
        const std::string n = e->name();
        report([e, n, error](XMPPStreamDelegate& d, XMPPStream& s) {
            if (n == "iq")
                d.xmppStreamDidFailToSendIQ(s, e, error);
            else if (n == "message")
                d.xmppStreamDidFailToSendMessage(s, e, error);
            else
                d.xmppStreamDidFailToSendPresence(s, e, error);
        });
    }

    void sendRaw(const std::string& text) {
        // Raw text is preprocessed like any write but never tracked or reported.
        if (!transportOpen()) return;
        writeText(text, {});
    }

    // ------------------------------------------------------------------ keep-alive

    void startKeepAlive() {
        // Cancelled first, so calling it again applies a new interval.
        cancelTimer(keepAliveTimer);
        double interval;
        {
            std::lock_guard<std::mutex> lock(settingsMutex);
            interval = keepAliveInterval;
        }
        // An interval of zero or less turns keep-alive off.
        if (interval <= 0) return;
        // Ticks at a quarter of the interval: with 120 s it ticks every 30 s and writes a single
        // space once nothing was sent or received for 120 s.
        keepAliveTimer = schedule(interval / 4, [](Impl& d) { d.keepAliveTick(); }, interval / 4);
    }

    void keepAliveTick() {
        const XMPPStreamState s = state.load();
        // No keep-alive while the stream is still opening or negotiating.
        if (s != XMPPStreamState::Connected && s != XMPPStreamState::Authenticating &&
            s != XMPPStreamState::Binding && s != XMPPStreamState::Authenticated)
            return;
        double interval;
        {
            std::lock_guard<std::mutex> lock(settingsMutex);
            interval = keepAliveInterval;
        }
        const double elapsed = clock->now() - lastSendReceiveTime.load();
        // A negative elapsed time (the clock went back) also sends a space.
        if (elapsed < 0 || elapsed >= interval) writeText(" ", {});
    }

    // ------------------------------------------------------------------ closing

    void closeAfterSending(const std::string& error) {
        // Disconnecting stops further stanzas and tells onTransportClosed and onStreamClose to use
        // the saved reason.
        state = XMPPStreamState::Disconnecting;
        closeAfterWriteError = error;
        const uint64_t before = nextWriteId;
        writeText(kStreamClose, {});
        // A failed write of the close tag may already have closed the stream.
        if (!transport) return;  // the write itself closed the stream
        // The id of the close tag's write: with nextWriteId 7 before, the close is write 8, and
        // its confirmation closes the connection.
        closeAfterWriteId = nextWriteId > before ? nextWriteId : before;
        cancelTimer(closeTimer);
        // Closes anyway if the transport never confirms the write.
        closeTimer = schedule(kDisconnectAfterSendingTimeout, [](Impl& d) {
            d.closeTimer = 0;
            d.closeWithError(d.closeAfterWriteError);
        });
    }

    void closeWithStreamError(const std::string& condition, const std::string& error) {
        if (state == XMPPStreamState::Disconnected) return;
        // Stopped first, so no more of the refused input is handled.
        parser.stop();
        // Without a transport, before the TCP connect, or with a close already under way, the
        // connection is dropped without a stream error.
        if (!transport || state == XMPPStreamState::Connecting ||
            state == XMPPStreamState::Disconnecting) {
            closeWithError(error);
            return;
        }
        writeElement(XMPPStanzas::streamError(condition), {});
        // The error write may itself have closed the stream.
        if (transport) closeAfterSending(error);
    }

    void onTransportClosed(const std::string& error) {
        // A close we asked for ends with our reason, not with the transport's.
        if (state == XMPPStreamState::Disconnecting) {
            closeWithError(closeAfterWriteError);
            return;
        }
        closeWithError(error.empty() ? "Connection closed" : error);
    }

    void disconnect(bool afterSending) {
        const XMPPStreamState s = state.load();
        if (s == XMPPStreamState::Disconnected) return;
        // Reported before the close, so delegates hear that the disconnect was asked for before
        // they see it happen.
        report([](XMPPStreamDelegate& d, XMPPStream& st) { d.xmppStreamWasToldToDisconnect(st); });
        if (!afterSending || s == XMPPStreamState::Connecting || !transport) {
            closeWithError("");
            return;
        }
        // A close already under way (a stream error we sent) goes on, but its reason is cleared so
        // the disconnect reports no error.
        if (s == XMPPStreamState::Disconnecting) {
            closeAfterWriteError.clear();
            return;
        }
        closeAfterSending("");
    }

    void closeWithError(std::string error) {  // by value: callers pass members it clears
        // Runs once per connection: the Disconnected state set below makes any re-entry return
        // here.
        if (state == XMPPStreamState::Disconnected) return;
        BLOG(Info, "disconnected" << (error.empty() ? std::string() : ": " + error));
        for (base::TimerId* t : {&connectTimer, &readTimer, &keepAliveTimer, &negotiationTimer,
                                 &closeTimer, &tlsTimer})
            cancelTimer(*t);
        ++generation;  // late events of this connection are dropped
        // The transport is taken out first, so transport events still on their way find none and
        // return.
        XMPPTransportPtr old = std::move(transport);
        if (old) old->close();
        parser.stop();
        auth.reset();
        features.reset();
        negotiating = awaitingStartTLS = tlsPending = saslDone = bindRetried = false;
        readOutstanding = false;
        secure = false;
        lastStreamError.clear();
        iqHandlers.clear();
        closeAfterWriteId = 0;
        closeAfterWriteError.clear();
        // Taken out before failing them, so a delegate that writes again cannot add to the list
        // being failed.
        auto pending = std::move(pendingWrites);
        pendingWrites.clear();
        // Disconnected before the reports so a delegate may call connect() again on the next
        // attempt.
        state = XMPPStreamState::Disconnected;
        const std::string why = error.empty() ? std::string("Disconnected") : error;
        // Each pending write fails with the close reason, or "Disconnected" when none was given.
        for (auto& [id, w] : pending) failSend(w.element, w.receipt, why);
        report([error](XMPPStreamDelegate& d, XMPPStream& s) { d.xmppStreamDidDisconnect(s, error); });
        old.reset();  // joins the transport's thread, if any
    }
};

// ---------------------------------------------------------------------- XMPPStream

XMPPStream::XMPPStream(base::ClockPtr clock)
    : impl_(std::make_unique<Impl>(*this, std::move(clock), nullptr)) {}

// A stream needs create() to set its weak self; without it, reports and posted tasks find no
// stream.
std::shared_ptr<XMPPStream> XMPPStream::create(base::ClockPtr clock) {
    return create(std::move(clock), nullptr);
}

std::shared_ptr<XMPPStream> XMPPStream::create(base::ClockPtr clock,
                                               XMPPTransportFactory transportFactory) {
    std::shared_ptr<XMPPStream> stream(new XMPPStream(std::move(clock)));
    // Set before the stream is returned, so no timer or transport event can run without it.
    stream->impl_->self = stream;
    if (transportFactory) stream->impl_->transportFactory = std::move(transportFactory);
    return stream;
}

XMPPStream::~XMPPStream() {
    // The Impl is the target of every timer scheduled through schedule(), so all are cancelled. No
    // delegate hears of this disconnect, since strong() already fails.
    impl_->clock->cancelTarget(impl_.get());
    if (impl_->transport) impl_->transport->close();
    impl_->transport.reset();
    // Pending receipts fail; stanzas are not reported as failed here.
    for (auto& [id, w] : impl_->pendingWrites) {
        if (w.receipt) w.receipt->signalFailure();
    }
}

void XMPPStream::addDelegate(XMPPStreamDelegate* delegate, base::QueuePtr queue) {
    impl_->delegates.add(delegate, std::move(queue));
}

void XMPPStream::removeDelegate(XMPPStreamDelegate* delegate) {
    impl_->delegates.remove(delegate);
}

void XMPPStream::setMyJID(const XMPPJID& jid) {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    impl_->myJID = jid;
}

XMPPJID XMPPStream::myJID() const {
    return impl_->jid();
}

void XMPPStream::setHostName(const std::string& host) {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    impl_->hostName = host;
}

std::string XMPPStream::hostName() const {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    return impl_->hostName;
}

void XMPPStream::setHostPort(uint16_t port) {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    impl_->hostPort = port;
}

uint16_t XMPPStream::hostPort() const {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    return impl_->hostPort;
}

void XMPPStream::setTrustedCAFile(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    impl_->caFile = path;
}

void XMPPStream::setAllowUnencryptedLogin(bool allow) {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    impl_->allowUnencryptedLogin = allow;
}

bool XMPPStream::allowUnencryptedLogin() const {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    return impl_->allowUnencryptedLogin;
}

bool XMPPStream::isSecure() const {
    return impl_->secure.load();
}

bool XMPPStream::connectWithTimeout(double timeout, XMPPError* error) {
    // The TCP connect is limited to 8 s whatever the caller asks for.
    (void)timeout;
    bool ok = false;
    XMPPError e;
    // Synchronous on the stream queue, so the answer and any error are known on return; the
    // connect itself completes later.
    impl_->run([&] { ok = impl_->connect(&e); });
    if (!ok && error) *error = e;
    return ok;
}

void XMPPStream::disconnect() {
    // Without sending: the connection is dropped at once, and pending writes fail.
    impl_->run([this] { impl_->disconnect(false); });
}

void XMPPStream::disconnectAfterSending() {
    // Waits for the stream close tag to be written before dropping the connection.
    impl_->run([this] { impl_->disconnect(true); });
}

XMPPStreamState XMPPStream::state() const {
    return impl_->state.load();
}

bool XMPPStream::isDisconnected() const {
    return state() == XMPPStreamState::Disconnected;
}

bool XMPPStream::isConnecting() const {
    const XMPPStreamState s = state();
    // Opening and Negotiating count as connecting, so the reconnect module treats a stream still
    // negotiating as an attempt under way.
    return s == XMPPStreamState::Connecting || s == XMPPStreamState::Opening ||
           s == XMPPStreamState::Negotiating;
}

bool XMPPStream::isConnected() const {
    const XMPPStreamState s = state();
    return s == XMPPStreamState::Connected || s == XMPPStreamState::Authenticating ||
           s == XMPPStreamState::Binding || s == XMPPStreamState::Authenticated;
}

bool XMPPStream::isAuthenticated() const {
    return state() == XMPPStreamState::Authenticated;
}

bool XMPPStream::authenticateWithPassword(const std::string& password, XMPPError* error) {
    bool ok = false;
    XMPPError e;
    impl_->run([&] { ok = impl_->authenticate(password, &e); });
    if (!ok && error) *error = e;
    return ok;
}

bool XMPPStream::registerWithPassword(const std::string& password, XMPPError* error) {
    bool ok = false;
    XMPPError e;
    impl_->run([&] { ok = impl_->registerAccount(password, &e); });
    if (!ok && error) *error = e;
    return ok;
}

void XMPPStream::setLoginType(int32_t type) {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    impl_->loginType = type;
}

int32_t XMPPStream::loginType() const {
    return impl_->currentLoginType();
}

void XMPPStream::setCustomMechanismFactory(CustomMechanismFactory factory) {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    impl_->customFactory = std::move(factory);
}

bool XMPPStream::supportsVelkoLdapAuthentication() const {
    // True exactly when the login type is 0.
    return loginType() == 0;
}

bool XMPPStream::supportsPlainAuthentication() const {
    // Needs both login type 1 and the mechanism among the last offered features.
    if (loginType() != 1) return false;
    bool offered = false;
    // Features are touched only on the stream queue, so the check runs there.
    impl_->run([&] { offered = impl_->offers(XMPPPlainAuthentication::kMechanismName); });
    return offered;
}

bool XMPPStream::supportsDigestMD5Authentication() const {
    bool offered = false;
    impl_->run([&] { offered = impl_->offers(XMPPDigestMD5Authentication::kMechanismName); });
    return offered;
}

bool XMPPStream::supportsDeprecatedNonSASLAuthentication() const {
    bool offered = false;
    impl_->run([&] {
        // Reads the last features received on the current connection; false when none have been
        // received yet.
        offered = impl_->features && impl_->features->child("auth", kIQAuthFeatureNS);
    });
    return offered;
}

std::vector<std::string> XMPPStream::supportedAuthenticationMechanisms() const {
    std::vector<std::string> out;
    impl_->run([&] { out = impl_->offeredMechanisms(); });
    return out;
}

void XMPPStream::sendElement(const base::XmlElementPtr& element) {
    // No receipt: a failed send is only reported to the delegates, and only for stanzas.
    impl_->send(element, nullptr);
}

XMPPElementReceiptPtr XMPPStream::sendElementWithReceipt(const base::XmlElementPtr& element) {
    auto receipt = std::make_shared<XMPPElementReceipt>();
    impl_->send(element, receipt);
    return receipt;
}

void XMPPStream::sendRawString(const std::string& text) {
    // On the queue the text goes out at once; otherwise it is posted and sent only if the
    // connection is still open then.
    if (impl_->onQueue()) {
        impl_->sendRaw(text);
        return;
    }
    impl_->post([text](Impl& d) { d.sendRaw(text); });
}

void XMPPStream::restartStream() {
    impl_->run([this] {
        // A new header and parser; the server's new features then go through negotiation as
        // before.
        if (impl_->transportOpen()) impl_->restart();
    });
}

void XMPPStream::resumeNegotiation() {
    impl_->run([this] {
        // Ends a negotiation held open by a feature; it does nothing once negotiation is over.
        if (impl_->negotiating && impl_->features && impl_->transportOpen())
            impl_->finishFeatures();
    });
}

std::string XMPPStream::streamId() const {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    return impl_->streamId;
}

void XMPPStream::addFeature(const std::shared_ptr<XMPPFeature>& feature) {
    if (!feature) return;
    impl_->run([&] {
        auto& list = impl_->featureList;
        // Each feature is kept once; the list is tried in the order added.
        if (std::find(list.begin(), list.end(), feature) == list.end()) list.push_back(feature);
    });
}

void XMPPStream::removeFeature(const std::shared_ptr<XMPPFeature>& feature) {
    impl_->run([&] {
        auto& list = impl_->featureList;
        list.erase(std::remove(list.begin(), list.end(), feature), list.end());
    });
}

void XMPPStream::addStreamPreprocessor(XMPPStreamPreprocessor* preprocessor) {
    if (!preprocessor) return;
    impl_->run([&] {
        auto& list = impl_->preprocessors;
        // The stream keeps only the pointer; the preprocessor stays in use until removed.
        if (std::find(list.begin(), list.end(), preprocessor) == list.end())
            list.push_back(preprocessor);
    });
}

void XMPPStream::removeStreamPreprocessor(XMPPStreamPreprocessor* preprocessor) {
    impl_->run([&] {
        auto& list = impl_->preprocessors;
        list.erase(std::remove(list.begin(), list.end(), preprocessor), list.end());
    });
}

void XMPPStream::addElementHandler(XMPPElementHandler* handler) {
    if (!handler) return;
    impl_->run([&] {
        auto& list = impl_->elementHandlers;
        if (std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(handler);
    });
}

void XMPPStream::removeElementHandler(XMPPElementHandler* handler) {
    impl_->run([&] {
        auto& list = impl_->elementHandlers;
        list.erase(std::remove(list.begin(), list.end(), handler), list.end());
    });
}

std::vector<std::string> XMPPStream::supportedCompressionMethods() const {
    std::vector<std::string> out;
    impl_->run([&] {
        const XMPPStreamState s = impl_->state.load();
        // Nothing while negotiating or before a negotiation has finished; the answer comes from
        // the features kept since then.
        if (impl_->negotiating || !impl_->features || s == XMPPStreamState::Disconnected ||
            s == XMPPStreamState::Connecting || s == XMPPStreamState::Opening ||
            s == XMPPStreamState::Negotiating)
            return;
        if (auto offer = impl_->features->child("compression", kCompressFeatureNS)) {
            for (const auto& m : offer->childrenNamed("method")) out.push_back(m->text());
        }
    });
    return out;
}

bool XMPPStream::supportsCompressionMethod(const std::string& method) const {
    const auto methods = supportedCompressionMethods();
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

void XMPPStream::setKeepAliveInterval(double seconds) {
    {
        std::lock_guard<std::mutex> lock(impl_->settingsMutex);
        impl_->keepAliveInterval = seconds;
    }
    // The new interval applies now only if keep-alive is running; otherwise it is read at the next
    // start.
    impl_->post([](Impl& d) {
        if (d.keepAliveTimer) d.startKeepAlive();
    });
}

double XMPPStream::keepAliveInterval() const {
    std::lock_guard<std::mutex> lock(impl_->settingsMutex);
    return impl_->keepAliveInterval;
}

double XMPPStream::lastSendReceiveTime() const {
    return impl_->lastSendReceiveTime.load();
}

uint64_t XMPPStream::numberOfBytesSent() const {
    return impl_->bytesSent.load();
}

uint64_t XMPPStream::numberOfBytesReceived() const {
    return impl_->bytesReceived.load();
}

std::string XMPPStream::generateUUID() {
    std::string uuid = base::Uuid::random();
    // Dashes removed, letters upper-cased: "3f2a-9c" becomes "3F2A9C".
    uuid.erase(std::remove(uuid.begin(), uuid.end(), '-'), uuid.end());
    std::transform(uuid.begin(), uuid.end(), uuid.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return uuid;
}

base::QueuePtr XMPPStream::streamQueue() const {
    return impl_->queue;
}

const base::ClockPtr& XMPPStream::clock() const {
    return impl_->clock;
}

void XMPPStream::runOnStreamQueue(const std::function<void()>& task) const {
    // Runs inline when already on the stream queue, otherwise waits for the queue to run it.
    impl_->run(task);
}
