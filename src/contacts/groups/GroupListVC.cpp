/*
 * Lists the user's groups in one section under a search bar, with a join/create menu that fades in
 * and out over the list. groups_ is refetched from the IM manager on user-list updates, and
 * results_ is recomputed by PinyinRowSearch on each text change. shownRows picks results_ while
 * the bar holds text and groups_ otherwise, so every table callback indexes the same vector. A
 * tapped row goes to delegate_ if one is set. Otherwise it opens the group card for a non-member,
 * or clears the unread count and pushes the group chat. A TouchWatcher sends presses to touchAt,
 * which closes the menu and ends search editing.
 */
#include "contacts/groups/GroupListVC.h"

#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/ImageButton.h"
#include "contacts/common/LabelStyle.h"
#include "contacts/common/PinyinRowSearch.h"
#include "contacts/common/TouchWatcher.h"
#include "contacts/groups/GroupListVCDelegate.h"
#include "contacts/groups/UIGroupViewCell.h"
#include "contacts/pickers/PickerSearchBar.h"

#include "app/seams/GroupScreens.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/categories/ResizableImage.h"
#include "general/categories/UIColorUtility.h"
#include "general/controls/SearchBar.h"
#include "general/markup/ChatFontSize.h"
#include "general/platform/LocalizedStrings.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The join/create menu's stretched background.
class GroupMenuView : public QWidget {
public:
    explicit GroupMenuView(QWidget* parent)
        : QWidget(parent), background_(ContactImages::named("MoreFunctionFrame.png"), EdgeInsets{20, 10, 20, 10}) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        background_.drawInRect(painter, QRectF(rect()));
    }

private:
    ResizableImage background_;
};

}  // namespace

GroupListVC::GroupListVC(QWidget* parent) : ContactsTableScreen(parent) { setObjectName("GroupListVC"); }

void GroupListVC::viewDidLoad() {
    ContactsTableScreen::viewDidLoad();
    // Every press on the view is reported to touchAt before it reaches what lies under it.
    touches_ = new TouchWatcher(view(), [this](const QPointF& point) { touchAt(point); });
    auto& center = base::NotificationCenter::defaultCenter();
    QPointer<GroupListVC> self(this);
    // Group-list and nick-name changes only reload the table. The rows are redrawn from the
    // groups_ already held, and cells read the head image and unread count anew.
    for (const char* name : {ImNotifications::kMyGroupListUpdate, ImNotifications::kGroupNickNameChanged}) {
        center.addObserver(name, [self](const base::Notification&) {
            base::MainQueue::shared()->async([self] {
                if (self) self->updateGroupList();
            });
        }, this);
    }
    // A user-list update refetches groups_ from the manager.
    center.addObserver(ImNotifications::kUserListUpdate, [self](const base::Notification&) {
        base::MainQueue::shared()->async([self] {
            if (self) self->updateMyGroupList();
        });
    }, this);

    setTitle(QString::fromStdString(LocalizedStrings::text("contact_tab_group")));
    auto* add = new ImageButton(ContactImages::named("new_somthing_icon.png"), QImage());
    add->setObjectName("addGroupButton");
    add->resize(30, 30);
    // Goes through push, so the create screen is deleted if there is no navigation controller.
    connect(add, &QAbstractButton::clicked, this, [this] { push(GroupScreens::shared().makeGroupCreateVC()); });
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(add));

    makeTableView();

    searchBar_ = PickerSearchBar::make(this);
    // The view may not be sized yet, so 375 stands in until layoutSubviews sets the real width.
    toolkit::setFrame(searchBar_, 0, 0, width() > 0 ? width() : 375, 44);
    tableView()->setTableHeaderView(searchBar_);

    // The menu lives in the view and starts hidden and fully transparent. fadeMenu and onMoreClick
    // cast its graphics effect to this QGraphicsOpacityEffect, so the effect must stay set.
    menu_ = new GroupMenuView(view());
    menu_->setObjectName("actionMenuView");
    auto* fade = new QGraphicsOpacityEffect(menu_);
    fade->setOpacity(0);
    menu_->setGraphicsEffect(fade);
    menu_->hide();
    auto* join = new QPushButton(QStringLiteral("加入群组"), menu_);
    auto* create = new QPushButton(QStringLiteral("创建群组"), menu_);
    for (QPushButton* button : {join, create}) {
        button->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 16));
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: #333333; }"));
    }
    // The menu is 80 wide: join sits at the top, a 0.2-point line at y=38, and create just below
    // it at 38.2.
    toolkit::setFrame(join, 5, 14, 70, 20);
    auto* line = new QWidget(menu_);
    toolkit::setBackgroundColor(line, UIColorUtility::spectralColorLightColor());
    toolkit::setFrame(line, 0, 38, 80, 0.2);
    toolkit::setFrame(create, 0, 38.2, 80, 20);
    // Each menu button pushes its screen and then fades the menu out.
    connect(join, &QPushButton::clicked, this, [this] {
        push(GroupScreens::shared().makeJoinGroupVC());
        fadeMenu(false);
    });
    connect(create, &QPushButton::clicked, this, [this] {
        push(GroupScreens::shared().makeCreatePgroupVC());
        fadeMenu(false);
    });
    layoutSubviews();

    updateGroupList();
    updateMyGroupList();
    // Starting 44 points down scrolls the search bar out of sight until the user pulls the list
    // down.
    tableView()->setContentOffset(QPointF(0, 44), false);
}

