#pragma once
#include <functional>

namespace toolkit {
class ViewController;
}

// What the two friend request forms share: the title and the send item,
// and the alert for an empty reason or answer.
class FriendForms {
public:
    FriendForms() = delete;

    // "好友验证", a grey background and the localised "common_send" on the
    // right of the bar.
    static void setUp(toolkit::ViewController* form, std::function<void()> send);
    static void alertEmptyAnswer();
};
