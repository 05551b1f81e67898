#pragma once
#include "im/model/Message.h"
#include "general/bubble/BubbleMenuLists.h"

#include <string>

class MenuImageView;
class ZarvoMsgBaloonBaseCell;
namespace toolkit {
class ViewController;
}

// What several message cells do alike with their bubble's menu and links.
class CellActions {
public:
    CellActions() = delete;

    // Gives the bubble the menu a kind of cell has.
    static void applyMenu(MenuImageView* bubble, BubbleMenuLists::Cell kind, bool textHasImages = false);
    // A chosen menu entry: 0 copies the body through the bubble; 1 hands the
    // screen `forwarded` (the cell's message when none); 3 and 4 hand it the
    // cell's message; other numbers do nothing.
    static void perform(int type, ZarvoMsgBaloonBaseCell& cell, const MessagePtr& forwarded = nullptr);
    // A copy of a message for the forward picker: its text, extend information and type.
    static MessagePtr forwardCopy(const std::string& text, const std::string& extend, int32_t type);
    // Pushes the in-app browser on the address on the screen's navigation;
    // false when the screen has none.
    static bool openInBrowser(toolkit::ViewController* screen, const std::string& url);
};
