#pragma once
#include <optional>
#include <vector>

// The long-press menu each kind of message cell gives its bubble: the entry
// numbers in order (none: no list at all) and whether a long press may open
// a menu. The withdraw entry still obeys its rule when the menu opens.
struct BubbleMenu {
    std::optional<std::vector<int>> list;
    bool canShowMenu = true;
};

class BubbleMenuLists {
public:
    enum class Cell {
        Base,               // file, video, code snippet: the base cell's list
        Text,               // one-to-one text
        GroupTextReceived,  // group text from another member
        GroupTextOwn,       // group text of the user
        Voice,
        BurnAfterRead,
        WindowShake,
        PaymentRequest,     // red packet, collection
        WithoutList,        // image, location, contact card, live location, public accounts
        TabletText,
    };

    BubbleMenuLists() = delete;

    // `textHasImages`: the laid-out text holds a picture or emoticon (the
    // text cells then offer the favourite entry).
    static BubbleMenu forCell(Cell cell, bool textHasImages = false);
    // The cell of a message type (direction 0 own, 1 received; chat type 2 a group).
    static Cell cellFor(int messageType, int direction, int chatType);
};
