#pragma once
#include <cstdint>
#include <string>

// One row of the privacy settings' friend part: a verification mode (0
// refuse all, 1 ask for a reason, 2 ask a question, 3 accept everybody), a
// receive-message mode (0 nobody, 1 friends only, 2 all) or a spacer.
class FriendSettingItem {
public:
    bool isVerifyMode = false;
    bool isReceMsgSetting = false;
    bool isCap = false;
    int32_t mode = 0;
    std::string title;
    bool isSelected = false;
    std::string question;
    std::string answer;

    // The verification row that asks a question.
    bool isQuestionRow() const { return isVerifyMode && mode == 2; }
};
