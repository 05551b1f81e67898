#pragma once
#include "xmpp/facade/XmppEventPayload.h"

#include <functional>
#include <string>

// The method of a registered handler: its name (the handler operation's name,
// for example "receiveMsg:") and the call that performs it with the payload.
// Two methods are the same method when their names are equal.
struct XmppEventMethod {
    std::string name;
    std::function<void(const XmppEventPayload&)> call;
};
