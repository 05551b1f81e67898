#pragma once
#include <string>

class HistoryMsgListViewController;

// Who takes a text chosen on the sent-text list (the input bar).
class HistoryMsgListViewControllerDelegate {
public:
    virtual ~HistoryMsgListViewControllerDelegate() = default;
    virtual void HistoryMsgListViewControllerDidSelectedText(HistoryMsgListViewController* screen,
                                                              const std::string& text) = 0;
};
