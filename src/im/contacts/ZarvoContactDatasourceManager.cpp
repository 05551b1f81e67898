/*
 * Turns the manager's friend-list tree into department and user nodes and keeps the rows a table
 * shows as one flat list. createUnMeregeDataSource clears the state, builds the tree through
 * recursiveLoadUnMergeData while storing users with IMDataManager, and then publishes the root
 * followed by its direct children. expandBranchAtIndex and collapseBranchAtIndex splice a node's
 * children into or out of that list in place. The nodes' isExpand flags record which departments
 * are open, and the rows are read and replaced under the mutex.
 */
#include "im/contacts/ZarvoContactDatasourceManager.h"

#include "im/manager/ImPayload.h"
#include "im/manager/KX_IMManager.h"

#include "store/IMDataManager.h"

#include <algorithm>

using base::Value;

ZarvoContactDatasourceManager& ZarvoContactDatasourceManager::getInstance() {
    static ZarvoContactDatasourceManager instance;
    return instance;
}

ZarvoContactDatasourceManager::ZarvoContactDatasourceManager(std::shared_ptr<KX_IMManager> manager)
    : manager_(std::move(manager)) {}

void ZarvoContactDatasourceManager::setManager(std::shared_ptr<KX_IMManager> manager) {
    std::lock_guard<std::mutex> lock(mutex_);
    manager_ = std::move(manager);
}

std::shared_ptr<KX_IMManager> ZarvoContactDatasourceManager::manager() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Without a set manager, the shared one is looked up on each call, so a manager created later
    // is still found.
    return manager_ ? manager_ : KX_IMManager::sharedInstance();
}

std::vector<ZarvoDatasourceItemPtr> ZarvoContactDatasourceManager::mergedRootBranch() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_;
}

void ZarvoContactDatasourceManager::setMergedRootBranch(std::vector<ZarvoDatasourceItemPtr> rows) {
    std::lock_guard<std::mutex> lock(mutex_);
    rows_ = std::move(rows);
}

// Falls back to the "W" field when "N" is empty, and builds the jid from "U" and the domain read
// at the last rebuild.
ZarvoDatasourceItemPtr ZarvoContactDatasourceManager::userNode(const Value& entry, int64_t nLevel) const {
    auto node = std::make_shared<ZarvoDatasourceItem>();
    const std::string name = ImPayload::text(entry, "N");
    node->nodeName = name.empty() ? ImPayload::text(entry, "W") : name;
    node->jid = ImPayload::text(entry, "U") + "@" + domain_;
    node->nLevel = nLevel;
    return node;
}

void ZarvoContactDatasourceManager::storeUsers(const Value& users) const {
    // Non-arrays and empty arrays store nothing; entries without a "U" are skipped.
    if (!users.is_array() || users.empty()) return;
    Value rows = Value::array();
    for (const auto& entry : users) {
        const std::string user = ImPayload::text(entry, "U");
        if (user.empty()) continue;
        const std::string name = ImPayload::text(entry, "N");
        rows.push_back(Value{{"U", user}, {"N", name.empty() ? ImPayload::text(entry, "W") : name}});
    }
    // One bulk insert per list; nothing is written when there is no database instance.
    if (auto db = IMDataManager::shareInstance()) db->bulkInsertUserInfosNotSaveDescInfo(rows);
}