void GroupListVC::layoutSubviews() {
    ContactsTableScreen::layoutSubviews();
    // The base class may lay out before viewDidLoad has made these views, so the frames are set
    // only once all exist.
    if (!tableView() || !menu_ || !searchBar_) return;
    toolkit::setFrame(searchBar_, 0, 0, width(), 44);
    // The menu sits at the top right, 80×70 at y=8, and is raised to stay above the table.
    toolkit::setFrame(menu_, width() - 80, 8, 80, 70);
    menu_->raise();
}

void GroupListVC::push(toolkit::ViewController* screen) {
    if (navigationController()) navigationController()->pushViewController(screen, true);
    else delete screen;
}

void GroupListVC::updateMyGroupList() {
    auto manager = ContactsIm::manager();
    const base::Value groups = manager ? manager->getMyGroupList() : base::Value();
    groups_.clear();
    // With no manager, or a value that is not an array, the list becomes empty.
    if (groups.is_array()) groups_.assign(groups.begin(), groups.end());
    if (tableView()) tableView()->reloadData();
}

void GroupListVC::updateGroupList() {
    if (tableView()) tableView()->reloadData();
}

// Search mode depends only on the bar holding text, so results_ is read only while text is
// present.
bool GroupListVC::searching() const { return searchBar_ && !searchBar_->text().isEmpty(); }

void GroupListVC::searchBarTextDidChange(SearchBar*, const QString& searchText) {
    // Results are taken from groups_ as it stands at this keystroke.
    results_ = PinyinRowSearch::search(groups_, searchText);
    tableView()->reloadData();
}

// --- the table

int GroupListVC::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(shownRows().size()); }

double GroupListVC::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // UIGroupViewCell returns 60 for any name, so every row has the same height.
    return UIGroupViewCell::getCellHeightForGroupName(PayloadJson::text(shownRows().at(static_cast<size_t>(indexPath.row)), "Name"));
}

double GroupListVC::heightForHeaderInSection(toolkit::TableView&, int) { return 30; }

// The header counts all of groups_ even while a search is showing fewer rows, e.g. title(12).
QWidget* GroupListVC::viewForHeaderInSection(toolkit::TableView& tableView, int) {
    auto* header = new QWidget;
    header->setObjectName("sectionHeader");
    toolkit::setBackgroundColor(header, UIColorUtility::spectralColorLightColor());
    auto* label = new QLabel(QStringLiteral("%1(%2)")
                                 .arg(QString::fromStdString(LocalizedStrings::text("common_my_group")))
                                 .arg(groups_.size()),
                             header);
    label->setObjectName("sectionTitle");
    label->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize() - 4));
    LabelStyle::setColor(label, UIColorUtility::spectralColorDarkBlueColor());
    // The label is inset 15 points on each side of the viewport's width.
    toolkit::setFrame(label, 15, 0, tableView.viewport()->width() - 30, 30);
    return header;
}

toolkit::TableViewCell* GroupListVC::cellForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) {
    auto* cell = static_cast<UIGroupViewCell*>(tableView.dequeueReusableCellWithIdentifier("GROUPCONTACT_LIST"));
    if (!cell) cell = new UIGroupViewCell("GROUPCONTACT_LIST");
    // Uses the same shownRows as numberOfRowsInSection, so row indices line up.
    const base::Value& group = shownRows().at(static_cast<size_t>(indexPath.row));
    cell->setUserName(PayloadJson::text(group, "Name"));
    cell->setGroupID(PayloadJson::text(group, "GroupId"));
    cell->refrash();
    return cell;
}

