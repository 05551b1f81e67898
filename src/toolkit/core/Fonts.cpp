/*
 * Builds fonts in the one interface family, which setUiFamily can change and which is DejaVu Sans
 * until then. Sizes are whole pixels, and a name only decides boldness.
 */
#include "toolkit/core/Fonts.h"

#include <cmath>

namespace toolkit {

namespace {
QString& family() {
    static QString f = QStringLiteral("DejaVu Sans");
    return f;
}
}  // namespace

QFont Fonts::systemFont(double size) {
    QFont f(family());
    // Rounded to whole pixels, at least 1: 0.4 gives 1, 16.6 gives 17.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return f;
}

QFont Fonts::boldSystemFont(double size) {
    QFont f = systemFont(size);
    f.setBold(true);
    return f;
}

QFont Fonts::fontWithName(const QString& name, double size) {
    QFont f = systemFont(size);
    // Any name containing "Bold" in any case gives the bold face; the rest of the name is ignored.
    if (name.contains(QLatin1String("Bold"), Qt::CaseInsensitive)) f.setBold(true);
    return f;
}

QString Fonts::uiFamily() {
    return family();
}

void Fonts::setUiFamily(const QString& f) {
    family() = f;
}

}  // namespace toolkit
