#include "app/seams/EmotionStore.h"

#include <mutex>

namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::function<void()>& creator() {
    static std::function<void()> create;
    return create;
}
}  // namespace

void EmotionStore::setCreator(std::function<void()> create) {
    std::lock_guard<std::mutex> guard(lock());
    creator() = std::move(create);
}

void EmotionStore::shareInstance() {
    std::function<void()> create;
    {
        std::lock_guard<std::mutex> guard(lock());
        create = creator();
    }
    if (create) create();
}
