/*
 * Attaches two colour-filled line views to a row widget and keeps them placed through an event
 * filter on that row. The RowLines object is the row's child named rowLines, so of() returns the
 * existing one instead of adding a second. Each setter places the lines again, and so do the row's
 * Resize and Show events.
 */
#include "profile/common/RowLines.h"

#include "profile/common/ProfileStyle.h"

#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"

#include <QEvent>
#include <QWidget>

RowLines::RowLines(QWidget* row)
    : QObject(row),
      row_(row),
      top_(ProfileStyle::makeFilledView(row, UIColorUtility::zarvoTableDefaultColor())),
      bottom_(ProfileStyle::makeFilledView(row, UIColorUtility::zarvoTableDefaultColor()))
{
    setObjectName(QStringLiteral("rowLines"));
    top_->setObjectName(QStringLiteral("rowTopLine"));
    bottom_->setObjectName(QStringLiteral("rowSeparatorLine"));
    // Both lines start hidden until setTopLineShown or setSeparatorShown turns them on.
    top_->hide();
    bottom_->hide();
    row->installEventFilter(this);
    place();
}

RowLines* RowLines::of(QWidget* row)
{
    // Only direct children are searched, so lines belonging to a nested row are never taken for
    // this row's.
    if (auto* lines = row->findChild<RowLines*>(QStringLiteral("rowLines"), Qt::FindDirectChildrenOnly)) return lines;
    return new RowLines(row);
}

void RowLines::setTopLineShown(bool shown)
{
    top_->setVisible(shown);
    place();
}

void RowLines::setSeparatorShown(bool shown)
{
    bottom_->setVisible(shown);
    place();
}

void RowLines::setSeparatorInset(double inset)
{
    inset_ = inset;
    place();
}

void RowLines::setColor(const QColor& color)
{
    toolkit::setBackgroundColor(top_, color);
    toolkit::setBackgroundColor(bottom_, color);
}

void RowLines::place()
{
    const double w = row_->width();
    const double h = row_->height();
    ProfileStyle::placeHairline(top_, 0, 0, w);
    // The separator starts at the inset and sits on the row's last half point. For example, a 320
    // by 44 row with inset 10 gets a line from x 10, 310 wide, at y 43.5.
    ProfileStyle::placeHairline(bottom_, inset_, h - 0.5, w - inset_);
    // Raising both keeps them above content added to the row after they were made.
    top_->raise();
    bottom_->raise();
}

bool RowLines::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == row_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
    // The event is never consumed, so the row still handles its own resize and show.
    return QObject::eventFilter(watched, event);
}
