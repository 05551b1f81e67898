/*
 * Implements zlib stream compression as a stream feature, an element handler and a byte
 * preprocessor at once. Negotiation runs from handleFeatures to handleCompressionMethods, which
 * sends <compress>; handleElement then routes <compressed>, which sets up fresh zlib states and
 * restarts the stream, or <failure>, which resumes negotiation without compression. Once active,
 * processOutputData deflates every write and processInputData inflates every read in 256-byte
 * input steps. These paths share compressionState_, the broken flags and the zlib states, and a
 * zlib error on either side sets the flags so that later data is dropped.
 */
#include "xmpp/engine/XMPPCompression.h"

#include "xmpp/stream/XMPPStream.h"

#include "base/Logger.h"

#include <algorithm>
#include <new>

namespace {

constexpr const char* kStreamsNamespace = "http://etherx.jabber.org/streams";
constexpr const char* kStreamErrorsNamespace = "urn:ietf:params:xml:ns:xmpp-streams";
// The 14 characters of this prefix are exactly the length handleStreamError compares.
constexpr const char* kStreamErrorPrefix = "<stream:error>";

std::string zlibMessage(const z_stream& z) { return z.msg ? z.msg : ""; }

}  // namespace

// The inflate output area is allocated once at full size and reused by every inflate call.
XMPPCompression::XMPPCompression() : outputBuffer_(kOutputLength, 0) {}

// endCompression only ends zlib states whose init succeeded, so destroying an object that never
// compressed calls no zlib end function.
XMPPCompression::~XMPPCompression() { endCompression(); }

std::vector<std::string> XMPPCompression::supportedCompressionMethods() { return {"zlib"}; }

// Resetting the state to None lets a reused feature negotiate again. The object registers both to
// see <compressed> and <failure> and to transform raw bytes.
void XMPPCompression::activate(const std::shared_ptr<XMPPStream>& stream) {
    XMPPFeature::activate(stream);
    compressionState_.store(None);
    inputBroken_.store(false);
    outputBroken_.store(false);
    if (stream) {
        stream->addElementHandler(this);
        stream->addStreamPreprocessor(this);
    }
}

void XMPPCompression::deactivate() {
    if (auto stream = xmppStream()) {
        stream->removeElementHandler(this);
        stream->removeStreamPreprocessor(this);
    }
    XMPPFeature::deactivate();
}

bool XMPPCompression::handleFeatures(const base::XmlElementPtr& features) {
    return handleCompressionMethods(features);
}

bool XMPPCompression::handleCompressionMethods(const base::XmlElementPtr& features) {
    // Asks at most once per activation: any state other than None, including a recorded failure,
    // stops a second request.
    if (!features || compressionState_.load() != None) return false;
    // On a TLS stream the acceptance would not be taken (handleCompressed):
    // never leave the negotiation half done by asking.
    auto stream = xmppStream();
    if (stream && stream->isSecure()) return false;
    auto offer = features->child("compression", kFeatureNamespace);
    if (!offer) return false;
    // The outer loop walks this client's list, so its order of preference wins over the order in
    // which the server lists its methods.
    for (const auto& wanted : supportedCompressionMethods()) {
        for (const auto& method : offer->childrenNamed("method")) {
            if (method->stringValue() != wanted) continue;
            setCompressionMethod(wanted);
            // The state becomes Requested before sending, so a fast <compressed> reply already
            // finds it set.
            compressionState_.store(Requested);
            auto request = base::XmlElement::create("compress", kProtocolNamespace);
            request->addChild("method")->setText(wanted);
            if (stream) stream->sendElement(request);
            return true;
        }
    }
    return false;
}

bool XMPPCompression::handleElement(const base::XmlElementPtr& element) {
    if (!element || element->xmlns() != kProtocolNamespace) return false;
    // Every element in the protocol namespace goes to handleCompressed first. handleFailure only
    // claims elements named "failure", so an unrequested <compressed> ends up unhandled.
    return handleCompressed(element) || handleFailure(element);
}

bool XMPPCompression::handleCompressed(const base::XmlElementPtr& element) {
    auto stream = xmppStream();
    if (stream && stream->isSecure()) return false;
    // A <compressed> that arrives when nothing was requested is ignored.
    if (compressionState_.load() != Requested || element->name() != "compressed") return false;
    compressionState_.store(Active);
    // Fresh zlib states are ready before the restart, so the new stream header is already
    // deflated.
    prepareCompression();
    startStream();
    return true;
}

