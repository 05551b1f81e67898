#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <string>

class LimitedTextView;

// "好友验证" for a user who confirms each request: the reason to send (it
// starts as "我是"); sending goes back to the root screen.
class ValidationFriendVC : public ZarvoViewController {
    Q_OBJECT
public:
    explicit ValidationFriendVC(QWidget* parent = nullptr);

    const std::string& xmppId() const { return xmppId_; }
    void setXmppId(const std::string& jid) { xmppId_ = jid; }
    LimitedTextView* validationTextView() const { return textView_; }

    void onDoneClick();

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    std::string xmppId_;
    QWidget* label_ = nullptr;
    LimitedTextView* textView_ = nullptr;
};
