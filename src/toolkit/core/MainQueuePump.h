#pragma once

namespace toolkit {

// Lets Qt's event loop run the main queue: while installed, a task posted to
// base::MainQueue on an empty queue queues one drain on the GUI thread. The
// application installs it after making its QApplication and removes it before
// destroying it (after worker threads stop posting). Tests that drain the
// queue by hand simply leave it uninstalled.
class MainQueuePump {
public:
    static void install();
    static void uninstall();
    static bool isInstalled();
};

}  // namespace toolkit
