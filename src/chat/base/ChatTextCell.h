#pragma once
#include "general/markup/TextCellCache.h"
#include "im/model/Message.h"
// TableViewCell::tableView() needs the table complete.
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <QPointF>
#include <QRectF>

class MenuImageView;
class SingleChatCellDelegate;

// The text message cell as the chat screens drive it. It is a plain table
// cell, not a message cell: the registry refuses it for type 1 and every
// chat screen draws text rows (and rows whose type it cannot draw) with it.
// The text cell class derives from this and enters itself in the cell
// catalogue as a TextCellClass named "SingleChatCell".
//
// The screens' order of calls: make the cell (frame width and delegate
// once), set the message, lay it out (the class's getCellCacheByMessage,
// kept by the screen per message id), set the layout, refreshUI.
class ChatTextCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    using toolkit::TableViewCell::TableViewCell;

    virtual void setFrameWidth(double width) = 0;
    // Not owned.
    virtual void setDelegate(SingleChatCellDelegate* delegate) = 0;
    virtual void setMessage(MessagePtr message) = 0;
    virtual const MessagePtr& message() const = 0;
    virtual void setTextCache(TextCellCachePtr cache) = 0;
    virtual void refreshUI() = 0;
    // The bubble; the screens put their picture-tap recognisers on it.
    virtual MenuImageView* backView() const = 0;
    // The label that shows the text inside the bubble.
    virtual QWidget* contentLabel() const = 0;
    // The index of the inline picture under a point of the label, or -1.
    virtual int indexForCellImagesAtLocation(const QPointF& pointInLabel) const = 0;
    // The bubble's rectangle in the coordinates of the table's content.
    virtual QRectF getCellBackViewFrame() const = 0;
};
