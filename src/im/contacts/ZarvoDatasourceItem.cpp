/*
 * Appends a child node; the child's parentNode is not set here.
 */
#include "im/contacts/ZarvoDatasourceItem.h"

void ZarvoDatasourceItem::addChildNodesItem(std::shared_ptr<ZarvoDatasourceItem> node) {
    childNodesArray.push_back(std::move(node));
}
