/*
 * Keeps an optional installed IM manager behind a mutex. manager returns it when one is set and
 * the shared instance otherwise. store prefers that manager's store to the shared data manager.
 */
#include "contacts/common/ContactsIm.h"

#include "im/manager/KX_IMManager.h"
#include "store/IMDataManager.h"

#include <mutex>

namespace {

std::mutex& contactsImMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<KX_IMManager>& installedContactsIm() {
    static std::shared_ptr<KX_IMManager> manager;
    return manager;
}

}  // namespace

std::shared_ptr<KX_IMManager> ContactsIm::manager() {
    {
        std::lock_guard<std::mutex> lock(contactsImMutex());
        if (installedContactsIm()) return installedContactsIm();
    }
    return KX_IMManager::sharedInstance();
}

void ContactsIm::setManager(std::shared_ptr<KX_IMManager> manager) {
    std::lock_guard<std::mutex> lock(contactsImMutex());
    installedContactsIm() = std::move(manager);
}

std::shared_ptr<IMDataManager> ContactsIm::store() {
    auto m = manager();
    auto db = m ? m->store() : nullptr;
    return db ? db : IMDataManager::shareInstance();
}