void GroupListVC::didSelectRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    selectRow(indexPath.row);
}

void GroupListVC::selectRow(int row) {
    // Deselects first so the tapped row does not stay highlighted.
    tableView()->deselectRowAtIndexPath({0, row});
    auto* cell = static_cast<UIGroupViewCell*>(tableView()->cellForRowAtIndexPath({0, row}));
    // The group is read from the table's cell for the row; if the table returns none, the tap does
    // nothing.
    if (!cell) return;
    // While searching, the membership check and the unread clearing are skipped, and the row goes
    // straight to openGroupChatVC.
    if (!searching()) {
        auto manager = ContactsIm::manager();
        // With no manager, or when the user is not a member, the group card opens instead of the
        // chat.
        if (!manager || !manager->isGroupMemberByGroupId(cell->groupID())) {
            push(GroupScreens::shared().makeGroupCardVC(cell->groupID()));
            return;
        }
        manager->clearNotReadMsgByGroupId(cell->groupID());
        // Redrawing after the clear lets the badge show the new count.
        cell->refrash();
    }
    openGroupChatVC(cell, true);
}

void GroupListVC::openGroupChatVC(UIGroupViewCell* cell, bool addGroupSession) {
    // A delegate takes precedence: it receives the group id and nothing is pushed.
    if (delegate_) {
        delegate_->selectGroupWithJid(cell->groupID());
        return;
    }
    // With no delegate and addGroupSession false, nothing happens.
    if (!addGroupSession) return;
    if (auto manager = ContactsIm::manager()) manager->openGroupSessionByGroupId(cell->groupID(), cell->userName());
    toolkit::ViewController* chat = GroupScreens::shared().makeGroupChatVC(cell->groupID(), cell->userName());
    // The tab-select notification with 0 is posted before the chat is pushed.
    base::NotificationCenter::defaultCenter().post(ZarvoMainVC::kNotifySelectTab, 0);
    push(chat);
}

// --- the menu and touches

void GroupListVC::fadeMenu(bool shown) {
    auto* effect = static_cast<QGraphicsOpacityEffect*>(menu_->graphicsEffect());
    const double from = effect->opacity();
    const double to = shown ? 1 : 0;
    // A menu already at its target is left alone. From a partial opacity, such as 0.4 mid fade-in,
    // a close animates 0.4 to 0.
    if (from == to) return;
    // Shown before animating so a fade-in is visible; it is hidden only when a fade-out completes.
    menu_->show();
    menu_->raise();
    QPointer<QWidget> menu(menu_);
    // Each step sets opacity to from + (to − from) × t; from 0.4 to 0 at t=0.5 gives 0.2.
    toolkit::Animator::animate(menu_, kMenuFade, toolkit::Animator::Curve::EaseInOut,
                               [effect, from, to](double t) { effect->setOpacity(from + (to - from) * t); },
                               [menu, to](bool) {
                                   // The QPointer skips the hide if the menu was destroyed before
                                   // the animation ended.
                                   if (menu && to == 0) menu->hide();
                               });
}

void GroupListVC::onMoreClick() {
    auto* effect = static_cast<QGraphicsOpacityEffect*>(menu_->graphicsEffect());
    // Opens only when the menu is fully transparent; any visible opacity counts as open and closes
    // it.
    fadeMenu(effect->opacity() == 0);
}

void GroupListVC::touchAt(const QPointF& point) {
    // The editing a press on the field begins is not yet editing for that press.
    const bool editing = searchBar_->isFirstResponder() && !touches_->pressFocused(searchBar_);
    // While editing, a press inside the menu clears the search text and its results and ends
    // editing, leaving the menu as it is.
    if (toolkit::frame(menu_).contains(point) && editing) {
        searchBar_->setText(QString());
        searchBarTextDidChange(searchBar_, QString());
        searchBar_->resignFirstResponder();
        return;
    }
    // Any other press closes the menu. While editing, it also reruns the search on the current
    // text and ends editing.
    fadeMenu(false);
    if (editing) {
        searchBarTextDidChange(searchBar_, searchBar_->text());
        searchBar_->resignFirstResponder();
    }
}

