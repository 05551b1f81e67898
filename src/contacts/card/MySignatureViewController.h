#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <optional>
#include <string>

class LimitedTextView;
class QLabel;
class QPushButton;

// The editor of the signed-in user's personal signature, at most 30
// characters: the remaining count under the text, the return key or "完成"
// saves through the IM manager. A save the service refused is reported and
// the editor stays.
class MySignatureViewController : public ZarvoViewController {
    Q_OBJECT
public:
    static constexpr int kLimit = 30;

    explicit MySignatureViewController(QWidget* parent = nullptr);

    const std::string& userId() const { return userId_; }
    void setUserId(const std::string& userId) { userId_ = userId; }
    const std::optional<std::string>& playholder() const { return playholder_; }
    void setPlayholder(const std::optional<std::string>& text) { playholder_ = text; }

    LimitedTextView* textView() const { return textView_; }
    QLabel* fontCountLabel() const { return fontCountLabel_; }
    QPushButton* doneButton() const { return doneButton_; }

    void onDoneClick();
    // The edit check: whether replacing `length` characters at `location`
    // by `replacement` is taken.
    bool shouldChangeTextInRange(int location, int length, const QString& replacement);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void showCount(int length);

    std::string userId_;
    std::optional<std::string> playholder_;
    QWidget* panel_ = nullptr;
    LimitedTextView* textView_ = nullptr;
    QLabel* fontCountLabel_ = nullptr;
    QPushButton* doneButton_ = nullptr;
};
