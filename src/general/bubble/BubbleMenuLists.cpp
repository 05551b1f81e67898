/*
 * Chooses each message cell's long-press menu: the MenuImageView entry numbers in order, and
 * whether a long press may open a menu at all. cellFor maps the message type, direction and chat
 * type onto a cell. forCell maps a cell onto its list and its flag.
 */
#include "general/bubble/BubbleMenuLists.h"

#include "general/bubble/MenuImageView.h"

namespace {

using M = MenuImageView;

std::vector<int> baseList()
{
    return {M::kCopy, M::kDelete, M::kWithdraw, M::kForward};
}

// Favourite always goes last, after reply where reply is present.
std::vector<int> withFavourite(std::vector<int> list, bool textHasImages)
{
    if (textHasImages) {
        list.push_back(M::kFavourite);
    }
    return list;
}

}  // namespace

BubbleMenu BubbleMenuLists::forCell(Cell cell, bool textHasImages)
{
    switch (cell) {
    case Cell::Base:
    case Cell::TabletText:
        return {baseList(), true};
    case Cell::Text:
    case Cell::GroupTextOwn:
        return {withFavourite(baseList(), textHasImages), true};
    // The resulting order is copy, delete, withdraw, forward, reply, then favourite when the text
    // holds images.
    case Cell::GroupTextReceived: {
        std::vector<int> list = baseList();
        list.push_back(M::kReply);
        return {withFavourite(list, textHasImages), true};
    }
    case Cell::Voice:
        return {std::vector<int>{M::kDelete, M::kWithdraw, M::kForward}, true};
    case Cell::BurnAfterRead:
        return {std::vector<int>{M::kDelete}, false};
    case Cell::WindowShake:
        return {std::nullopt, false};
    case Cell::PaymentRequest:
        // An empty list still allows the press. MenuImageView then highlights the bubble but shows
        // no menu.
        return {std::vector<int>{}, true};
    case Cell::WithoutList:
        return {std::nullopt, true};
    }
    return {std::nullopt, true};
}

BubbleMenuLists::Cell BubbleMenuLists::cellFor(int messageType, int direction, int chatType)
{
    switch (messageType) {
    case 1:
        if (chatType == 2) {
            // Any direction other than 0 counts as received.
            return direction == 0 ? Cell::GroupTextOwn : Cell::GroupTextReceived;
        }
        return Cell::Text;
    case 2: return Cell::Voice;
    case 5:
    case 32:
    case 64: return Cell::Base;
    case 10: return Cell::WindowShake;
    case 128: return Cell::BurnAfterRead;
    case 512:
    case 513: return Cell::PaymentRequest;
    // Types not listed here get WithoutList. cellFor never returns TabletText.
    default: return Cell::WithoutList;
    }
}
