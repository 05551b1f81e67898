/*
 * Shows the sent-text history as a table with one section. viewDidLoad copies the list once from
 * the history service into entries_, and every data-source call reads that copy, so texts sent
 * while the screen is open do not appear. rowHeightForText sets each row's height by measuring the
 * text at the table's width. Selecting a row passes its text to the delegate, if one is set, and
 * then dismisses the screen.
 */
#include "input/dialogs/HistoryMsgListViewController.h"

#include "input/dialogs/HistoryMsgListViewControllerDelegate.h"
#include "input/history/HistoryMsgManager.h"
#include "input/services/InputServices.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

HistoryMsgListViewController::HistoryMsgListViewController(QWidget* parent) : ZarvoViewController(parent) {}

void HistoryMsgListViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    // The copy is taken before the table exists, so the first reloadData already sees it.
    entries_ = InputServices::history().getMsgHistoryList();
    setTitle(QStringLiteral("我的消息历史"));
    navigationItem()->setLeftBarButtonItem(
        new toolkit::BarButtonItem(QStringLiteral("关闭"), [this] { dismissViewControllerAnimated(true); }));
    table_ = new toolkit::TableView(view());
    table_->setObjectName("historyTable");
    toolkit::setBackgroundColor(table_, Qt::white);
    table_->setDataSource(this);
    table_->setDelegate(this);
    // The table gets its geometry before reloadData, so row heights are measured at the real table
    // width.
    layoutSubviews();
    table_->reloadData();
}

void HistoryMsgListViewController::layoutSubviews()
{
    if (table_) table_->setGeometry(0, 0, width(), height());
}

double HistoryMsgListViewController::rowHeightForText(const std::string& text, double tableWidth)
{
    const QFontMetricsF metrics(toolkit::Fonts::systemFont(15));
    const float lineWidth = float(metrics.horizontalAdvance(QString::fromStdString(text)));
    // Leaves out 15 points of padding on each side. For example, text 500 points wide in a
    // 345-point table has 315 points available, so it needs 2 lines and a 60-point row.
    const float available = float(tableWidth - 30);
    // A table 30 points wide or less counts as one line. Empty text gives 0 lines and a 20-point
    // row.
    const float lines = available > 0 ? std::ceil(lineWidth / available) : 1;
    return lines * 20 + 20;
}

int HistoryMsgListViewController::numberOfRowsInSection(toolkit::TableView&, int)
{
    return int(entries_.size());
}

double HistoryMsgListViewController::heightForRowAtIndexPath(toolkit::TableView& tableView,
                                                             const toolkit::IndexPath& indexPath)
{
    return rowHeightForText(entries_[size_t(indexPath.row)], tableView.width());
}

toolkit::TableViewCell* HistoryMsgListViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                             const toolkit::IndexPath& indexPath)
{
    auto* cell = tableView.dequeueReusableCellWithIdentifier("historyListCell");
    if (!cell) {
        cell = new toolkit::TableViewCell("historyListCell");
        cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
        cell->textLabel()->setFont(toolkit::Fonts::systemFont(15));
        cell->textLabel()->setWordWrap(true);
    }
    // The object name is set again on every reuse, so it matches the row now shown.
    cell->setObjectName(QStringLiteral("historyRow%1").arg(indexPath.row));
    cell->textLabel()->setText(QString::fromStdString(entries_[size_t(indexPath.row)]));
    return cell;
}

void HistoryMsgListViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView,
                                                           const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    if (delegate_) delegate_->HistoryMsgListViewControllerDidSelectedText(this, entries_[size_t(indexPath.row)]);
    dismissViewControllerAnimated(true);
}
