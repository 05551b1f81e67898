#pragma once
#include <optional>
#include <string>

// What the voice recorder tells its owner (the chat input bar).
class VoiceOperatorDelegate {
public:
    virtual ~VoiceOperatorDelegate() = default;

    // Every level tick while recording: 0 for silence up to 160 at full scale.
    virtual void updateVoiceViewHeightWithPower(float power) = 0;
    // Once per finished recording: the WAV file and the recording's name, or
    // neither when the recording was discarded; the counted seconds either way.
    virtual void voiceOperatorFinishedRecordWithFilepath(const std::optional<std::string>& filePath,
                                                         const std::optional<std::string>& fileName,
                                                         double timeCount) = 0;
    // A recording that could not start (no microphone, or it refused): the
    // text to show; nothing was recorded and nothing will be reported for
    // it. By default nothing happens.
    virtual void voiceOperatorFailedToRecord(const std::string& /*message*/) {}
};
