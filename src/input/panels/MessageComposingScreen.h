#pragma once

class ZarvoMsgBaseVCDelegate;

// A screen that composes one message and hands it to a delegate (a
// pluggable message screen of the chat); the "+" panel becomes the
// delegate of the item screens it presents.
class MessageComposingScreen {
public:
    virtual ~MessageComposingScreen() = default;
    virtual void setMessageDelegate(ZarvoMsgBaseVCDelegate* delegate) = 0;
};
