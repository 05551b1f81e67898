/*
 * Gives the chat font size from an installed source function, or from the appearance settings when
 * none is installed. The source is swapped under a mutex.
 */
#include "general/markup/ChatFontSize.h"

#include "general/appearance/ZRCommon.h"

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
    return ZRCommon::sharedInstance().currentFontSize();
}

}  // namespace

double ChatFontSize::currentFontSize()
{
    std::function<double()> s;
    {
        std::lock_guard<std::mutex> lock(sourceMutex());
        s = source();
    }
    // The source is called on a copy outside the lock, so a source may itself call setSource
    // without blocking.
    return s ? s() : fromSettings();
}

void ChatFontSize::setSource(std::function<double()> s)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    source() = std::move(s);
}
