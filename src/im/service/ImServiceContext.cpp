/*
 * Keeps one process-wide context behind a mutex; setShared replaces it and shared hands out a
 * reference-counted pointer, so a caller keeps the old context alive even after it is replaced.
 */
#include "im/service/ImServiceContext.h"

#include <mutex>

namespace {

struct SharedServiceContext {
    std::mutex mutex;
    std::shared_ptr<const ImServiceContext> context;
};

// A function-local static, so the holder exists on first use whatever the order of static
// initialisation.
SharedServiceContext& sharedServiceContext() {
    static SharedServiceContext shared;
    return shared;
}

}  // namespace

void ImServiceContext::setShared(std::shared_ptr<const ImServiceContext> context) {
    SharedServiceContext& shared = sharedServiceContext();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.context = std::move(context);
}

std::shared_ptr<const ImServiceContext> ImServiceContext::shared() {
    SharedServiceContext& shared = sharedServiceContext();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.context;
}
