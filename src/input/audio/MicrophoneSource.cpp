#include "input/audio/MicrophoneSource.h"

#include "input/audio/QtMicrophone.h"
#include "input/audio/WavFileMicrophone.h"

#include <cstdlib>

std::string MicrophoneSource::shippedRecordingPath()
{
    const char* env = std::getenv("ZARVO_RESOURCES");
    const std::string root = env && *env ? std::string(env) : std::string(ZARVO_RESOURCE_DIR);
    return root + "/voice/microphone.wav";
}

std::shared_ptr<MicrophoneSource> MicrophoneSource::systemDefault()
{
    if (QtMicrophone::available()) {
        return std::make_shared<QtMicrophone>();
    }
    return std::make_shared<WavFileMicrophone>(shippedRecordingPath());
}
