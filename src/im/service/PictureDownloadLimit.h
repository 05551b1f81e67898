#pragma once
#include <cstddef>

class ZarvoUserCacheManager;

// The largest picture taken from a host a sender chose (a picture address
// written into a message, a head image a user set to an address outside the
// service's file root): the application-scope setting
// "ZarvoPictureDownloadLimit" in bytes, 5 MiB when it is unset or not a
// positive number. A longer reply is refused, not cut.
class PictureDownloadLimit {
public:
    static constexpr const char* kSettingKey = "ZarvoPictureDownloadLimit";
    static constexpr size_t kDefaultBytes = 5 * 1024 * 1024;

    PictureDownloadLimit() = delete;

    // From the given settings store (the process's when none).
    static size_t bytes(ZarvoUserCacheManager* settings = nullptr);
};
