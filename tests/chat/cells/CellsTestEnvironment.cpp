// Once for the test program, before any test: the IM manager made as the
// application makes it (pictures on Qt, the registry's storage rule), the
// chat layer's cell classes entered and the start-up registration run, and
// the web engine's schemes registered before the application object exists.
#include "app/platform/ImManagerSetup.h"
#include "app/registry/Zarvo.h"
#include "app/web/WebEngine.h"
#include "chat/base/ChatCellCatalog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CellsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        try {
            ImManagerSetup::install();
        } catch (const std::logic_error&) {
            // Another suite of this program made the manager first.
        }
        ChatCellCatalog::enterAll();
        Zarvo::shareInstance().initConfiguration();
    }
};

const bool cellsSchemesRegistered = (WebEngine::registerSchemes(), true);
::testing::Environment* const cellsEnvironment = ::testing::AddGlobalTestEnvironment(new CellsEnvironment);

}  // namespace
