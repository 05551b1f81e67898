/*
 * Holds a class's name, its superclass link and the factory that makes plain instances.
 */
#include "app/registry/ClassInfo.h"

ClassInfo::ClassInfo(std::string name, std::shared_ptr<const ClassInfo> superclass, Factory make)
    : name_(std::move(name)), superclass_(std::move(superclass)), make_(std::move(make)) {}

// Walks up the chain from this class itself, so a class counts as its own subclass; a descriptor
// under the base cell class matches the base on the second step.
bool ClassInfo::isSubclassOf(const std::string& baseName) const {
    for (const ClassInfo* c = this; c; c = c->superclass_.get()) {
        if (c->name_ == baseName) return true;
    }
    return false;
}

QObject* ClassInfo::make() const { return make_ ? make_() : nullptr; }
