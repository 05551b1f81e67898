/*
 * Looks a cell class up in the shared catalogue by name, and enters a descriptor for it when none
 * is there; that descriptor's empty factory means it can never be made.
 */
#include "app/registry/CellClassDescriptors.h"

#include "app/registry/ClassCatalog.h"
#include "app/registry/ZarvoMessageManager.h"

ClassPtr CellClassDescriptors::ensureBaseCellClass() { return ensureCellClass(ZarvoMessageManager::kBaseCellClassName); }

ClassPtr CellClassDescriptors::ensureCellClass(const std::string& name) {
    ClassCatalog& catalog = ClassCatalog::shared();
    if (ClassPtr existing = catalog.classNamed(name)) return existing;
    // Only the base gets no superclass. Any other name makes sure the base exists first, so
    // isSubclassOf accepts the new descriptor.
    ClassPtr superclass = name == ZarvoMessageManager::kBaseCellClassName ? nullptr : ensureBaseCellClass();
    auto descriptor = std::make_shared<ClassInfo>(name, std::move(superclass), ClassInfo::Factory{});
    catalog.add(descriptor);
    return descriptor;
}
