#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <functional>
#include <string>

namespace toolkit {
class TextField;
}

// "问答设置": the question and answer of the question-and-answer mode. "完成"
// checks that neither is empty (else an alert says which), hands both back
// and pops; the back button changes nothing. It sends nothing itself.
class PrivacyQuestionEditor : public ZarvoViewController {
    Q_OBJECT
public:
    using Done = std::function<void(const std::string& question, const std::string& answer)>;

    PrivacyQuestionEditor(const std::string& question, const std::string& answer, Done done,
                          QWidget* parent = nullptr);

    void onDoneClick();
    toolkit::TextField* questionField() const { return question_; }
    toolkit::TextField* answerField() const { return answer_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    std::string startQuestion_;
    std::string startAnswer_;
    Done done_;
    toolkit::TextField* question_ = nullptr;
    toolkit::TextField* answer_ = nullptr;
};
