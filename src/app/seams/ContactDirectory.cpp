#include "app/seams/ContactDirectory.h"

#include "app/seams/SeamSlot.h"

#include "general/categories/UIImageBrom.h"
#include "store/IMDataManager.h"

ContactDirectory& ContactDirectory::shared() { return seamSlot<ContactDirectory>().get(); }
void ContactDirectory::install(std::unique_ptr<ContactDirectory> directory) { seamSlot<ContactDirectory>().install(std::move(directory)); }

base::Value ContactDirectory::searchUserListBySearchStr(const std::string& text) {
    auto store = IMDataManager::shareInstance();
    return store ? store->selectUserListBySearchStr(text) : base::Value();
}

base::Value ContactDirectory::getMyGroupList() {
    auto store = IMDataManager::shareInstance();
    return store ? store->getGroupList() : base::Value();
}

base::Value ContactDirectory::getGroupCardByGroupId(const std::string& groupId) {
    auto store = IMDataManager::shareInstance();
    return store ? store->getGroupCardByGroupId(groupId) : base::Value();
}

base::Value ContactDirectory::getUserInfoByUserId(const std::string& jid) {
    auto store = IMDataManager::shareInstance();
    return store ? store->selectUserByJID(jid) : base::Value();
}

QImage ContactDirectory::getGroupImageByGroupId(const std::string&) { return UIImageBrom::imageWithName("default_group"); }

QImage ContactDirectory::getUserHeaderImageByUserId(const std::string&) {
    return UIImageBrom::imageWithName("default_header");
}
