/*
 * Builds the sticker manager's upload question as a main-queue alert whose clicked index goes
 * straight back as the answer.
 */
#include "input/stickers/UploadQuestionAlert.h"

#include "base/MainQueue.h"
#include "toolkit/alerts/AlertView.h"

CollectionFaceManager::UploadAsker UploadQuestionAlert::asker()
{
    return [](const CollectionFaceManager::UploadQuestion& question, std::function<void(int)> answer) {
        // The task copies the question and takes the answer so both outlive this call; the alert
        // is built only on the main queue.
        base::MainQueue::shared()->async([question, answer = std::move(answer)] {
            auto* alert = new toolkit::AlertView(
                QString::fromStdString(question.title), QString::fromStdString(question.message), nullptr,
                QString::fromStdString(question.cancelButton), {QString::fromStdString(question.otherButton)});
            alert->setOnClicked(answer);
            alert->show();
        });
    };
}
