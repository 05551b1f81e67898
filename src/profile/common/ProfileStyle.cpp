/*
 * Implements the shared profile helpers. Texts come from the string table as QString, and a
 * label's colour is set through its palette. Filled views let clicks through, and hairlines are
 * placed so a half-point line still shows.
 */
#include "profile/common/ProfileStyle.h"

#include "general/platform/LocalizedStrings.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"

#include <QLabel>

#include <cmath>

QString ProfileStyle::text(const std::string& key) { return QString::fromStdString(LocalizedStrings::text(key)); }

void ProfileStyle::setTextColor(QLabel* label, const QColor& color)
{
    // A label inside a list draws with the text role, elsewhere with the
    // window text role: both carry the colour.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

QWidget* ProfileStyle::makeFilledView(QWidget* parent, const QColor& color)
{
    auto* view = new QWidget(parent);
    // Mouse events pass through, so a filled line or panel drawn over a row never takes that row's
    // taps.
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::setBackgroundColor(view, color);
    return view;
}

void ProfileStyle::placeHairline(QWidget* line, double x, double y, double width)
{
    toolkit::setFrame(line, x, y, width, 0.5);
    // When setFrame leaves the line under one pixel high, it gets one pixel at the floor of y; for
    // example, y 43.5 gives a line at 43 that is 1 high.
    if (line->height() < 1) line->setGeometry(line->x(), static_cast<int>(std::floor(y)), line->width(), 1);
}
