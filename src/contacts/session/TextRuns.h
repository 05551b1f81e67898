#pragma once
#include <QColor>
#include <QString>

#include <vector>

// A line of text in coloured pieces (the preview of a conversation row:
// mention marks in red, links in blue). A piece without a valid colour takes
// the label's own.
struct TextRun {
    QString text;
    QColor color;
    bool operator==(const TextRun&) const = default;
};
using TextRuns = std::vector<TextRun>;

inline QString plainText(const TextRuns& runs) {
    QString out;
    for (const auto& run : runs) out += run.text;
    return out;
}
