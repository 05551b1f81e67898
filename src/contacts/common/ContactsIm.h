#pragma once
#include <memory>

class IMDataManager;
class KX_IMManager;

// The IM manager the contacts screens talk to: the process's shared one, or
// the one a test or tool set. Any thread.
class ContactsIm {
public:
    ContactsIm() = delete;

    static std::shared_ptr<KX_IMManager> manager();
    // Null goes back to the shared manager.
    static void setManager(std::shared_ptr<KX_IMManager> manager);
    // The signed-in user's open store, or null.
    static std::shared_ptr<IMDataManager> store();
};
