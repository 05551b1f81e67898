#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "base/Value.h"

#include <string>

class QLabel;
namespace toolkit {
class TextField;
}

// "好友验证" for a user who asks a question: the question, and the answer to
// send. The screen stays after sending, so another answer can follow a
// refusal.
class VLValidationFriendVC : public ZarvoViewController {
    Q_OBJECT
public:
    explicit VLValidationFriendVC(QWidget* parent = nullptr);

    const std::string& xmppId() const { return xmppId_; }
    void setXmppId(const std::string& jid) { xmppId_ = jid; }
    const base::Value& validDic() const { return validDic_; }
    void setValidDic(const base::Value& reply) { validDic_ = reply; }
    toolkit::TextField* answerTextField() const { return answer_; }
    QLabel* questionLabel() const { return question_; }

    void onDoneClick();

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    std::string xmppId_;
    base::Value validDic_;
    QWidget* questionStrip_ = nullptr;
    QWidget* answerStrip_ = nullptr;
    QLabel* question_ = nullptr;
    QLabel* answerTitle_ = nullptr;
    toolkit::TextField* answer_ = nullptr;
};
