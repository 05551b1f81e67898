/*
 * viewDidLoad loads the group's members once from the IM manager into dataSource_. Each change of
 * the search text replaces searchResults_ with the manager's hits and reloads the table. The
 * data-source methods read whichever array is active; searching() picks it by whether the search
 * bar holds text. Choosing a row or backing out goes through finish, which dismisses the screen
 * and only then hands the name, or "", to the block.
 */
#include "input/dialogs/VGroupNotifyVC.h"

#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/KX_IMManager.h"
#include "input/dialogs/GroupMemberCell.h"
#include "input/services/InputServices.h"
#include "toolkit/core/Colors.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QPointer>

namespace {

// Reads a string field from a member row. It gives "" when the key is missing or is not a string,
// so an odd row shows empty text.
std::string memberText(const base::Value& row, const char* key)
{
    auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

VGroupNotifyVC::VGroupNotifyVC(QWidget* parent) : ZarvoViewController(parent) {}

void VGroupNotifyVC::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(QStringLiteral("选择提醒的人"));
    navigationItem()->setLeftBarButtonItem(new toolkit::BarButtonItem(QStringLiteral("取消"), [this] { goBack(); }));
    auto manager = InputServices::imManager();
    const base::Value members = manager ? manager->getGroupMembersByGroupId(groupID_) : base::Value();
    // Anything other than an array, including the case of no manager, leaves the member list
    // empty.
    dataSource_ = members.is_array() ? members : base::Value::array();

    groupMemberListView_ = new toolkit::TableView(view());
    groupMemberListView_->setObjectName("groupMemberListView");
    groupMemberListView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(groupMemberListView_, Qt::white);
    groupMemberListView_->setDataSource(this);
    groupMemberListView_->setDelegate(this);

    searchBarKeyTmp_ = new SearchBar(QRectF(), QString());
    searchBarKeyTmp_->setObjectName("searchBar");
    searchBarKeyTmp_->setPlaceHolder(QString::fromStdString(LocalizedStrings::text("common_search_tips")));
    searchBarKeyTmp_->setReturnKeyType(toolkit::TextField::ReturnKeyType::Search);
    searchBarKeyTmp_->setAutocapitalizationType(toolkit::TextField::AutocapitalizationType::None);
    searchBarKeyTmp_->setAutocorrectionType(toolkit::TextField::AutocorrectionType::No);
    searchBarKeyTmp_->setDelegate(this);
    searchBarKeyTmp_->setText(QString());
    // The header needs a size before it is installed. layoutSubviews reinstalls it whenever the
    // width changes.
    searchBarKeyTmp_->resize(width(), 44);
    groupMemberListView_->setTableHeaderView(searchBarKeyTmp_);
    layoutSubviews();
    groupMemberListView_->reloadData();
}

void VGroupNotifyVC::layoutSubviews()
{
    if (!groupMemberListView_) return;
    groupMemberListView_->setGeometry(0, 0, width(), height());
    if (searchBarKeyTmp_ && searchBarKeyTmp_->width() != width()) {
        searchBarKeyTmp_->resize(width(), 44);
        groupMemberListView_->setTableHeaderView(searchBarKeyTmp_);
    }
}

bool VGroupNotifyVC::searching() const
{
    return searchBarKeyTmp_ && !searchBarKeyTmp_->text().isEmpty();
}

void VGroupNotifyVC::searchBarTextDidChange(SearchBar*, const QString& searchText)
{
    // Results are cleared first, so empty text, no group id, no manager or a reply that is not an
    // array all leave no hits. With empty text, searching() is false and the full list shows.
    searchResults_ = base::Value::array();
    auto manager = InputServices::imManager();
    if (!searchText.isEmpty() && !groupID_.empty() && manager) {
        const base::Value hits = manager->searchGroupUserBySearchStr(searchText.toStdString(), groupID_);
        if (hits.is_array()) searchResults_ = hits;
    }
    groupMemberListView_->reloadData();
}

int VGroupNotifyVC::numberOfRowsInSection(toolkit::TableView&, int)
{
    return int(searching() ? searchResults_.size() : dataSource_.size());
}

double VGroupNotifyVC::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&)
{
    return GroupMemberCell::kCellHeight;
}

toolkit::TableViewCell* VGroupNotifyVC::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                               const toolkit::IndexPath& indexPath)
{
    auto* cell = static_cast<GroupMemberCell*>(tableView.dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = new GroupMemberCell("Cell");
    const bool hits = searching();
    const base::Value& row = (hits ? searchResults_ : dataSource_)[size_t(indexPath.row)];
    // The two sources use different keys: search hits carry "XmppId" and "Name", and the member
    // list carries "xmppjid" and "name".
    cell->setJid(memberText(row, hits ? "XmppId" : "xmppjid"));
    cell->setName(memberText(row, hits ? "Name" : "name"));
    cell->setObjectName(QStringLiteral("member_") + QString::fromStdString(cell->name()));
    cell->refreshUI();
    return cell;
}

void VGroupNotifyVC::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<GroupMemberCell*>(tableView.cellForRowAtIndexPath(indexPath));
    // Without a block, a tap is ignored and the screen stays open.
    if (!cell || !funBlock_) return;
    finish(cell->name());
}

void VGroupNotifyVC::goBack()
{
    finish(std::string());
}

void VGroupNotifyVC::finish(const std::string& name)
{
    // A second selection or back tap during dismissal is dropped, so the block runs at most once.
    if (finished_) return;
    finished_ = true;
    // The block is copied into the completion, which runs after the dismissal, so the call does
    // not read this screen's members at that point.
    auto block = funBlock_;
    dismissViewControllerAnimated(true, [block, name] {
        if (block) block(name);
    });
}
