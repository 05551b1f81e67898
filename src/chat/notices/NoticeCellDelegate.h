#pragma once
#include <string>

// What the public-account notice and order cells ask of the screen showing
// them: a page to open in the in-app browser.
class NoticeCellDelegate {
public:
    virtual ~NoticeCellDelegate() = default;
    virtual void openWebUrl(const std::string& url) = 0;
};
