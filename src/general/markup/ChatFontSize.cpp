#include "general/markup/ChatFontSize.h"

#include "store/ZarvoUserCacheManager.h"

#include <mutex>

namespace {

std::mutex& sourceMutex()
{
    static std::mutex m;
    return m;
}

std::function<double()>& source()
{
    static std::function<double()> s;
    return s;
}

double fromSettings()
{
    const base::Value info = ZarvoUserCacheManager::shareInstance().appObjectForKey("kCurrentFontInfo");
    if (info.is_object()) {
        auto it = info.find("kCurrentFontSize");
        if (it != info.end() && it->is_number()) {
            return it->get<double>();
        }
    }
    return ChatFontSize::kDefaultSize;
}

}  // namespace

double ChatFontSize::currentFontSize()
{
    std::function<double()> s;
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        s = source();
    }
    return s ? s() : fromSettings();
}

void ChatFontSize::setSource(std::function<double()> s)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    source() = std::move(s);
}
