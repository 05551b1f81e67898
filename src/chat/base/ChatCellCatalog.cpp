/*
 * Adds the two base classes, then every class from the message and location lists, to the shared
 * catalogue in list order.
 */
#include "chat/base/ChatCellCatalog.h"

#include "app/registry/ClassCatalog.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/base/ZarvoMsgBaseVC.h"
#include "chat/cells/MessageCellClasses.h"
#include "chat/location/LocationCellClasses.h"

void ChatCellCatalog::enterAll() {
    ClassCatalog& catalog = ClassCatalog::shared();
    catalog.add(ZarvoMsgBaloonBaseCell::classInfo());
    catalog.add(ZarvoMsgBaseVC::classInfo());
    for (const ClassPtr& cls : MessageCellClasses::all()) catalog.add(cls);
    for (const ClassPtr& cls : LocationCellClasses::all()) catalog.add(cls);
}
