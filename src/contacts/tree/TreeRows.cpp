/*
 * Turns items of the shared organisation tree into table cells and handles a tap on a department.
 * heightOf and cellFor choose by isParentNode. Department cells come from one reuse pool per
 * level; person rows and search results each have their own pool. toggleDepartment changes only
 * the shared tree and the tapped cell's arrow, so the caller must take the rows afresh and reload
 * afterwards.
 */
#include "contacts/tree/TreeRows.h"

#include "contacts/tree/UIBuddyItemCell.h"
#include "contacts/tree/UIBuddyTitleCell.h"

#include "im/contacts/ZarvoContactDatasourceManager.h"

#include "toolkit/lists/TableView.h"

#include <algorithm>

double TreeRows::heightOf(const ZarvoDatasourceItem& item) {
    return item.isParentNode ? UIBuddyTitleCell::kHeight : UIBuddyItemCell::kHeight;
}

toolkit::TableViewCell* TreeRows::cellFor(toolkit::TableView& tableView, const ZarvoDatasourceItem& item) {
    if (item.isParentNode) {
        // There is one pool per depth, such as CONTACT_BUDDY_TITLE_2 for level 2. A reused title
        // cell keeps its views and is only refilled, so initSubControls runs just for a new cell.
        const QString identifier = QStringLiteral("CONTACT_BUDDY_TITLE_%1").arg(item.nLevel);
        auto* cell = static_cast<UIBuddyTitleCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
        if (!cell) {
            cell = new UIBuddyTitleCell(identifier);
            cell->initSubControls();
        }
        cell->setUserName(item.nodeName);
        cell->setExpanded(item.isExpand);
        cell->setNLevel(static_cast<int32_t>(item.nLevel));
        cell->refresh();
        return cell;
    }
    auto* cell = static_cast<UIBuddyItemCell*>(tableView.dequeueReusableCellWithIdentifier("CONTACT_BUDDY"));
    if (!cell) cell = new UIBuddyItemCell("CONTACT_BUDDY");
    // Person cells rebuild their views on every fill, whether reused or not.
    cell->initSubControls();
    cell->setNLevel(item.nLevel);
    cell->setUserName(item.nodeName);
    cell->setJid(item.jid);
    cell->refrash();
    return cell;
}

toolkit::TableViewCell* TreeRows::searchResultCell(toolkit::TableView& tableView, const std::string& name,
                                                   const std::string& jid) {
    auto* cell = static_cast<UIBuddyItemCell*>(tableView.dequeueReusableCellWithIdentifier("cell2"));
    if (!cell) cell = new UIBuddyItemCell("cell2");
    cell->initSubControls();
    cell->setNLevel(0);
    cell->setUserName(name);
    cell->setJid(jid);
    cell->refrash();
    return cell;
}

bool TreeRows::toggleDepartment(toolkit::TableView&, const std::vector<ZarvoDatasourceItemPtr>& rows, int index,
                                toolkit::TableViewCell* cell) {
    if (index < 0 || index >= static_cast<int>(rows.size()) || !rows[static_cast<size_t>(index)]->isParentNode)
        return false;
    const ZarvoDatasourceItemPtr node = rows[static_cast<size_t>(index)];
    const bool wasOpen = node->isExpand;
    auto& tree = ZarvoContactDatasourceManager::getInstance();
    // The shared list may have changed since this screen took its rows: the
    // department is found there by identity.
    const auto shared = tree.ZarvoDataSourceItem();
    // std::find on the pointers compares identity, not content, so a department with the same name
    // elsewhere cannot match.
    const auto at = std::find(shared.begin(), shared.end(), node);
    if (at == shared.end()) return false;
    const size_t sharedIndex = static_cast<size_t>(at - shared.begin());
    if (wasOpen) tree.collapseBranchAtIndex(sharedIndex);
    else tree.expandBranchAtIndex(sharedIndex);
    if (auto* title = qobject_cast<UIBuddyTitleCell*>(cell)) title->setExpanded(!wasOpen);
    return true;
}
