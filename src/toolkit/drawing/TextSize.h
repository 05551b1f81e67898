#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>

#include <cstddef>
#include <list>
#include <unordered_map>

namespace toolkit {

// The one text measurement of the screens: the size a text takes in a font
// when laid out (QTextLayout, wrapping at word boundaries, else anywhere) to
// a width limit and any height. Sizes are cached by text, font and width, so
// a list that asks again for the same text costs a hash look-up. A width of
// 0 or less lays the text out on one line per paragraph.
class TextSize {
public:
    static TextSize& shared();

    QSizeF sizeFor(const QString& text, const QFont& font, double maxWidth);
    // Without the cache (what a cold call costs); any thread.
    static QSizeF measure(const QString& text, const QFont& font, double maxWidth);
    // The layout itself, any thread: the text laid out `maxWidth` wide (0 or
    // less: one line per paragraph), keeping at most `maxLines` lines and
    // only the whole lines that fit within `maxHeight`. The natural size of
    // those lines, not rounded (measure() raises it to whole points).
    static QSizeF measureLines(const QString& text, const QFont& font, double maxWidth, double maxHeight,
                               int maxLines);

    // The characters of `text` that no installed font can draw in `font`
    // (they would show as empty boxes).
    static QString missingGlyphs(const QString& text, const QFont& font);

    size_t size() const { return entries_.size(); }
    void clear();
    void setCapacity(size_t capacity);

private:
    struct Key {
        QString text;
        QFont font;
        int width;  // in 1/64 point
        bool operator==(const Key& o) const {
            return width == o.width && text == o.text && font == o.font;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    using Order = std::list<Key>;
    struct Entry {
        QSizeF size;
        Order::iterator age;
    };

    std::unordered_map<Key, Entry, KeyHash> entries_;
    Order order_;  // most recently used first
    size_t capacity_ = 50000;
};

}  // namespace toolkit