bool XMPPCompression::handleFailure(const base::XmlElementPtr& element) {
    if (element->name() != "failure") return false;
    std::string reason;
    if (element->child("unsupported-method")) {
        // A failure with neither known child returns false and leaves the state at Requested.
        compressionState_.store(Unsupported);
        reason = "unsupported-method";
    } else if (element->child("setup-failed")) {
        compressionState_.store(SetupFailed);
        reason = "setup-failed";
    } else {
        return false;
    }
    BLOG(Warn, "Compression Failure: " << reason);
    // Go on without compression instead of waiting for features that the
    // server will not send again.
    if (auto stream = xmppStream()) {
        std::weak_ptr<XMPPStream> weak = stream;
        // Posted to the stream's queue through a weak reference, so negotiation resumes after this
        // handler returns and the task does not keep the stream alive.
        stream->streamQueue()->async([weak] {
            if (auto s = weak.lock()) s->resumeNegotiation();
        });
    }
    return true;
}

void XMPPCompression::prepareCompression() {
    // Ends any earlier zlib states first, so a second negotiation does not leak them. Level 9 is
    // zlib's best compression. An init failure is only recorded in the Ready flags and surfaces on
    // the first data.
    endCompression();
    inflation_ = z_stream{};
    deflation_ = z_stream{};
    inflationReady_ = inflateInit(&inflation_) == Z_OK;
    deflationReady_ = deflateInit(&deflation_, 9) == Z_OK;
    inflationEnded_ = false;
    inputBroken_.store(false);
    outputBroken_.store(false);
}

void XMPPCompression::endCompression() {
    if (inflationReady_) inflateEnd(&inflation_);
    if (deflationReady_) deflateEnd(&deflation_);
    inflationReady_ = false;
    deflationReady_ = false;
    inflation_ = z_stream{};
    deflation_ = z_stream{};
}

std::string XMPPCompression::processOutputData(const std::string& data) {
    // Before compression is active, bytes pass unchanged, the <compress> request among them.
    if (compressionState_.load() != Active) return data;
    if (outputBroken_.load()) return {};
    // An empty write yields nothing, so no empty flush block is sent.
    if (data.empty()) return {};
    if (!deflationReady_) {
        BLOG(Error, "Deflation failed:" << Z_STREAM_ERROR << "()");
        failConnection();
        return {};
    }
    try {
        // deflateBound plus 16 bytes of headroom for the flush marker usually lets one deflate
        // call finish the whole write.
        std::string out(deflateBound(&deflation_, static_cast<uLong>(data.size())) + 16, '\0');
        size_t produced = 0;
        deflation_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        deflation_.avail_in = static_cast<uInt>(data.size());
        for (;;) {
            deflation_.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            deflation_.avail_out = static_cast<uInt>(out.size() - produced);
            // Z_PARTIAL_FLUSH pushes out all pending output, so the server can inflate each write
            // without waiting for the next one.
            const int rc = deflate(&deflation_, Z_PARTIAL_FLUSH);
            produced = out.size() - deflation_.avail_out;
            // Z_BUF_ERROR only means no progress was possible, so it is not fatal; the loop ends
            // on its own once output room is left.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                BLOG(Error, "Deflation failed:" << rc << "(" << zlibMessage(deflation_) << ")");
                failConnection();
                return {};
            }
            // A full buffer may hold back the rest of the flush.
            if (deflation_.avail_out != 0) break;
            // Doubling keeps the bytes already made, and the next pass appends after them at
            // offset produced.
            out.resize(out.size() * 2);
        }
        out.resize(produced);
        return out;
    } catch (const std::bad_alloc&) {
        BLOG(Error, "Cannot alloca enough memory");
        failConnection();
        return {};
    }
}

