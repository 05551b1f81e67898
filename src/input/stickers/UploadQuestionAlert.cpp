#include "input/stickers/UploadQuestionAlert.h"

#include "base/MainQueue.h"
#include "toolkit/alerts/AlertView.h"

#include <QObject>

namespace {

// Hands the chosen button to the answer and goes with its alert.
class AnswerDelegate : public QObject, public toolkit::AlertViewDelegate {
public:
    explicit AnswerDelegate(std::function<void(int)> answer) : answer_(std::move(answer)) {}
    void alertViewClickedButtonAtIndex(toolkit::AlertView&, int buttonIndex) override
    {
        if (answer_) answer_(buttonIndex);
        deleteLater();
    }

private:
    std::function<void(int)> answer_;
};

}  // namespace

CollectionFaceManager::UploadAsker UploadQuestionAlert::asker()
{
    return [](const CollectionFaceManager::UploadQuestion& question, std::function<void(int)> answer) {
        base::MainQueue::shared()->async([question, answer = std::move(answer)] {
            auto* delegate = new AnswerDelegate(answer);
            auto* alert = new toolkit::AlertView(
                QString::fromStdString(question.title), QString::fromStdString(question.message), delegate,
                QString::fromStdString(question.cancelButton), {QString::fromStdString(question.otherButton)});
            QObject::connect(alert, &QObject::destroyed, delegate, [delegate] { delegate->deleteLater(); });
            alert->show();
        });
    };
}
