/*
 * Checks the whitespace keep-alive of a connected stream in virtual time. The fixture connects,
 * lets queued work finish and clears the written buffer, so each 30 s step sees only what that
 * step wrote. The tests show one space after 120 s without traffic, that a received stanza
 * restarts that wait, that the space passes through output preprocessors, and that disconnecting
 * leaves no pending timers.
 */
#include "StreamHarness.h"

#include <gtest/gtest.h>

namespace {

// Advances virtual time in the keep-alive's 30 s steps and says whether a
// lone space was written during that step.
class KeepAlive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.connect());
        h.barrier();
        h.wire->clearWritten();
    }

    bool stepWroteSpace() {
        h.clock->advance(30);
        h.barrier();
        const std::string w = h.wire->written();
        h.wire->clearWritten();
        if (w.empty()) return false;
        // Any output in a step must be exactly one space; other traffic in a step fails the test.
        EXPECT_EQ(w, " ");
        return true;
    }

    StreamHarness h;
};

TEST_F(KeepAlive, WritesASpaceAfter120SecondsOfSilence) {
    EXPECT_EQ(h.stream->keepAliveInterval(), 120);
    EXPECT_FALSE(stepWroteSpace());  // 30
    EXPECT_FALSE(stepWroteSpace());  // 60
    EXPECT_FALSE(stepWroteSpace());  // 90
    EXPECT_TRUE(stepWroteSpace());   // 120
    // The space itself is traffic: the next one after another 120 s.
    EXPECT_FALSE(stepWroteSpace());
    EXPECT_FALSE(stepWroteSpace());
    EXPECT_FALSE(stepWroteSpace());
    EXPECT_TRUE(stepWroteSpace());  // 240
}

TEST_F(KeepAlive, ReceivedTrafficPostponesIt) {
    EXPECT_FALSE(stepWroteSpace());  // 30
    EXPECT_FALSE(stepWroteSpace());  // 60
    h.wire->push("<presence from='bob@localhost/x'/>");
    ASSERT_TRUE(h.rec->waitFor("DidReceivePresence"));
    EXPECT_FALSE(stepWroteSpace());  // 90
    EXPECT_FALSE(stepWroteSpace());  // 120: only 60 s since the presence
    EXPECT_FALSE(stepWroteSpace());  // 150
    EXPECT_TRUE(stepWroteSpace());   // 180
}

TEST_F(KeepAlive, GoesThroughThePreprocessors) {
    struct Marker : XMPPStreamPreprocessor {
        std::string processInputData(const std::string& d) override { return d; }
        std::string processOutputData(const std::string& d) override { return "[" + d + "]"; }
    } marker;
    h.stream->addStreamPreprocessor(&marker);
    // Three steps bring the clock to 90 s with the marker already installed; the fourth reaches
    // 120 s and the space comes out wrapped by processOutputData.
    for (int i = 0; i < 3; ++i) h.clock->advance(30);
    h.barrier();
    h.wire->clearWritten();
    h.clock->advance(30);
    h.barrier();
    EXPECT_EQ(h.wire->written(), "[ ]");
    h.stream->removeStreamPreprocessor(&marker);
}

TEST_F(KeepAlive, StopsWithTheConnection) {
    h.stream->disconnect();
    ASSERT_TRUE(h.rec->waitFor("DidDisconnect"));
    // No timer is left on the clock after the disconnect, so the keep-alive cannot fire again.
    EXPECT_EQ(h.clock->pendingCount(), 0u);
}

}  // namespace
