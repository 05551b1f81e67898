#pragma once
#include "im/model/Message.h"
// TableViewCell::tableView() needs the table complete.
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <string>

class NoticeCellDelegate;

// A notice or order notification cell of the public-account subsystem
// (PublicNumberNoticeCell, PublicNumberOrderMsgCell) as the system-notice
// screen drives it: the delegate once, then the body (a notice) or the
// message (an order), then refreshUI. That subsystem's cells derive from
// this and enter their classes as NoticeCellClass under those names.
class NoticeCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    using toolkit::TableViewCell::TableViewCell;

    // Not owned.
    virtual void setDelegate(NoticeCellDelegate* delegate) = 0;
    // A notice: its body, JSON {"title", "content", "linkurl"}.
    virtual void setContent(const std::string& body) {}
    // An order notification: its message.
    virtual void setMessage(MessagePtr message) {}
    virtual void refreshUI() = 0;
};
