#pragma once
#include <string>

// One row of the privacy screen: a spacer, a friend-verification mode (3
// everybody, 1 validation request, 2 question and answer, 0 nobody) or a
// receive-message limit (2 everybody, 1 friends only, 0 nobody), with its
// title, the question and answer of mode 2, and whether it is in force.
struct PrivacySettingItem {
    bool isCap = false;
    bool isVerifyMode = false;
    bool isReceMsgSetting = false;
    int mode = 0;
    std::string title;
    std::string question;
    std::string answer;
    bool isSelected = false;
};
