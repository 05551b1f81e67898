#pragma once
#include <QColor>
#include <QString>

#include <string>

class QLabel;
class QWidget;

// Small helpers the profile screens share: texts of the string table, label
// colours, and the thin lines rows draw.
class ProfileStyle {
public:
    ProfileStyle() = delete;
    static constexpr const char* kTextFont = "FZLTHJW--GB1-0";

    // The string table's text of a key.
    static QString text(const std::string& key);
    static void setTextColor(QLabel* label, const QColor& color);
    // A plain view filled with a colour (lines, panels, gaps).
    static QWidget* makeFilledView(QWidget* parent, const QColor& color);
    // A horizontal line of half a point at (x, y), at least one pixel high
    // where a point is one pixel.
    static void placeHairline(QWidget* line, double x, double y, double width);
};
