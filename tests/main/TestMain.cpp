// The main() of every test program without Qt: GoogleTest's, then the
// background work the last test left behind is let finish before the
// process tears its static objects and libraries down under it.
#include "base/BackgroundWork.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    base::BackgroundWork::waitUntilIdle(10);
    return rc;
}
