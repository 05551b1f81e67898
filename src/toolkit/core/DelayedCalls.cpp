/*
 * Puts delayed and repeating calls on the shared clock and the main queue, each tied to a target
 * QObject. On its first use a target gets a destroyed hook that cancels all its pending calls.
 * Each call is also guarded by a QPointer, so it is skipped if the target is gone when it fires.
 */
#include "toolkit/core/DelayedCalls.h"

#include "base/MainQueue.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace toolkit {

namespace {

constexpr const char* kWatched = "zarvoDelayedCallsWatched";

// Cancels a target's calls when it is destroyed (once per target).
void watch(QObject* target) {
    // The property marks a target as already hooked, so many calls on one target add one destroyed
    // connection only.
    if (target->property(kWatched).toBool()) return;
    target->setProperty(kWatched, true);
    // Kept as a plain address, because the object is being torn down when destroyed fires.
    const void* key = target;
    QObject::connect(target, &QObject::destroyed,
                     [key] { base::Clock::shared()->cancelTarget(key); });
}

base::TimerId schedule(QObject* target, double delay, double repeat,
                       std::function<void()> call, const std::string& key) {
    // A null target or an empty call schedules nothing and returns id 0.
    if (!target || !call) return 0;
    watch(target);
    QPointer<QObject> guard(target);
    return base::Clock::shared()->schedule(
        delay, base::MainQueue::shared(),
        [guard, call = std::move(call)] {
            if (guard) call();
        },
        repeat, key, target);
}

}  // namespace

base::TimerId DelayedCalls::after(QObject* target, double delay, std::function<void()> call,
                                  const std::string& key) {
    return schedule(target, delay, 0, std::move(call), key);
}

base::TimerId DelayedCalls::every(QObject* target, double interval, std::function<void()> call,
                                  const std::string& key) {
    // A zero or negative interval repeats every 0.001 instead, though its first call still comes
    // after the given delay.
    return schedule(target, interval, interval > 0 ? interval : 1e-3, std::move(call), key);
}

void DelayedCalls::cancel(base::TimerId id) {
    // Id 0 means never scheduled, so it is skipped here and isPending reports it as not pending.
    if (id) base::Clock::shared()->cancel(id);
}

void DelayedCalls::cancel(QObject* target, const std::string& key) {
    base::Clock::shared()->cancelKey(target, key);
}

void DelayedCalls::cancelAll(QObject* target) {
    base::Clock::shared()->cancelTarget(target);
}

bool DelayedCalls::isPending(base::TimerId id) {
    return id && base::Clock::shared()->isScheduled(id);
}

double DelayedCalls::now() {
    return base::Clock::shared()->now();
}

}  // namespace toolkit
