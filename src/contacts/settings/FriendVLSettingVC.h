#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <memory>

class FriendSettingItem;
namespace toolkit {
class TextField;
}

// What the question editor tells the privacy settings (optional).
class FriendVLSettingVCDelegate {
public:
    virtual ~FriendVLSettingVCDelegate() = default;
    virtual void setQuestionAnswer(const std::string& question, const std::string& answer) {}
};

// "问答设置": the question others must answer to add the user, and its
// answer. "完成" hands both to the delegate (neither may be empty) and goes
// back.
class FriendVLSettingVC : public ZarvoViewController {
    Q_OBJECT
public:
    explicit FriendVLSettingVC(QWidget* parent = nullptr);

    FriendVLSettingVCDelegate* delegate() const { return delegate_; }
    void setDelegate(FriendVLSettingVCDelegate* delegate) { delegate_ = delegate; }
    // Held weakly.
    void setSettingItem(const std::shared_ptr<FriendSettingItem>& item) { item_ = item; }

    toolkit::TextField* questionTextField() const { return question_; }
    toolkit::TextField* answerTextField() const { return answer_; }

    void onDoneClick();

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    FriendVLSettingVCDelegate* delegate_ = nullptr;
    std::weak_ptr<FriendSettingItem> item_;
    QWidget* questionStrip_ = nullptr;
    QWidget* answerStrip_ = nullptr;
    QWidget* questionTitle_ = nullptr;
    QWidget* answerTitle_ = nullptr;
    toolkit::TextField* question_ = nullptr;
    toolkit::TextField* answer_ = nullptr;
};
