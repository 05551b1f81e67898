#include "input/audio/AudioOutput.h"

#include "input/audio/FileAudioOutput.h"
#include "input/audio/QtAudioOutput.h"

#include "store/ZarvoUserCacheManager.h"

std::shared_ptr<AudioOutputFactory> AudioOutputFactory::systemDefault()
{
    if (QtAudioOutputFactory::available()) {
        return std::make_shared<QtAudioOutputFactory>();
    }
    // A file stands in only where it was asked for: by default a machine
    // without a sound device plays nothing, and says so.
    const base::Value folder = ZarvoUserCacheManager::shareInstance().appObjectForKey(kFileSettingKey);
    if (folder.is_string() && !folder.get<std::string>().empty()) {
        return std::make_shared<FileAudioOutputFactory>(folder.get<std::string>());
    }
    return nullptr;
}
