#include "contacts/common/ContactImages.h"

#include "contacts/common/ContactsIm.h"

#include "general/categories/UIImageBrom.h"
#include "general/categories/UIImageRotate.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"

QImage ContactImages::named(const std::string& name) { return UIImageBrom::imageWithName(name); }

QImage ContactImages::userHead(const std::string& jid) {
    QImage image;
    if (auto manager = ContactsIm::manager(); manager && !jid.empty())
        image = QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(jid));
    return image.isNull() ? named("default_header") : image;
}

QImage ContactImages::userHeadShowingPresence(const std::string& jid) {
    const QImage image = userHead(jid);
    auto manager = ContactsIm::manager();
    const bool online = manager && !jid.empty() && manager->isUserOnline(jid);
    return online ? image : UIImageRotate::grayImage(image);
}

QImage ContactImages::groupHead(const std::string& groupId) {
    QImage image;
    if (auto manager = ContactsIm::manager(); manager && !groupId.empty())
        image = QtImGraphics::imageOf(manager->getGroupImageByGroupId(groupId));
    return image.isNull() ? named("default_group") : image;
}

QImage ContactImages::presenceMark(int32_t presence) {
    if (presence == 1) return named("Header+Search_Busy_Normal.png");
    if (presence == 0) return named("Header+Search_Away_Normal.png");
    return {};
}

int32_t ContactImages::presenceOf(const std::string& jid) {
    auto manager = ContactsIm::manager();
    return manager && !jid.empty() ? manager->getUserPrecenseStatus(jid) : 2;
}
