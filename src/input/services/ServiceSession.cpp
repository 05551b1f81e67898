/*
 * Keeps the process's ServiceSession in a mutex-guarded slot, creating an IM manager-backed
 * session on first demand when none has been set.
 */
#include "input/services/ServiceSession.h"

#include "input/services/IMManagerServiceSession.h"

#include <mutex>

namespace {

std::mutex& sessionMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ServiceSession>& sessionSlot()
{
    static std::shared_ptr<ServiceSession> session;
    return session;
}

}  // namespace

std::shared_ptr<ServiceSession> ServiceSession::shared()
{
    std::lock_guard<std::mutex> lock(sessionMutex());
    // Built lazily under the lock, so concurrent first callers share one session.
    if (!sessionSlot()) sessionSlot() = std::make_shared<IMManagerServiceSession>();
    return sessionSlot();
}

void ServiceSession::setShared(std::shared_ptr<ServiceSession> session)
{
    std::lock_guard<std::mutex> lock(sessionMutex());
    // Setting null makes the next shared() create a new IM manager session.
    sessionSlot() = std::move(session);
}
