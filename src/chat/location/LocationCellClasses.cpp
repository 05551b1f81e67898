#include "chat/location/LocationCellClasses.h"

std::vector<ClassPtr> LocationCellClasses::all() {
    return {
        // One line per class of this folder: SomeCell::classInfo(),
    };
}
