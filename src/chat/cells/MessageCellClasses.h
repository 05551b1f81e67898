#pragma once
#include "app/registry/ClassInfo.h"

#include <vector>

// The cell classes of this folder (the message cells and the text cell),
// entered in the ClassCatalog at start-up by ChatCellCatalog::enterAll().
// A new cell class is added by listing its classInfo() here.
class MessageCellClasses {
public:
    MessageCellClasses() = delete;
    static std::vector<ClassPtr> all();
};
