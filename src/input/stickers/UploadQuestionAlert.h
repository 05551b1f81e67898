#pragma once
#include "input/stickers/CollectionFaceManager.h"

// Asks the question before local favourite stickers are uploaded as an alert
// of the window (cancel at index 0, upload at index 1), shown on the main
// queue; the alert's choice is the answer. The process's sticker manager
// asks with it.
class UploadQuestionAlert {
public:
    UploadQuestionAlert() = delete;

    static CollectionFaceManager::UploadAsker asker();
};
