#include "app/registry/ClassCatalog.h"

ClassCatalog& ClassCatalog::shared() {
    static ClassCatalog catalog;
    return catalog;
}

void ClassCatalog::add(ClassPtr cls) {
    if (!cls) return;
    std::lock_guard<std::mutex> lock(mutex_);
    classes_[cls->name()] = std::move(cls);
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
