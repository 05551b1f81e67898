#pragma once
#include "app/registry/ClassInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

// The classes known by name in this process: the run-time lookup behind the
// registries' name forms. Subsystems enter their cell and screen classes when
// the program starts; a name nobody entered is no class.
//
// Entering a class under a name that is already taken replaces the earlier
// one, and the observers hear of it: the message-type registry follows, so a
// real cell class replaces the start-up's descriptor of the same name
// whenever it is entered.
class ClassCatalog {
public:
    using Observer = std::function<void(const ClassPtr& entered)>;
    using ObserverToken = uint64_t;

    static ClassCatalog& shared();

    // Enters the class under its name, replacing an earlier one, then tells
    // the observers (outside the catalogue's lock).
    void add(ClassPtr cls);
    // The class of that name, or nullptr.
    ClassPtr classNamed(const std::string& name) const;
    void remove(const std::string& name);

    ObserverToken addObserver(Observer observer);
    void removeObserver(ObserverToken token);

private:
    mutable std::mutex mutex_;
    std::map<std::string, ClassPtr> classes_;
    std::map<ObserverToken, std::shared_ptr<Observer>> observers_;
    ObserverToken nextToken_ = 1;
};
