#pragma once
#include "general/markup/AttributedString.h"

#include <QColor>
#include <QSizeF>

#include <cstddef>
#include <memory>

class QPainter;
class QTextDocument;
class QTextLayout;

// The typeset form of one attributed string: the costly part of text layout,
// made once per text and kept (by the text layout cache and the label) for
// every later measurement and drawing. Placeholders reserve their width and
// their height above the baseline. Lines wrap at word boundaries, else
// anywhere; line ends in the text stay line ends.
//
// A text with placeholders is typeset as a text document (its inline objects
// reserve the room); a text without them, most messages, by one text layout
// with its runs as formats, several times cheaper. Laying out at another
// width replaces the previous layout. Main thread.
class TextFramesetter {
public:
    explicit TextFramesetter(const AttributedString& text);
    ~TextFramesetter();
    TextFramesetter(const TextFramesetter&) = delete;
    TextFramesetter& operator=(const TextFramesetter&) = delete;

    const AttributedString& attributedString() const { return text_; }

    // The size the whole text needs at `width` (0 or less: no limit): the
    // widest line and the height of all lines.
    QSizeF suggestFrameSize(double width);

    // The text laid out at `width`; the lines of the one layout hold all of it.
    // Lines already laid out at a wider width serve a narrower one as long
    // as the widest line still fits (left-aligned text breaks at the same
    // places), so measuring and drawing at the measured width lay out once.
    QTextLayout* layoutAt(double width);
    double laidOutWidth() const { return width_; }

    // A text in one font and colour leaves its colour to the painter's pen
    // (a layout without formats shapes faster): drawing the layout sets that
    // pen first. Nothing for a layout that carries its runs' colours itself.
    void applyPen(QPainter& painter) const;

    // Framesetters made and line layouts done in this process (how often
    // text was typeset and broken into lines).
    static size_t typesetCount();
    static size_t lineLayoutCount();

private:
    void makePlainLayout();
    void makeDocument();
    bool linesServe(double width) const;

    AttributedString text_;
    std::unique_ptr<QTextDocument> document_;  // with placeholders
    std::unique_ptr<QTextLayout> plain_;       // without
    double width_ = -1;
    double widest_ = 0;  // the widest line at width_
    bool laidOut_ = false;
    QColor penColor_;  // invalid unless the text is one run
};

using TextFramesetterPtr = std::shared_ptr<TextFramesetter>;
