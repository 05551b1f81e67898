#pragma once
#include "im/manager/KX_IMManager.h"

class ZarvoMessageManager;

// What the application gives the IM manager and the layers that read it,
// at start-up before anything asks for the manager: the application on the
// screens (ZarvoImApplication), the pictures on Qt (QtImGraphics), the
// message-type registry (ZarvoMessageManager) for its storage rule; the
// message model's text measurement on the screens' fonts; and the session
// facts of the text and bubble views over the manager.
class ImManagerSetup {
public:
    ImManagerSetup() = delete;

    // The manager's dependencies on the screens; the registry defaults to the
    // process's ZarvoMessageManager, which must outlive the manager (the
    // shared one lives as long as the process).
    static KX_IMManager::Dependencies dependencies(ZarvoMessageManager* registry = nullptr);
    // Installs all of it for the process. Throws std::logic_error when the
    // shared manager exists already.
    static void install();
};
