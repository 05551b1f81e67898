// The main() of every test program without Qt: GoogleTest's, then the
// background work the last test left behind is let finish before the
// process tears its static objects and libraries down under it.
#include "base/BackgroundWork.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    base::BackgroundWork::waitUntilIdle(10);
    // The queues' worker threads stay alive to the end. Qt frees what it
    // keeps for such threads among its static objects, and the threads free
    // it again when they end: a test program ends here, with its report
    // written, and leaves static teardown out.
    std::fflush(nullptr);
    std::_Exit(rc);
}
