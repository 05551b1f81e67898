#pragma once
#include "app/registry/ClassInfo.h"

#include <vector>

// The cell and screen classes of this folder (the location cells and the
// map screens), entered in the ClassCatalog at start-up by
// ChatCellCatalog::enterAll(). A new class is added by listing its
// classInfo() here.
class LocationCellClasses {
public:
    LocationCellClasses() = delete;
    static std::vector<ClassPtr> all();
};
