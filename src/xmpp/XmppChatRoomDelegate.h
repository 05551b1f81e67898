#pragma once

// Receives the reports of chat rooms. The room operations are added with
// the room code; the engine only keeps a weak reference to it.
class XmppChatRoomDelegate {
public:
    virtual ~XmppChatRoomDelegate() = default;
};
