/*
 * Runs the appearance menu as a table whose rows are keyed by the strings in dataSource_. The
 * first is a 15-point blank spacer ("cap"), and the other three entries push the bubble colour,
 * font size and chat background screens. Row heights and label fonts come from the current chat
 * font size. A font-update notification registered in viewDidLoad reloads the table.
 */
#include "profile/dressup/ZRDressUpController.h"

#include "profile/common/ProfileStyle.h"
#include "profile/common/RowLines.h"
#include "profile/dressup/ChatBGImageSelectController.h"
#include "profile/dressup/ChatBubbleFontChangeViewController.h"
#include "profile/dressup/ZRFontSettingVC.h"

#include "general/appearance/ChatBackground.h"
#include "general/appearance/ZRCommon.h"
#include "im/manager/ImNotifications.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"

#include <QLabel>

ZRDressUpController::ZRDressUpController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("ZRDressUpController"));
}

ZRDressUpController::~ZRDressUpController()
{
    // Removes the font-update observer that viewDidLoad registered under this same token.
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void ZRDressUpController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    setTitle(ProfileStyle::text("explore_tab_personality_dress_up"));
    toolkit::setBackgroundColor(view(), Qt::white);
    // This order is the row order. Each key is also matched by name in the row methods below.
    dataSource_ = {"cap", "colorfulBubbles", "chatFont", "chatBG"};
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName(QStringLiteral("dressUpTableView"));
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, toolkit::rgba(0xEBECEF));
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    QPointer<ZRDressUpController> self(this);
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotificationCurrentFontUpdate,
        [self](const base::Notification&) {
            // The notification is delivered on the main queue. The QPointer check skips the reload
            // once the controller is gone.
            if (self && self->tableView_) self->tableView_->reloadData();
        },
        this, base::MainQueue::shared());
    layoutSubviews();
}

void ZRDressUpController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ZRDressUpController::layoutSubviews()
{
    if (tableView_) toolkit::setFrame(tableView_, 0, 0, width(), height());
}

int ZRDressUpController::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(dataSource_.size()); }

double ZRDressUpController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath)
{
    // The spacer row is 15 high. Every other row is the font size plus 22; for example, a 16-point
    // font gives 38.
    return dataSource_[static_cast<size_t>(indexPath.row)] == "cap" ? 15 : ZRCommon::sharedInstance().currentFontSize() + 22;
}

toolkit::TableViewCell* ZRDressUpController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                   const toolkit::IndexPath& indexPath)
{
    const std::string& key = dataSource_[static_cast<size_t>(indexPath.row)];
    // All rows share one reuse identifier, so each branch below sets every property the other
    // branch changes: background, accessory, selection style, text and separator.
    toolkit::TableViewCell* cell = tableView.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
        cell = new toolkit::TableViewCell("cell");
        cell->setSeparatorVisible(false);
    }
    cell->setObjectName(QString::fromStdString(key) + "Row");
    RowLines* lines = RowLines::of(cell);
    lines->setColor(toolkit::rgba(0xEBECEF));
    lines->setSeparatorInset(15);
    if (key == "cap") {
        toolkit::setBackgroundColor(cell, Qt::transparent);
        cell->setAccessoryType(toolkit::TableViewCell::Accessory::None);
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
        cell->textLabel()->clear();
        lines->setSeparatorShown(false);
        return cell;
    }
    toolkit::setBackgroundColor(cell, Qt::white);
    cell->setAccessoryType(toolkit::TableViewCell::Accessory::DisclosureIndicator);
    cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::Gray);
    cell->textLabel()->setFont(
        toolkit::Fonts::fontWithName(ProfileStyle::kTextFont, ZRCommon::sharedInstance().currentFontSize()));
    // A key without its own text key falls through to the fixed label "ZR表情".
    const char* textKey = key == "colorfulBubbles" ? "custom_bubble_entrance"
                          : key == "chatFont"      ? "personality_chat_bubblecolor"
                          : key == "chatBG"        ? "personality_chat_bgimage"
                                                   : nullptr;
    cell->textLabel()->setText(textKey ? ProfileStyle::text(textKey) : QString::fromUtf8("ZR表情"));
    // The last row has no separator; with four rows, row 3 (the chat background) gets none.
    lines->setSeparatorShown(indexPath.row + 1 < static_cast<int>(dataSource_.size()));
    return cell;
}

void ZRDressUpController::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    const std::string& key = dataSource_[static_cast<size_t>(indexPath.row)];
    // Rows do nothing when the screen is not inside a navigation controller. The cap row matches
    // no branch.
    toolkit::NavigationController* nav = navigationController();
    if (!nav) return;
    if (key == "colorfulBubbles") {
        nav->pushViewController(new ChatBubbleFontChangeViewController, true);
    } else if (key == "chatFont") {
        nav->pushViewController(new ZRFontSettingVC, true);
    } else if (key == "chatBG") {
        QImage current;
        // In picture mode the chooser is given the current picture stored under kCommonUserId;
        // otherwise it gets a null image.
        if (ChatBackground::isPictureMode())
            current = ChatBackground::pictureNamed(ChatBackground::fileName(ChatBackground::kCommonUserId));
        auto* chooser = new ChatBGImageSelectController(current);
        // The chooser is given the same kCommonUserId that was used to look up the current picture
        // above.
        chooser->setUserID(ChatBackground::kCommonUserId);
        chooser->setIsFromChat(false);
        nav->pushViewController(chooser, true);
    }
}
