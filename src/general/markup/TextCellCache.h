#pragma once
#include "general/markup/AttributedString.h"
#include "general/markup/ImageDescriptor.h"
#include "general/markup/LinkResult.h"
#include "general/markup/MessageFacts.h"
#include "general/markup/TextFramesetter.h"

#include <QFont>
#include <QSizeF>

#include <memory>
#include <vector>

class CTLabel;

// The laid-out form of one message that a text cell keeps, so the message
// is parsed and measured once, not at every row-height query or redraw.
class TextCellCache {
public:
    AttributedString attString;           // in the cell's own font
    std::vector<ImageDescriptor> images;  // the parser's descriptors
    std::vector<LinkResult> linkArray;
    QSizeF textSize;                      // the text area
    QSizeF CellSize;                      // the row; its height is the row height
    bool missingPictures = false;         // laid out with a stand-in for a picture not here yet

    // The typeset text: the one made for measuring, or one a label made.
    TextFramesetterPtr frameRef() const { return frameRef_; }
    void setFrameRef(TextFramesetterPtr framesetter) { frameRef_ = std::move(framesetter); }

    // The steps every builder shares: a non-empty body is parsed, `font` set
    // over the whole text, and the text measured at `textWidth` with no
    // height limit; textSize and CellSize are that size (builders then apply
    // their own rules). An empty body gives an empty record.
    static std::shared_ptr<TextCellCache> build(const MessageFacts& message, const QFont& font, double textWidth);

    // Hands the record to a label: its framesetter (or none, so the label
    // makes one), the text with its pictures, the links. When the record had
    // no framesetter (one a builder made without build()) it keeps the one
    // the label made and answers true (the owner stores the record again).
    bool showIn(CTLabel& label);

private:
    TextFramesetterPtr frameRef_;
};

using TextCellCachePtr = std::shared_ptr<TextCellCache>;
