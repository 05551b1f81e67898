/*
 * Adapts TextMeasurer to the toolkit: it maps the font description to a QFont, measures with
 * TextSize, and returns the size as ContentSize.
 */
#include "general/categories/TextSizeMeasurer.h"

#include "toolkit/core/Fonts.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/drawing/TextSize.h"

ContentSize TextSizeMeasurer::measure(const std::string& text, const TextFont& font, double maxWidth) const {
    // Only the exact family "system" selects the interface font; every other name, the empty one
    // too, goes to fontWithName.
    const QFont qfont = font.family == "system"
                            ? toolkit::Fonts::systemFont(font.pointSize)
                            : toolkit::Fonts::fontWithName(QString::fromStdString(font.family), font.pointSize);
    const QString qtext = QString::fromStdString(text);
    // Only the GUI thread uses the shared TextSize instance; other threads get a fresh
    // measurement.
    const QSizeF size = toolkit::isGuiThread() ? toolkit::TextSize::shared().sizeFor(qtext, qfont, maxWidth)
                                               : toolkit::TextSize::measure(qtext, qfont, maxWidth);
    return {size.width(), size.height()};
}
