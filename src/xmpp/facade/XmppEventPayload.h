#pragma once
#include "base/Value.h"

#include <memory>

class XmppChatRoom;

// What one raise of an event hands to its handlers: a value (nil, a text or a
// dictionary with fixed text keys) and, for the room events, the room object.
// A room event whose payload is a dictionary carries the room beside it,
// standing for the key "ChatRoom"; an event whose payload is the room alone
// (223, 229) has a null value.
//
// Dates in payloads are numbers: seconds since 1970, with fractions.
struct XmppEventPayload {
    base::Value value;
    std::shared_ptr<XmppChatRoom> room;
};

using XmppEventPayloadPtr = std::shared_ptr<const XmppEventPayload>;
