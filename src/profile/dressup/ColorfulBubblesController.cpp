/*
 * Shows a single-row table whose cell holds two bubble pictures. The controller is the table's
 * data source and delegate, so the table calls every method below. The table exists only after
 * viewDidLoad, and layoutSubviews stretches it over the whole view.
 */
#include "profile/dressup/ColorfulBubblesController.h"

#include "profile/dressup/ColorfulBubbleCell.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

ColorfulBubblesController::ColorfulBubblesController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("ColorfulBubblesController"));
}

void ColorfulBubblesController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    tableView_ = new toolkit::TableView(view());
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, toolkit::rgba(0xEEEEEE));
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    layoutSubviews();
}

void ColorfulBubblesController::layoutSubviews()
{
    // The pointer is checked because layout can run before viewDidLoad has created the table.
    if (tableView_) toolkit::setFrame(tableView_, 0, 0, width(), height());
}

int ColorfulBubblesController::numberOfRowsInSection(toolkit::TableView&, int) { return 1; }

double ColorfulBubblesController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) { return 70; }

toolkit::TableViewCell* ColorfulBubblesController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                         const toolkit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<ColorfulBubbleCell*>(tableView.dequeueReusableCellWithIdentifier("cell"));
    if (!cell) cell = new ColorfulBubbleCell("cell");
    const int row = indexPath.row;
    // Row r takes pictures 2r+1 and 2r+2, so the single row 0 shows balloon_left_1.png and
    // balloon_left_2.png.
    cell->setBubbles({UIImageBrom::imageWithName("balloon_left_" + std::to_string(2 * row + 1) + ".png"),
                      UIImageBrom::imageWithName("balloon_left_" + std::to_string(2 * row + 2) + ".png")});
    // A reused cell gets a fresh empty handler, which replaces any handler set on it before.
    cell->setOnSelect([](int) {});
    return cell;
}

void ColorfulBubblesController::didSelectRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
}