void ZarvoContactDatasourceManager::createUnMeregeDataSource() {
    auto m = manager();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared first, so while the new tree is built readers see an empty list.
        tree_ = Value();
        rows_.clear();
    }
    const Value root = m ? m->getFriendListDict() : Value();
    // A missing or empty tree leaves the list empty.
    if (!root.is_object() || root.empty()) return;
    domain_ = m->getDomain();
    auto top = std::make_shared<ZarvoDatasourceItem>();
    top->isParentNode = true;
    top->nodeName = ImPayload::text(root, "D");
    if (root.contains("UL") && root["UL"].is_array()) {
        storeUsers(root["UL"]);
        // Users directly under the root become level-0 children, placed before any department.
        for (const auto& entry : root["UL"]) top->addChildNodesItem(userNode(entry, 0));
    }
    if (root.contains("SD") && root["SD"].is_array()) {
        for (const auto& department : root["SD"]) recursiveLoadUnMergeData(department, top, 1);
    }
    std::vector<ZarvoDatasourceItemPtr> rows{top};
    // Opened at once: the screen shows the top departments.
    top->isExpand = true;
    // Index 1 puts the root's children right after the root's own row; the last argument is
    // unused.
    insertChildren(rows, top->childNodesArray, 1, 1);
    std::lock_guard<std::mutex> lock(mutex_);
    tree_ = root;
    rows_ = std::move(rows);
}

void ZarvoContactDatasourceManager::recursiveLoadUnMergeData(const Value& tree, const ZarvoDatasourceItemPtr& parent,
                                                             int64_t nLevel) {
    // Non-object entries and a null parent add nothing.
    if (!tree.is_object() || !parent) return;
    const Value users = tree.contains("UL") ? tree["UL"] : Value();
    // Each department's users are stored as it is read, so the database gets the users of every
    // department, shown or not.
    storeUsers(users);
    auto department = std::make_shared<ZarvoDatasourceItem>();
    department->isParentNode = true;
    department->nodeName = ImPayload::text(tree, "D");
    department->nLevel = nLevel;
    // The department is attached before its contents: first its users one level deeper, then its
    // sub-departments.
    parent->addChildNodesItem(department);
    if (users.is_array()) {
        for (const auto& entry : users) department->addChildNodesItem(userNode(entry, nLevel + 1));
    }
    if (tree.contains("SD") && tree["SD"].is_array()) {
        for (const auto& sub : tree["SD"]) recursiveLoadUnMergeData(sub, department, nLevel + 1);
    }
}

void ZarvoContactDatasourceManager::insertChildren(std::vector<ZarvoDatasourceItemPtr>& list,
                                                   const std::vector<ZarvoDatasourceItemPtr>& nodes, size_t index,
                                                   int64_t) {
    // An index past the end is clamped, so the children are appended.
    index = std::min(index, list.size());
    list.insert(list.begin() + static_cast<long>(index), nodes.begin(), nodes.end());
}

void ZarvoContactDatasourceManager::removeChildren(std::vector<ZarvoDatasourceItemPtr>& list,
                                                   const ZarvoDatasourceItemPtr& node, size_t index,
                                                   bool removeParentNode) {
    // The visible descendants follow their department directly: each one
    // removed is one row at `index`.
    auto removeRow = [&] {
        // Erasing at the same index again and again removes consecutive rows; past the end it does
        // nothing.
        if (index < list.size()) list.erase(list.begin() + static_cast<long>(index));
    };
    for (const auto& child : node->childNodesArray) {
        if (child->isParentNode && child->isExpand) {
            removeChildren(list, child, index, true);
        } else {
            removeRow();
        }
    }
    if (removeParentNode) {
        node->isExpand = false;
        removeRow();
    }
}

void ZarvoContactDatasourceManager::expandBranchAtIndex(size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Out-of-range indexes are ignored.
    if (index >= rows_.size()) return;
    ZarvoDatasourceItemPtr node = rows_[index];
    // Users and departments that are already open are left alone.
    if (!node->isParentNode || node->isExpand) return;
    node->isExpand = true;
    // Children start closed, so exactly one row is added per direct child.
    for (const auto& child : node->childNodesArray) child->isExpand = false;
    insertChildren(rows_, node->childNodesArray, index + 1, node->nLevel + 1);
}

void ZarvoContactDatasourceManager::collapseBranchAtIndex(size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (index >= rows_.size()) return;
    ZarvoDatasourceItemPtr node = rows_[index];
    if (!node->isParentNode || !node->isExpand) return;
    node->isExpand = false;
    // Removal starts right after the department's row, which itself stays.
    removeChildren(rows_, node, index + 1, false);
}
