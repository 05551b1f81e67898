/*
 * Passes each user and group look-up straight to the process's KX_IMManager singleton. The two
 * image methods add one step: they turn the manager's image into a QImage and fall back to a
 * bundled default picture when the result is null. shared and install go through the
 * ContactDirectory seam slot.
 */
#include "app/seams/ContactDirectory.h"

#include "app/seams/SeamSlot.h"

#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"

ContactDirectory& ContactDirectory::shared() { return seamSlot<ContactDirectory>().get(); }
void ContactDirectory::install(std::unique_ptr<ContactDirectory> directory) { seamSlot<ContactDirectory>().install(std::move(directory)); }

base::Value ContactDirectory::searchUserListBySearchStr(const std::string& text) {
    return KX_IMManager::sharedInstance()->searchUserListBySearchStr(text);
}

// The force flag is ignored and the manager is always asked with false, so the manager's own age
// rule alone decides whether the roster is refreshed.
void ContactDirectory::checkRosterList(bool) {
    // The manager refreshes a day-old roster and otherwise loads the kept one.
    KX_IMManager::sharedInstance()->checkRosterList(false);
}

base::Value ContactDirectory::getMyGroupList() { return KX_IMManager::sharedInstance()->getMyGroupList(); }

base::Value ContactDirectory::getGroupCardByGroupId(const std::string& groupId) {
    return KX_IMManager::sharedInstance()->getGroupCardByGroupId(groupId);
}

base::Value ContactDirectory::getUserInfoByUserId(const std::string& jid) {
    return KX_IMManager::sharedInstance()->getUserInfoByUserId(jid);
}

// A null image, whether nothing is cached or it could not be converted, gives the "default_group"
// image, so callers get a picture in place of an empty one.
QImage ContactDirectory::getGroupImageByGroupId(const std::string& groupId) {
    const QImage image = QtImGraphics::imageOf(KX_IMManager::sharedInstance()->getGroupImageByGroupId(groupId));
    return image.isNull() ? UIImageBrom::imageWithName("default_group") : image;
}

// Same fallback as the group image, with "default_header".
QImage ContactDirectory::getUserHeaderImageByUserId(const std::string& jid) {
    const QImage image = QtImGraphics::imageOf(KX_IMManager::sharedInstance()->getUserHeaderImageByUserId(jid));
    return image.isNull() ? UIImageBrom::imageWithName("default_header") : image;
}

std::optional<std::string> ContactDirectory::userOnlineStatus(const std::string& jid) {
    return KX_IMManager::sharedInstance()->userOnlineStatus(jid);
}
