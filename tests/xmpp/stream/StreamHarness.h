#pragma once
#include "MemoryWire.h"
#include "RecordingStreamDelegate.h"

#include "xmpp/stream/XMPPStream.h"

#include "base/VirtualClock.h"

#include <memory>
#include <string>

// A stream on a MemoryWire and a VirtualClock, with a recording delegate,
// and the server's side of a login scripted in a few calls.
class StreamHarness {
public:
    StreamHarness();
    ~StreamHarness();

    static std::string serverHeader(const std::string& id = "mem-stream");
    static std::string features(const std::string& inner);

    // Connects and answers up to the connected report.
    bool connect(const std::string& featuresInner = "");
    // Connects, logs in with PLAIN and binds alice@localhost/res.
    bool login();
    // The id of the first element written since `from` whose id starts with
    // `prefix` (waits for it).
    std::string waitForId(const std::string& prefix, size_t from = 0, double seconds = 10);
    // Every task queued so far on the stream's and the recorder's queues has run.
    void barrier();

    std::shared_ptr<base::VirtualClock> clock = std::make_shared<base::VirtualClock>();
    std::shared_ptr<MemoryWire> wire = MemoryWire::create();
    std::unique_ptr<RecordingStreamDelegate> rec = std::make_unique<RecordingStreamDelegate>();
    XMPPStreamPtr stream;
};
