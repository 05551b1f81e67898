#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One node of the organisation tree the contacts screens show: a department
// (with its users first, then its sub-departments) or a user.
class ZarvoDatasourceItem {
public:
    bool isParentNode = false;
    bool isExpand = false;
    std::string nodeName;
    std::string jid;  // the user's jid; empty for departments
    std::weak_ptr<ZarvoDatasourceItem> parentNode;  // declared; not filled
    std::vector<std::shared_ptr<ZarvoDatasourceItem>> childNodesArray;
    int64_t nLevel = 0;  // indentation depth

    void addChildNodesItem(std::shared_ptr<ZarvoDatasourceItem> node);
    const std::vector<std::shared_ptr<ZarvoDatasourceItem>>& expand() const { return childNodesArray; }
};

using ZarvoDatasourceItemPtr = std::shared_ptr<ZarvoDatasourceItem>;
