#include "chat/cells/MessageCellClasses.h"

std::vector<ClassPtr> MessageCellClasses::all() {
    return {
        // One line per cell class of this folder: SomeCell::classInfo(),
    };
}
