// The input bar's hosting of its panels: the hold-to-talk panel, the "+"
// panel, the emoticon panel, and the screens the typed text opens.
#include "input/bar/IMTextBar.h"

void IMTextBar::buildVoicePanel() {}
void IMTextBar::buildExpandPanel() {}
void IMTextBar::buildEmotionPanel() {}
void IMTextBar::showEmotionPanel() {}
void IMTextBar::showExpandPanel() {}
void IMTextBar::presentMemberPicker() {}
void IMTextBar::presentHistoryList() {}
void IMTextBar::emotionListUpdate() {}
void IMTextBar::expandItemHandled(int) {}
void IMTextBar::preloadEmotions() {}

VoiceChatView* IMTextBar::voiceChatView() const { return nullptr; }
IMTextBarExpandView* IMTextBar::expandView() const { return nullptr; }
