/*
 * Reads and writes the chat font size and font name, both kept in one dictionary under
 * "kCurrentFontInfo" in the application scope of the settings store. Every call goes to the store.
 * A write reads the dictionary, changes one entry and stores the whole dictionary back.
 */
#include "general/appearance/ZRCommon.h"

#include "store/ZarvoUserCacheManager.h"

#include <algorithm>
#include <cmath>

namespace {

base::Value storedFontInfo()
{
    return ZarvoUserCacheManager::shareInstance().appObjectForKey(ZRCommon::kCurrentFontInfo);
}

void storeFontEntry(const char* entry, const base::Value& value)
{
    base::Value info = storedFontInfo();
    // A stored value that is not an object is dropped, and its content is lost on this write.
    if (!info.is_object()) {
        info = base::Value::object();
    }
    info[entry] = value;
    ZarvoUserCacheManager::shareInstance().setAppObject(info, ZRCommon::kCurrentFontInfo);
}

}  // namespace

ZRCommon& ZRCommon::sharedInstance()
{
    static ZRCommon instance;
    return instance;
}

float ZRCommon::storedFontSize() const
{
    const base::Value info = storedFontInfo();
    if (info.is_object()) {
        auto it = info.find(kCurrentFontSize);
        // Only a stored number counts. A text such as "20", a missing entry, or an infinite value
        // gives 18.
        if (it != info.end() && it->is_number()) {
            const double size = it->get<double>();
            if (std::isfinite(size)) {
                return static_cast<float>(size);
            }
        }
    }
    return kDefaultFontSize;
}

float ZRCommon::currentFontSize() const
{
    // For example, a stored 60 lays out at 40 and a stored 8 at 10.
    return std::clamp(storedFontSize(), kMinFontSize, kMaxFontSize);
}

void ZRCommon::setCurrentFontSize(float size)
{
    storeFontEntry(kCurrentFontSize, size);
}

std::string ZRCommon::currentFontName() const
{
    const base::Value info = storedFontInfo();
    if (info.is_object()) {
        auto it = info.find(kCurrentFontName);
        // An empty text falls back to the default name, just as a missing entry does.
        if (it != info.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
            return it->get<std::string>();
        }
    }
    return kDefaultFontName;
}

void ZRCommon::setCurrentFontName(const std::string& name)
{
    storeFontEntry(kCurrentFontName, name);
}
