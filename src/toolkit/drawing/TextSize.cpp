/*
 * Measures laid-out text with QTextLayout and keeps results in a least-recently-used cache.
 * entries_ maps a key of text, font and width to the size and to the key's node in order_, a list
 * kept with the most recent first. sizeFor moves a hit to the front; on a miss it measures, pushes
 * the key to the front and evicts from the back until within capacity, as setCapacity also does.
 * Only sizeFor checks the GUI thread, and the cache has no lock. missingGlyphs looks for glyph 0,
 * then narrows the search grapheme by grapheme.
 */
#include "toolkit/drawing/TextSize.h"

#include "toolkit/core/GuiThread.h"

#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace toolkit {

TextSize& TextSize::shared() {
    static TextSize t;
    return t;
}

size_t TextSize::KeyHash::operator()(const Key& k) const {
    size_t h = qHash(k.text);
    // Each part's hash is mixed into the running value with shifts, so equal parts in different
    // fields do not cancel out.
    h ^= qHash(k.font) + 0x9e3779b9 + (h << 6) + (h >> 2);
    h ^= std::hash<int>()(k.width) + 0x9e3779b9 + (h << 6) + (h >> 2);
    return h;
}

QSizeF TextSize::measure(const QString& text, const QFont& font, double maxWidth) {
    const QSizeF size = measureLines(text, font, maxWidth, std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<int>::max());
    // The result is rounded up to whole points, so 120.2 x 16.5 becomes 121 x 17.
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

QSizeF TextSize::measureLines(const QString& text, const QFont& font, double maxWidth, double maxHeight,
                              int maxLines) {
    if (text.isEmpty()) return QSizeF(0, 0);
    QString laid = text;
    // Turning each '\n' into a line separator makes every newline start a new line inside the one
    // layout.
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    QTextOption option;
    // Without a width limit nothing wraps, and a line width of 1e7 lets each paragraph stay on one
    // line.
    option.setWrapMode(maxWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    // The layout is discarded after measuring, so nothing needs to stay cached in it.
    layout.setCacheEnabled(false);
    double height = 0, width = 0;
    int lines = 0;
    layout.beginLayout();
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maxWidth > 0 ? maxWidth : 1e7);
        line.setPosition(QPointF(0, height));
        // A line that would cross maxHeight ends the loop, so only whole lines count; with
        // 16-point lines and maxHeight 40, two lines remain, 32 high.
        if (height + line.height() > maxHeight) break;
        height += line.height();
        // The width is that of the widest line actually laid out, not maxWidth.
        width = std::max(width, static_cast<double>(line.naturalTextWidth()));
        ++lines;
    }
    layout.endLayout();
    return QSizeF(width, height);
}

QSizeF TextSize::sizeFor(const QString& text, const QFont& font, double maxWidth) {
    TK_REQUIRE_GUI_THREAD();
    // The width is keyed in 1/64 point after negatives are clamped to 0, so 200.3 becomes 12819
    // and every width of 0 or less shares key 0.
    Key key{text, font, static_cast<int>(std::lround(std::max(maxWidth, 0.0) * 64))};
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        // splice moves the node to the front without invalidating the iterator stored in the
        // entry.
        order_.splice(order_.begin(), order_, it->second.age);
        return it->second.size;
    }
    const QSizeF size = measure(text, font, maxWidth);
    // The list node is created first because the entry stores its iterator; the key is copied into
    // the list before it is moved into the map.
    order_.push_front(key);
    entries_.emplace(std::move(key), Entry{size, order_.begin()});
    // Evicting from the back drops the least recently used entries first.
    while (entries_.size() > capacity_) {
        entries_.erase(order_.back());
        order_.pop_back();
    }
    return size;
}

namespace {

// True when laying `text` out leaves a glyph index 0 (.notdef): no font,
// fallbacks included, has a picture for some character.
bool hasNotdef(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    // Creating lines until one is invalid lays out the whole text, so glyphRuns covers every
    // character.
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0) return true;
    return false;
}

}  // namespace

QString TextSize::missingGlyphs(const QString& text, const QFont& font) {
    if (!hasNotdef(text, font)) return {};
    // Find the characters (whole graphemes: emoji with modifiers) at fault.
    QString missing;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int start = 0;
    while (graphemes.toNextBoundary() >= 0) {
        const int end = graphemes.position();
        const QString g = text.mid(start, end - start);
        start = end;
        // Whitespace-only and control graphemes are skipped and never reported.
        if (g.trimmed().isEmpty() || g.at(0).category() == QChar::Other_Control) continue;
        // Each grapheme is laid out on its own, so an emoji with its modifiers is reported whole.
        if (hasNotdef(g, font)) missing += g;
    }
    return missing;
}

void TextSize::clear() {
    entries_.clear();
    order_.clear();
}

void TextSize::setCapacity(size_t capacity) {
    // A capacity of 0 is raised to 1, so the newest entry always stays.
    capacity_ = std::max<size_t>(1, capacity);
    while (entries_.size() > capacity_) {
        entries_.erase(order_.back());
        order_.pop_back();
    }
}

}  // namespace toolkit
