#pragma once
#include "xmpp/facade/XmppEventPayload.h"

#include <cstdint>

// One event to raise: its number and its payload.
struct XmppEventRaise {
    int32_t event = 0;
    XmppEventPayload payload;
};
