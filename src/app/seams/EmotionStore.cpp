/*
 * Keeps one creator function behind a mutex. shareInstance copies it under the lock and calls the
 * copy after releasing it, so a creator may call setCreator itself. With no creator set, nothing
 * happens.
 */
#include "app/seams/EmotionStore.h"

#include <mutex>

namespace {
std::mutex& creatorLock() {
    static std::mutex m;
    return m;
}
std::function<void()>& creator() {
    static std::function<void()> create;
    return create;
}
}  // namespace

void EmotionStore::setCreator(std::function<void()> create) {
    std::lock_guard<std::mutex> guard(creatorLock());
    creator() = std::move(create);
}

void EmotionStore::shareInstance() {
    std::function<void()> create;
    {
        std::lock_guard<std::mutex> guard(creatorLock());
        create = creator();
    }
    if (create) create();
}
