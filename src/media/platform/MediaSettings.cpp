/*
 * Reads and writes the media settings as application-scope entries of the user cache manager. A
 * missing entry or a non-string entry counts as unset. The photo library folder falls back to
 * platform locations.
 */
#include "media/platform/MediaSettings.h"

#include "store/ZarvoUserCacheManager.h"

#include <QDir>
#include <QStandardPaths>

namespace {

std::string settingText(const char* key) {
    const base::Value v = ZarvoUserCacheManager::shareInstance().appObjectForKey(key);
    // A missing key and a non-string value both give an empty text, which the callers here treat
    // as unset.
    return v.is_string() ? v.get<std::string>() : std::string();
}

}  // namespace

std::string MediaSettings::photoLibraryFolder() {
    const std::string set = settingText(kPhotoLibraryFolderKey);
    if (!set.empty()) return set;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty()) return pictures.toStdString();
    // This is the last resort when the platform reports no pictures location. The folder is not
    // created here.
    return (QDir::homePath() + "/Pictures").toStdString();
}

std::string MediaSettings::cameraStandInVideo() { return settingText(kCameraStandInVideoKey); }

std::string MediaSettings::shippedCameraStandInVideo() {
    // The path comes from a compile-time macro, and the file is not checked to exist.
    return std::string(ZARVO_MEDIA_RESOURCE_DIR) + "/camera-standin.mp4";
}

void MediaSettings::setPhotoLibraryFolder(const std::string& folder) {
    ZarvoUserCacheManager::shareInstance().setAppObject(folder, kPhotoLibraryFolderKey);
}

void MediaSettings::setCameraStandInVideo(const std::string& path) {
    ZarvoUserCacheManager::shareInstance().setAppObject(path, kCameraStandInVideoKey);
}
