/*
 * Keeps a merged copy of every applied deployment object under a mutex and writes members into the
 * store's application scope. apply writes only the members it was given, applyAgain writes the
 * whole merged copy, and reset forgets the copy but leaves the store as it is.
 */
#include "app/platform/DeploymentSettings.h"

#include "store/ZarvoUserCacheManager.h"

#include <mutex>

namespace {

struct KeptDeployment {
    std::mutex mutex;
    base::Value settings = base::Value::object();
};

KeptDeployment& keptDeployment() {
    static KeptDeployment kept;
    return kept;
}

void writeDeployment(const base::Value& settings) {
    for (const auto& [key, value] : settings.items()) ZarvoUserCacheManager::shareInstance().setAppObject(value, key);
}

}  // namespace

void DeploymentSettings::apply(const base::Value& settings) {
    if (!settings.is_object()) return;
    KeptDeployment& kept = keptDeployment();
    std::lock_guard<std::mutex> lock(kept.mutex);
    // Later objects overwrite earlier members of the same key and keep the others.
    for (const auto& [key, value] : settings.items()) kept.settings[key] = value;
    writeDeployment(settings);
}

void DeploymentSettings::applyAgain() {
    KeptDeployment& kept = keptDeployment();
    std::lock_guard<std::mutex> lock(kept.mutex);
    writeDeployment(kept.settings);
}

void DeploymentSettings::reset() {
    KeptDeployment& kept = keptDeployment();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.settings = base::Value::object();
}
