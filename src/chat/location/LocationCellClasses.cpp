/*
 * Gathers the classInfo() descriptors of the two location cells and the two map screens into one
 * vector, built anew on each call.
 */
#include "chat/location/LocationCellClasses.h"

#include "chat/location/cells/LocationShareMsgCell.h"
#include "chat/location/cells/ShareLocationChatCell.h"
#include "chat/location/screens/BaseMapViewController.h"
#include "chat/location/screens/UserLocationViewController.h"

std::vector<ClassPtr> LocationCellClasses::all() {
    return {
        LocationShareMsgCell::classInfo(),
        ShareLocationChatCell::classInfo(),
        BaseMapViewController::classInfo(),
        UserLocationViewController::classInfo(),
    };
}
