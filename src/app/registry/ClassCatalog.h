#pragma once
#include "app/registry/ClassInfo.h"

#include <map>
#include <mutex>
#include <string>

// The classes known by name in this process: the run-time lookup behind the
// registries' name forms. Subsystems enter their cell and screen classes when
// the program starts; a name nobody entered is no class.
class ClassCatalog {
public:
    static ClassCatalog& shared();

    // Enters the class under its name, replacing an earlier one.
    void add(ClassPtr cls);
    // The class of that name, or nullptr.
    ClassPtr classNamed(const std::string& name) const;
    void remove(const std::string& name);

private:
    mutable std::mutex mutex_;
    std::map<std::string, ClassPtr> classes_;
};
