#pragma once
#include <QFont>
#include <QString>

namespace toolkit {

// Fonts in points (one point is one logical pixel). The phone fonts the
// layouts name (the system font, "FZLTHJW--GB1-0", ...) do not exist here:
// every name maps to the one interface family (a setting, DejaVu Sans by
// default); Chinese and emoji come from the system's fallback fonts
// (WenQuanYi Micro Hei, Noto Color Emoji).
class Fonts {
public:
    static QFont systemFont(double size);
    static QFont boldSystemFont(double size);
    static QFont fontWithName(const QString& name, double size);

    static QString uiFamily();
    static void setUiFamily(const QString& family);
};

}  // namespace toolkit
