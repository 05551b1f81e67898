#pragma once
#include "base/Value.h"

#include <functional>
#include <string>

// What the conversation list shows, built from the store's rows: the pinned
// conversations first (in store order), then the others (newest first, as
// the store gives them) with the row of the newest friend request placed
// among them by its time.
class SessionListBuilder {
public:
    static constexpr const char* kFriendNotifyJid = "FriendNotify";

    SessionListBuilder() = delete;

    // The text of a friend request: the requester's name and what became of
    // the request; the name alone for a state this client does not know.
    static std::string friendNotifyText(const base::Value& record);
    // The list's row for a friend-request record ("XmppId" "FriendNotify",
    // chat type 3, type 1, the text, the request's time); null for none.
    static base::Value friendNotifyRow(const base::Value& record);

    // `sessions`: the conversation rows, newest first; `friendNotify`: the
    // newest friend-request record or null; `isStick`: whether a jid is
    // pinned. The rows are moved into the list (pass a copy to keep them).
    static base::Value build(base::Value sessions, const base::Value& friendNotify,
                             const std::function<bool(const std::string&)>& isStick);
};
