#pragma once
#include "xmpp/stream/XMPPElementHandler.h"
#include "xmpp/stream/XMPPFeature.h"
#include "xmpp/stream/XMPPStreamPreprocessor.h"

#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Stream compression (XEP-0138, method "zlib"): asks for it when the server
// offers it on a stream without TLS, and once the server agrees deflates
// everything written and inflates everything read, from the restarted
// stream header on.
class XMPPCompression : public XMPPFeature, public XMPPStreamPreprocessor, public XMPPElementHandler {
public:
    enum State : int32_t { None = 0, Requested = 1, Active = 2, Unsupported = 3, SetupFailed = 4 };

    static constexpr const char* kFeatureNamespace = "http://jabber.org/features/compress";
    static constexpr const char* kProtocolNamespace = "http://jabber.org/protocol/compress";
    // Inflate output area, and the most one read may inflate to.
    static constexpr size_t kOutputLength = 1310700;
    static constexpr size_t kMaxInflatedPerRead = 8 * 1024 * 1024;
    static constexpr size_t kInflateStep = 256;

    XMPPCompression();
    ~XMPPCompression() override;
    XMPPCompression(const XMPPCompression&) = delete;
    XMPPCompression& operator=(const XMPPCompression&) = delete;

    // The methods this module can use, best first.
    static std::vector<std::string> supportedCompressionMethods();

    void activate(const std::shared_ptr<XMPPStream>& stream) override;
    void deactivate() override;
    bool handleFeatures(const base::XmlElementPtr& features) override;
    bool handleCompressionMethods(const base::XmlElementPtr& features);
    bool handleElement(const base::XmlElementPtr& element) override;
    bool handleCompressed(const base::XmlElementPtr& element);
    bool handleFailure(const base::XmlElementPtr& element);

    // Fresh zlib states for a compressed connection.
    void prepareCompression();
    void endCompression();

    std::string processOutputData(const std::string& data) override;
    std::string processInputData(const std::string& data) override;
    static bool handleStreamError(const std::string& data);
    // Tells the server its data could not be inflated; the stream error
    // ends the connection.
    void sendStreamError();
    void startStream();
    void endStream();

    std::string compressionMethod() const;
    void setCompressionMethod(const std::string& method);
    int32_t compressionState() const { return compressionState_.load(); }
    void setCompressionState(int32_t state) { compressionState_.store(state); }

private:
    // After a deflate failure: nothing more is written, the connection ends.
    void failConnection();

    z_stream inflation_{};
    z_stream deflation_{};
    bool inflationReady_ = false;
    bool deflationReady_ = false;
    std::vector<unsigned char> outputBuffer_;
    uint32_t outputLength_ = kOutputLength;
    std::atomic<int32_t> compressionState_{None};
    bool inflationEnded_ = false;
    // Set after a zlib failure: nothing more is read (or written).
    std::atomic<bool> inputBroken_{false};
    std::atomic<bool> outputBroken_{false};
    mutable std::mutex methodMutex_;
    std::string compressionMethod_;
};
