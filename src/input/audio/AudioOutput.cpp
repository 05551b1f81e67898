#include "input/audio/AudioOutput.h"

#include "base/AppHome.h"
#include "input/audio/FileAudioOutput.h"
#include "input/audio/QtAudioOutput.h"

std::shared_ptr<AudioOutputFactory> AudioOutputFactory::systemDefault()
{
    if (QtAudioOutputFactory::available()) {
        return std::make_shared<QtAudioOutputFactory>();
    }
    return std::make_shared<FileAudioOutputFactory>(base::AppHome::tmp() + "/VoicePlayback");
}
