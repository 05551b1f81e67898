// Reading a recorded stream of 100,000 message stanzas: through the XMPP
// stream (parse, build elements, dispatch to a delegate) against libxml2's
// bare push parser on the same bytes, plain and zlib-compressed.
#include "xmpp/stream/XMPPStream.h"
#include "xmpp/stream/XMPPTransport.h"

#include "base/SerialQueue.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Both the number of stanzas written into the recording and the count the delegate waits for, so a
// connection ends only after every stanza has reached the delegate.
constexpr int kStanzas = 100000;
// Size of one replayed read; the compressed recording has one piece per plain chunk, so both
// variants make the same number of reads.
constexpr size_t kChunk = 64 * 1024;

const std::string& recordedStream() {
    // Built once, on first use; the benchmarks then share it.
    static const std::string bytes = [] {
        std::string s =
            "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
            "xmlns:stream='http://etherx.jabber.org/streams' id='bench' from='localhost' "
            "version='1.0'><stream:features/>";
        for (int i = 0; i < kStanzas; ++i) {
            const std::string n = std::to_string(i);
            // Each stanza carries its index twice and an escaped ampersand, so every parse decodes
            // an entity and the body length grows with the digits of the index.
            s += "<message type='chat' from='bob@localhost/V[1.0]_P[IOS]' to='alice@localhost/res' id='" +
                 n + "'><body msgType='1' maType='1' id='" + n +
                 "'>Hello Alice, this is message number " + n +
                 " &amp; it carries a little text.</body></message>";
        }
        return s;
    }();
    return bytes;
}

std::vector<std::string> chunks(const std::string& bytes) {
    std::vector<std::string> out;
    // The last piece holds the remainder: 150 KiB would give 64, 64 and 22 KiB.
    for (size_t pos = 0; pos < bytes.size(); pos += kChunk) out.push_back(bytes.substr(pos, kChunk));
    return out;
}

// The server's deflater: one zlib stream, a sync flush per read-sized piece.
const std::vector<std::string>& compressedChunks() {
    // One deflate stream spans all pieces, so a piece may refer back to earlier ones; the sync
    // flush ends each piece on a byte boundary, letting one inflater decode the pieces in order.
    static const std::vector<std::string> out = [] {
        std::vector<std::string> result;
        z_stream z{};
        // Level 9 is zlib's highest compression level.
        deflateInit(&z, 9);
        std::vector<unsigned char> buf(2 * kChunk + 1024);
        for (const std::string& piece : chunks(recordedStream())) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
            z.avail_in = static_cast<uInt>(piece.size());
            std::string produced;
            do {
                z.next_out = buf.data();
                z.avail_out = static_cast<uInt>(buf.size());
                deflate(&z, Z_SYNC_FLUSH);
                // What deflate wrote is the buffer size less the room it left; a buffer filled to
                // the end means more output may be pending, so the loop goes round again.
                produced.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
            } while (z.avail_out == 0);
            result.push_back(std::move(produced));
        }
        deflateEnd(&z);
        return result;
    }();
    return out;
}

// Inflates whatever it is given, as one zlib stream.
class Inflater {
public:
    // The state persists across calls, so pieces must arrive in order from the stream's start;
    // each connection or parse needs a fresh Inflater.
    Inflater() { inflateInit(&z_); }
    ~Inflater() { inflateEnd(&z_); }
    std::string inflate(const std::string& in) {
        std::string out;
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z_.avail_in = static_cast<uInt>(in.size());
        do {
            z_.next_out = buf_;
            z_.avail_out = sizeof(buf_);
            ::inflate(&z_, Z_SYNC_FLUSH);
            out.append(reinterpret_cast<char*>(buf_), sizeof(buf_) - z_.avail_out);
        } while (z_.avail_out == 0);
        return out;
    }

private:
    z_stream z_{};
    // The 256 KiB buffer lives inside the object, so every Inflater and InflatingPreprocessor
    // carries it.
    unsigned char buf_[256 * 1024];
};

class InflatingPreprocessor : public XMPPStreamPreprocessor {
public:
    // Only incoming bytes are inflated; outgoing bytes pass through unchanged.
    std::string processInputData(const std::string& data) override { return inflater_.inflate(data); }
    std::string processOutputData(const std::string& data) override { return data; }

private:
    Inflater inflater_;
};

// Replays the recorded chunks, one per read.
class ReplayTransport : public XMPPTransport {
public:
    // Holds a reference to the chunks, so the vector must outlive every transport made on it.
    explicit ReplayTransport(const std::vector<std::string>& chunks) : chunks_(chunks) {}
    void open(const std::string&, uint16_t, base::QueuePtr queue, Events events) override {
        queue_ = std::move(queue);
        events_ = std::move(events);
        // Posted rather than called, so connected fires on the queue after open has returned.
        queue_->async([cb = events_.connected] { cb(); });
    }
    void read() override {
        // Once every chunk has been handed out, reads deliver nothing more.
        if (next_ >= chunks_.size()) return;
        queue_->async([cb = events_.read, data = chunks_[next_++]]() mutable { cb(std::move(data)); });
    }
    // Written bytes are dropped; only the completion is reported, by id.
    void write(std::string, uint64_t id) override {
        queue_->async([cb = events_.written, id] { cb(id); });
    }
    void startTLS(const XMPPTLSSettings&) override {}
    // Makes every later read a no-op.
    void close() override { next_ = chunks_.size(); }
    bool isSecure() const override { return false; }

private:
    const std::vector<std::string>& chunks_;
    size_t next_ = 0;
    base::QueuePtr queue_;
    Events events_;
};

