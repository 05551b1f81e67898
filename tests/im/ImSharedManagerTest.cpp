// The process's manager takes the dependencies the application gives before
// its first use, and refuses them afterwards. It is made once per process, so
// the check runs in a fresh process of its own (the death test runs this
// program again for it).
#include "im/manager/KX_IMManager.h"
#include "im/platform/HeadlessApplication.h"
#include "im/platform/MessageTypeSet.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// 0 when the shared manager works with the configured application and type
// registry and a late configuration is refused; otherwise which check failed.
int checkSharedManager() {
    TempHome home;
    auto app = std::make_shared<HeadlessApplication>();
    app->addImage("default_header_2.png", 7, 9);
    KX_IMManager::Dependencies deps;
    deps.application = app;
    deps.messageTypes = std::make_shared<MessageTypeSet>(std::set<int>{32});
    KX_IMManager::configureShared(deps);

    auto manager = KX_IMManager::sharedInstance();
    if (manager != KX_IMManager::sharedInstance()) return 1;
    const ImImagePtr header = manager->defaultHeaderImage();
    if (!header || header->width() != 7 || header->height() != 9) return 2;
    try {
        KX_IMManager::configureShared(KX_IMManager::Dependencies{});
        return 3;
    } catch (const std::logic_error&) {
    }
    manager->shutdown();
    return 0;
}

TEST(ImSharedManagerTest, ItIsMadeWithTheConfiguredDependenciesAndRefusesLateOnes) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int failed = checkSharedManager();
            std::fflush(nullptr);
            std::_Exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
