#pragma once
#include "base/Value.h"

#include <memory>
#include <string>

namespace base {

// One named notification: its object (usually a jid text, sometimes a
// dictionary), an optional object reference (a room, a screen) and user info.
struct Notification {
    std::string name;
    Value object;
    Value userInfo;
    std::shared_ptr<void> sender;
};

}  // namespace base
