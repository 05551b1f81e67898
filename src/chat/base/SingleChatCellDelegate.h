#pragma once
#include "general/markup/TextCellCache.h"
#include "im/model/Message.h"

#include <cstdint>
#include <string>

namespace toolkit {
class TableViewCell;
}

// What the text cell, and the other cells that need the same of their
// screen (the burn-after-read cell reads a message full-screen, file and
// payment cells ask for their row to be redrawn), ask of the chat screen
// that hosts them. A cell reaches it by casting its delegate. Main thread.
class SingleChatCellDelegate {
public:
    virtual ~SingleChatCellDelegate() = default;

    // The cell laid a message out again (its label made the typeset text):
    // the screen keeps the layout under the message's id.
    virtual void updateTextCache(const std::string& messageId, const TextCellCachePtr& cache) = 0;
    // A menu entry chosen on the bubble: 1 forward, 3 delete, 4 revoke.
    virtual void processEvent(int32_t event, const MessagePtr& message) = 0;
    // Optional: the cell's row to be drawn again (an emoticon arrived).
    virtual void refreshTableViewCell(toolkit::TableViewCell* cell) {}
    // Optional: the message to be read full-screen (a double tap).
    virtual void browserMessage(const MessagePtr& message, const TextCellCachePtr& cache) {}
    // Optional: the message changed (a transfer of its picture ended).
    virtual void refreshCellForMsg(const MessagePtr& message) {}
};
