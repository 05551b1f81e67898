/*
 * Describes the base composing screen to the registry, with no superclass and a plain-instance
 * factory.
 */
#include "chat/base/ZarvoMsgBaseVC.h"

ZarvoMsgBaseVC::ZarvoMsgBaseVC(QWidget* parent) : ZarvoViewController(parent) {}

ClassPtr ZarvoMsgBaseVC::classInfo() {
    static const ClassPtr cls = std::make_shared<ClassInfo>(kClassName, nullptr, [] { return new ZarvoMsgBaseVC; });
    return cls;
}
