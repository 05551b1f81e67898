#pragma once
#include "im/model/Message.h"

#include "base/Value.h"

#include <cstdint>
#include <string>

// What a message cell tells the chat screen that hosts it. Main thread.
class ZarvoMsgBaloonBaseCellDelegate {
public:
    // The bubble menu's entries that a cell hands to its screen.
    enum Event : int32_t { kForward = 1, kDelete = 3, kRevoke = 4 };

    virtual ~ZarvoMsgBaloonBaseCellDelegate() = default;

    // A menu entry chosen on a cell's bubble: 1 forward, 3 delete, 4 revoke;
    // other numbers do nothing.
    virtual void processEvent(int32_t event, const MessagePtr& message) = 0;
    // The colour (0xRRGGBB) of a sender's name on a received group row; only
    // group screens are asked. 0 (black) unless a screen gives one.
    virtual uint32_t getColorHex(const std::string& displayName) { return 0; }
    // An avatar tap on a received row, with the sender's user row (null when
    // the IM manager does not know the sender). True when the screen took
    // the tap; otherwise the cell opens the sender's user card itself.
    virtual bool onHeaderClickWithUserInfo(const base::Value& userInfo) { return false; }
};
