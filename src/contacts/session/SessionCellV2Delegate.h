#pragma once

class SessionCellV2;

// What a conversation row reports to its list; every operation is optional
// (the defaults do nothing).
class SessionCellV2Delegate {
public:
    virtual ~SessionCellV2Delegate() = default;
    virtual void sessionCellLeftButtonPressed(SessionCellV2& cell, int index) {}
    virtual void sessionCellRightButtonPressed(SessionCellV2& cell, int index) {}
    // The row is moving to swipe state 0 (closed), 1 (left buttons) or 2
    // (right buttons).
    virtual void sessionCellSwipeStateChanged(SessionCellV2& cell, int state) {}
};
