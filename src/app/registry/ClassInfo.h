#pragma once
#include <functional>
#include <memory>
#include <string>

class QObject;

// A class as the registries name and check it: its name, its superclass and
// how to make a plain instance. Cell and screen classes of the chat
// subsystems describe themselves with one of these and enter it in the
// ClassCatalog, so that a class can be registered by its name and checked
// against a base class by name.
class ClassInfo {
public:
    using Factory = std::function<QObject*()>;

    ClassInfo(std::string name, std::shared_ptr<const ClassInfo> superclass, Factory make);

    const std::string& name() const { return name_; }
    const std::shared_ptr<const ClassInfo>& superclass() const { return superclass_; }
    // True when this class is `baseName` or inherits from it.
    bool isSubclassOf(const std::string& baseName) const;
    // A new plain instance (the caller owns it); nullptr for a class that
    // cannot be made.
    QObject* make() const;
    // False for a class that is only described (a descriptor that stands for
    // a class not built into this program).
    bool canMake() const { return static_cast<bool>(make_); }

    virtual ~ClassInfo() = default;

private:
    std::string name_;
    std::shared_ptr<const ClassInfo> superclass_;
    Factory make_;
};

using ClassPtr = std::shared_ptr<const ClassInfo>;