std::string XMPPCompression::processInputData(const std::string& data) {
    // A read that starts with a plain stream error prefix passes through unchanged even while
    // compression is active.
    if (handleStreamError(data)) return data;
    if (compressionState_.load() != Active) return data;
    if (inputBroken_.load()) return {};

    // Logs the error, marks input as broken, tells the server, and returns "" so each caller can
    // return its result directly.
    auto fail = [this](int rc, const std::string& why) {
        BLOG(Error, "Inflation failed: " << rc << "(" << why << ")");
        inputBroken_.store(true);
        sendStreamError();
        return std::string();
    };
    // After the peer's Z_STREAM_END, any further non-empty data is an error.
    if (!inflationReady_ || (inflationEnded_ && !data.empty())) {
        return fail(Z_STREAM_ERROR, "no inflation stream");
    }

    std::string result;
    size_t offset = 0;
    while (offset < data.size()) {
        // Example: 600 bytes are fed in steps of 256, 256 and 88 bytes, and only the last step
        // uses Z_SYNC_FLUSH.
        const size_t step = std::min(kInflateStep, data.size() - offset);
        const bool last = offset + step == data.size();
        inflation_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
        inflation_.avail_in = static_cast<uInt>(step);
        for (;;) {
            inflation_.next_out = outputBuffer_.data();
            inflation_.avail_out = outputLength_;
            const int rc = inflate(&inflation_, last ? Z_SYNC_FLUSH : Z_NO_FLUSH);
            const size_t produced = outputLength_ - inflation_.avail_out;
            // Z_BUF_ERROR with nothing produced and no input left just means this step has been
            // fully consumed.
            if (rc == Z_BUF_ERROR && produced == 0 && inflation_.avail_in == 0) break;
            if (rc != Z_OK && rc != Z_STREAM_END) return fail(rc, zlibMessage(inflation_));
            // Caps the total inflated per read at 8 MiB, so highly compressible input cannot grow
            // the result without limit.
            if (result.size() + produced > kMaxInflatedPerRead) {
                return fail(Z_DATA_ERROR, "inflated data over the limit of one read");
            }
            result.append(reinterpret_cast<const char*>(outputBuffer_.data()), produced);
            if (rc == Z_STREAM_END) {
                // The peer ended its compressed stream; nothing may follow.
                inflationEnded_ = true;
                if (inflation_.avail_in != 0 || !last) return fail(rc, "data after the end of the stream");
                return result;
            }
            // Input is used up and output room is left, so inflate has nothing more to give for
            // this step.
            if (inflation_.avail_in == 0 && inflation_.avail_out != 0) break;
            // No output while both input and room remain would repeat forever, so it fails
            // instead.
            if (produced == 0 && inflation_.avail_in != 0 && inflation_.avail_out != 0) {
                return fail(Z_BUF_ERROR, "no progress");
            }
        }
        offset += step;
    }
    return result;
}

bool XMPPCompression::handleStreamError(const std::string& data) {
    // Compares at most 14 bytes from position 0; shorter data compares unequal and returns false.
    return data.compare(0, 14, kStreamErrorPrefix) == 0;
}

void XMPPCompression::sendStreamError() {
    auto stream = xmppStream();
    if (!stream) return;
    // The error carries both the standard stream condition and the compression protocol's
    // processing-failed child.
    auto error = base::XmlElement::create("error", kStreamsNamespace);
    error->setPrefix("stream");
    error->addChild("undefined-condition", kStreamErrorsNamespace);
    auto failure = error->addChild("failure", kProtocolNamespace);
    failure->addChild("processing-failed", kProtocolNamespace);
    // A stream error ends the stream: the stream writes the closing tag after
    // it and closes the connection as lost, so reconnection can take over.
    stream->sendElement(error);
}

void XMPPCompression::startStream() {
    if (auto stream = xmppStream()) stream->restartStream();
}

void XMPPCompression::endStream() {
    if (auto stream = xmppStream()) stream->sendRawString("</stream:stream>");
}

std::string XMPPCompression::compressionMethod() const {
    // The method string is not atomic like the state, so it has a mutex of its own.
    std::lock_guard<std::mutex> lock(methodMutex_);
    return compressionMethod_;
}

void XMPPCompression::setCompressionMethod(const std::string& method) {
    std::lock_guard<std::mutex> lock(methodMutex_);
    compressionMethod_ = method;
}

void XMPPCompression::failConnection() {
    // The deflater's state is lost: anything written now would be garbage
    // to the server. Every later write yields nothing, and the stream closes
    // a connection whose output could not be processed.
    outputBroken_.store(true);
    // Input is marked broken too, so reads stop along with writes.
    inputBroken_.store(true);
}
