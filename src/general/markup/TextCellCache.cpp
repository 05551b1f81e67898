/*
 * Builds a cell's cached layout by parsing and measuring a message once. Hands that cache to a
 * label, keeping a framesetter the label makes when the cache had none.
 */
#include "general/markup/TextCellCache.h"

#include "general/markup/CTLabel.h"
#include "general/markup/MarkupParser.h"

std::shared_ptr<TextCellCache> TextCellCache::build(const MessageFacts& message, const QFont& font, double textWidth)
{
    auto record = std::make_shared<TextCellCache>();
    if (message.message.empty()) {
        return record;
    }
    MarkupParser parser;
    AttributedString text;
    // The callback runs before attrStringFromMarkupAddtion returns, so text and links are set by
    // the next line.
    parser.attrStringFromMarkupAddtion(message, [&](const AttributedString& parsed, const std::vector<LinkResult>& links) {
        text = parsed;
        record->linkArray = links;
    });
    text.setFont(font);
    // The typesetting made for measuring is kept for drawing.
    record->frameRef_ = std::make_shared<TextFramesetter>(text);
    const QSizeF size = record->frameRef_->suggestFrameSize(textWidth);
    record->attString = std::move(text);
    record->images = parser.images();
    record->missingPictures = parser.missingPictures();
    record->textSize = size;
    record->CellSize = size;
    return record;
}

bool TextCellCache::showIn(CTLabel& label)
{
    // Read before setFrameRef, because the answer depends on whether the record arrived with its
    // own framesetter.
    const bool hadFramesetter = frameRef_ != nullptr;
    label.setFrameRef(frameRef_);
    label.setAttString(attString, images);
    label.setCustomLinks(linkArray);
    if (hadFramesetter) {
        return false;
    }
    label.layoutIfNeeded();
    frameRef_ = label.frameRef();
    return frameRef_ != nullptr;
}