class CountingDelegate : public XMPPStreamDelegate {
public:
    // Reads each body so the stanza's element is used, and signals once the last expected stanza
    // arrives.
    void xmppStreamDidReceiveMessage(XMPPStream&, const base::XmlElementPtr& m) override {
        bytes_ += m->childText("body").size();
        std::lock_guard<std::mutex> lock(mutex_);
        if (++count_ == kStanzas) cv_.notify_all();
    }
    void waitForAll() {
        std::unique_lock<std::mutex> lock(mutex_);
        // Blocks until the count reaches kStanzas; the predicate also covers the case where it was
        // reached before waiting began.
        cv_.wait(lock, [&] { return count_ >= kStanzas; });
    }
    size_t bytes() const { return bytes_; }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int count_ = 0;
    size_t bytes_ = 0;
};

// One stream for the whole run, as in the client; each iteration is one
// connection that reads the recording to its end.
void readThroughStream(benchmark::State& state, const std::vector<std::string>& replay,
                       bool compressed, size_t rawSize) {
    auto delegateQueue = base::SerialQueue::create("benchDelegateQueue");
    // The factory makes a new transport on the same replay for each connection.
    auto stream = XMPPStream::create(base::Clock::shared(), [&replay] {
        return std::make_shared<ReplayTransport>(replay);
    });
    stream->setMyJID(XMPPJID("alice", "localhost", "res"));
    for (auto _ : state) {
        CountingDelegate delegate;
        InflatingPreprocessor inflater;
        // Delegate and inflater are locals of the iteration, so they are added here and removed
        // again after the disconnect.
        stream->addDelegate(&delegate, delegateQueue);
        if (compressed) stream->addStreamPreprocessor(&inflater);
        XMPPError error;
        stream->connectWithTimeout(10, &error);
        delegate.waitForAll();
        stream->disconnect();
        stream->removeDelegate(&delegate);
        if (compressed) stream->removeStreamPreprocessor(&inflater);
        // An empty sync on the serial delegate queue returns only after earlier delegate calls
        // have run, before the delegate goes out of scope.
        delegateQueue->sync([] {});
        benchmark::DoNotOptimize(delegate.bytes());
    }
    // Counts raw bytes in both variants, so plain and compressed throughput compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rawSize));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStanzas));
}

void bareParse(benchmark::State& state, bool compressed) {
    const auto plain = chunks(recordedStream());
    const auto& input = compressed ? compressedChunks() : plain;
    // Empty SAX2 callbacks: libxml2 does the full parse and calls them, but nothing is built,
    // giving the bare parsing cost.
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, int,
                            const xmlChar**, int, int, const xmlChar**) {};
    sax.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    sax.characters = [](void*, const xmlChar*, int) {};
    for (auto _ : state) {
        Inflater inflater;
        // A fresh push parser each iteration, with network access turned off.
        xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
        for (const std::string& chunk : input) {
            // Inflating inside the timed loop charges the decompression to the bare side as well.
            const std::string data = compressed ? inflater.inflate(chunk) : chunk;
            // Terminate is never set, so the parser is not asked to finish the stream.
            xmlParseChunk(ctxt, data.data(), static_cast<int>(data.size()), 0);
        }
        // Reading wellFormed keeps the parse from being optimised away.
        benchmark::DoNotOptimize(ctxt->wellFormed);
        xmlFreeParserCtxt(ctxt);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * recordedStream().size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStanzas));
}

void BM_BareLibxml2Plain(benchmark::State& state) {
    bareParse(state, false);
}

void BM_XmppStreamPlain(benchmark::State& state) {
    // Static, so the chunks outlive the transports that reference them.
    static const auto replay = chunks(recordedStream());
    readThroughStream(state, replay, false, recordedStream().size());
}

void BM_BareLibxml2Compressed(benchmark::State& state) {
    bareParse(state, true);
}

void BM_XmppStreamCompressed(benchmark::State& state) {
    readThroughStream(state, compressedChunks(), true, recordedStream().size());
}

}  // namespace

// Real time, because the stream's work runs on queues rather than only on the benchmark's thread.
BENCHMARK(BM_BareLibxml2Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XmppStreamPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareLibxml2Compressed)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XmppStreamCompressed)->Unit(benchmark::kMillisecond)->UseRealTime();

// Supplies main; this binary prints no store summary.
BENCHMARK_MAIN();
