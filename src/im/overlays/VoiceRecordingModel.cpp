/*
 * Maps the recorder's power to one of seven level images and keeps the cancel flag that decides
 * what the overlay shows.
 */
#include "im/overlays/VoiceRecordingModel.h"

// Thresholds are tested from the top down: 137 fails 145 and 140 but passes 135, giving level 5.
// Anything under 115, negative values included, gives level 1.
int VoiceRecordingModel::levelForPower(float power) {
    if (power >= 145) return 7;
    if (power >= 140) return 6;
    if (power >= 135) return 5;
    if (power >= 130) return 4;
    if (power >= 125) return 3;
    if (power >= 115) return 2;
    return 1;
}

std::string VoiceRecordingModel::imageForLevel(int level) { return "voiceRecording" + std::to_string(level) + ".png"; }

void VoiceRecordingModel::beginDoRecord() { levelImage_ = imageForLevel(1); }

void VoiceRecordingModel::doImageUpdateWithVoicePower(float power) { levelImage_ = imageForLevel(levelForPower(power)); }

void VoiceRecordingModel::voiceMaybeCancelWithState(bool cancel) { cancel_ = cancel; }
