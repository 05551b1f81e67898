/*
 * Drives the settings screen as both data source and delegate of one table: viewDidLoad builds the
 * table, then the table asks here for section counts, heights and cells, and a tap on the last
 * section's row starts the logout. Sections 0 to 2 take their titles from kSettingRows and get
 * disclosure arrows but no action, while section 3 is the log-out row. Logout runs LogoutSequence
 * and, when it ends, replaces the window's root with a new login screen.
 */
#include "profile/settings/SettingViewController.h"

#include "profile/common/ProfileStyle.h"
#include "profile/common/RowLines.h"
#include "profile/me/LogoutSequence.h"
#include "profile/settings/LogOutTableViewCell.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/login/RemoteLoginViewController.h"

#include "general/categories/UIColorUtility.h"
#include "store/ZarvoUserCacheManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QLabel>

namespace {

// Titles by section and row. nullptr fills the slots past a section's row count, which
// numberOfRowsInSection never reaches. Section 3 has no entry because cellForRowAtIndexPath builds
// that row apart.
const char* const kSettingRows[3][3] = {
    {"账号与安全", nullptr, nullptr},
    {"新消息通知", "隐私", "通用"},
    {"关于zarvo", nullptr, nullptr},
};

}  // namespace

SettingViewController::SettingViewController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("SettingViewController"));
}

void SettingViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(QString::fromUtf8("设置"));
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName(QStringLiteral("settingTableView"));
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, toolkit::rgba(0xEFEFF4));
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // Called once by hand so the table fills the view at once, before any later layout pass.
    layoutSubviews();
}

// The me tab that pushes the list hides the bar: its title and back button
// come back with the list.
void SettingViewController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void SettingViewController::layoutSubviews()
{
    if (tableView_) toolkit::setFrame(tableView_, 0, 0, width(), height());
}

int SettingViewController::numberOfSectionsInTableView(toolkit::TableView&) { return 4; }

// Section 1 has three rows and sections 0, 2 and 3 one each, matching the filled slots of
// kSettingRows.
int SettingViewController::numberOfRowsInSection(toolkit::TableView&, int section) { return section == 1 ? 3 : 1; }

double SettingViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 40; }

// A grouped list: the gap above each section is its header (10 points) and
// the footer (10 points) of the one before.
double SettingViewController::heightForHeaderInSection(toolkit::TableView&, int section) { return section == 0 ? 10 : 20; }

QWidget* SettingViewController::viewForHeaderInSection(toolkit::TableView&, int)
{
    // A new widget for each header, painted the same grey as the table so the gap shows as
    // background.
    auto* gap = new QWidget;
    toolkit::setBackgroundColor(gap, toolkit::rgba(0xEFEFF4));
    return gap;
}

toolkit::TableViewCell* SettingViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                     const toolkit::IndexPath& indexPath)
{
    if (indexPath.section == 3) {
        // The log-out row has its own reuse identifier, so it is never handed a plain settings
        // cell and a settings row never gets a log-out cell.
        auto* cell = qobject_cast<LogOutTableViewCell*>(tableView.dequeueReusableCellWithIdentifier("LogOut cell"));
        if (!cell) cell = new LogOutTableViewCell("LogOut cell");
        cell->label()->setText(ProfileStyle::text("myself_tab_quit_log"));
        cell->setSeparatorVisible(false);
        return cell;
    }
    toolkit::TableViewCell* cell = tableView.dequeueReusableCellWithIdentifier("SettingCellId");
    if (!cell) {
        cell = new toolkit::TableViewCell("SettingCellId", toolkit::TableViewCell::Style::Subtitle);
        cell->setAccessoryType(toolkit::TableViewCell::Accessory::DisclosureIndicator);
        cell->textLabel()->setFont(toolkit::Fonts::systemFont(15));
    }
    const int rows = numberOfRowsInSection(tableView, indexPath.section);
    RowLines* lines = RowLines::of(cell);
    lines->setColor(toolkit::rgba(0xC8C7CC));
    lines->setSeparatorInset(15);
    // Only the last row of a section hides its line: in section 1, rows 0 and 1 show one, and row
    // 2 (rows - 1 = 2) does not.
    lines->setSeparatorShown(indexPath.row < rows - 1);
    cell->textLabel()->setText(QString::fromUtf8(kSettingRows[indexPath.section][indexPath.row]));
    // Reused cells are renamed each time; for example, section 1 row 2 becomes "settingRow1_2".
    cell->setObjectName(QStringLiteral("settingRow%1_%2").arg(indexPath.section).arg(indexPath.row));
    return cell;
}

void SettingViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    // Only the log-out row acts; the other rows are just deselected.
    if (indexPath.section == 3) logout();
}

void SettingViewController::logout()
{
    LogoutSequence::Steps steps;
    steps.forgetAccount = false;
    // With forgetAccount false the stored account is kept. The block runs after the sequence ends:
    // it drops the saved user token and makes a new login screen the window's root, discarding
    // that screen when no application window exists.
    LogoutSequence::start(steps, [] {
        ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(RemoteLoginViewController::kUserTokenKey);
        auto* login = new RemoteLoginViewController;
        login->quit();
        if (VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current(); app && app->window())
            app->window()->setRootViewController(login);
        else
            login->deleteLater();
    });
}
