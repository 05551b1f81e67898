#include "input/audio/MicrophoneSource.h"

#include "input/audio/QtMicrophone.h"
#include "input/audio/WavFileMicrophone.h"

#include "store/ZarvoUserCacheManager.h"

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
    // A file stands in only where it was asked for: what it holds must never
    // be sent as the user's voice by default.
    const base::Value file = ZarvoUserCacheManager::shareInstance().appObjectForKey(kFileSettingKey);
    if (file.is_string() && !file.get<std::string>().empty()) {
        return std::make_shared<WavFileMicrophone>(file.get<std::string>());
    }
    return nullptr;
}
