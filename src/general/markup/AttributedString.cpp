/*
 * Builds a text from appended runs that sit end to end, so the runs stay sorted by start and never
 * overlap. Lookups use a binary search over that order, and the whole-text setters rewrite each
 * run in place.
 */
#include "general/markup/AttributedString.h"

#include <algorithm>

void AttributedString::append(const QString& text, const QFont& font, const QColor& color)
{
    if (text.isEmpty()) {
        return;
    }
    runs_.push_back(Run{length(), static_cast<int>(text.size()), font, color, std::nullopt});
    text_ += text;
}

void AttributedString::appendPlaceholder(QSizeF size, const QFont& font)
{
    runs_.push_back(Run{length(), 1, font, QColor(0, 0, 0, 0), size});
    text_ += QChar(kPlaceholder);
}

const AttributedString::Run* AttributedString::runAt(int index) const
{
    // upper_bound finds the first run that starts after the index; the run before it holds the
    // index only if the index falls before that run's end. For example, with runs at 0 (length 3)
    // and 3 (length 2), index 4 gives the second run and index 5 gives null.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](int i, const Run& run) { return i < run.start; });
    if (it == runs_.begin()) {
        return nullptr;
    }
    --it;
    return index < it->end() ? &*it : nullptr;
}

void AttributedString::setFont(const QFont& font)
{
    for (Run& run : runs_) {
        run.font = font;
    }
}

void AttributedString::setForegroundColor(const QColor& color)
{
    for (Run& run : runs_) {
        if (!run.placeholder) {
            run.color = color;
        }
    }
}

AttributedString AttributedString::plain(const QString& text, const QFont& font, const QColor& color)
{
    AttributedString s;
    s.append(text, font, color);
    return s;
}
