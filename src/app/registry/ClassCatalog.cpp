/*
 * Keeps one process-wide map from class name to class, plus the observers that are told each time
 * a class is entered; one mutex guards both maps.
 */
#include "app/registry/ClassCatalog.h"

#include <vector>

ClassCatalog& ClassCatalog::shared() {
    static ClassCatalog catalog;
    return catalog;
}

void ClassCatalog::add(ClassPtr cls) {
    if (!cls) return;
    // The observers are copied under the lock and called after it is released. An observer may
    // therefore call back into the catalogue without deadlocking on the non-recursive mutex, and
    // each shared_ptr copy keeps its observer alive if it is removed meanwhile.
    std::vector<std::shared_ptr<Observer>> observers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        classes_[cls->name()] = cls;
        for (const auto& [token, observer] : observers_) observers.push_back(observer);
    }
    for (const auto& observer : observers) (*observer)(cls);
}

ClassPtr ClassCatalog::classNamed(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

void ClassCatalog::remove(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    classes_.erase(name);
}

ClassCatalog::ObserverToken ClassCatalog::addObserver(Observer observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    const ObserverToken token = nextToken_++;
    observers_[token] = std::make_shared<Observer>(std::move(observer));
    return token;
}

void ClassCatalog::removeObserver(ObserverToken token) {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.erase(token);
}
