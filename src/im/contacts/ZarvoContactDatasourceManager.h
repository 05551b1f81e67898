#pragma once
#include "im/contacts/ZarvoDatasourceItem.h"

#include "base/Value.h"

#include <memory>
#include <mutex>
#include <vector>

class KX_IMManager;

// The organisation tree as the flat list of rows a table shows: built from
// the manager's tree root, with departments that open and close. The screens
// rebuild it on a background queue and expand and collapse rows on the main
// queue; the visible list is replaced and read under one lock, so a screen
// never sees a half-built list.
class ZarvoContactDatasourceManager {
public:
    static ZarvoContactDatasourceManager& getInstance();
    // A datasource of its own (tests, tools) over `manager`.
    explicit ZarvoContactDatasourceManager(std::shared_ptr<KX_IMManager> manager = nullptr);
    ZarvoContactDatasourceManager(const ZarvoContactDatasourceManager&) = delete;
    ZarvoContactDatasourceManager& operator=(const ZarvoContactDatasourceManager&) = delete;

    // The manager whose tree is shown (default: the shared one).
    void setManager(std::shared_ptr<KX_IMManager> manager);

    // Rebuilds the nodes from the manager's tree: the root alone, opened.
    void createUnMeregeDataSource();
    std::vector<ZarvoDatasourceItemPtr> ZarvoDataSourceItem() const { return mergedRootBranch(); }
    std::vector<ZarvoDatasourceItemPtr> mergedRootBranch() const;
    void setMergedRootBranch(std::vector<ZarvoDatasourceItemPtr> rows);

    void expandBranchAtIndex(size_t index);
    void collapseBranchAtIndex(size_t index);

    // Building blocks of the rebuild and of closing a department.
    void recursiveLoadUnMergeData(const base::Value& tree, const ZarvoDatasourceItemPtr& parent, int64_t nLevel);
    static void insertChildren(std::vector<ZarvoDatasourceItemPtr>& list,
                               const std::vector<ZarvoDatasourceItemPtr>& nodes, size_t index, int64_t nLevel);
    // Removes the node's visible descendants starting at `index` (and, with
    // `removeParentNode`, the node's own row there after them), closing
    // every open department on the way.
    static void removeChildren(std::vector<ZarvoDatasourceItemPtr>& list, const ZarvoDatasourceItemPtr& node,
                               size_t index, bool removeParentNode);

private:
    std::shared_ptr<KX_IMManager> manager() const;
    ZarvoDatasourceItemPtr userNode(const base::Value& entry, int64_t nLevel) const;
    void storeUsers(const base::Value& users) const;

    mutable std::mutex mutex_;
    std::shared_ptr<KX_IMManager> manager_;
    std::string domain_;
    base::Value tree_;
    std::vector<ZarvoDatasourceItemPtr> rows_;
};
