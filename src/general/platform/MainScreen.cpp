/*
 * Holds the process-wide screen bounds and scale in globals guarded by one mutex, starting at the
 * phone defaults. Setters replace either value, and reset restores both together.
 */
#include "general/platform/MainScreen.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex& lock()
{
    static std::mutex mutex;
    return mutex;
}

QSizeF gBounds(MainScreen::kDefaultWidth, MainScreen::kDefaultHeight);
double gScale = MainScreen::kDefaultScale;

}  // namespace

QSizeF MainScreen::bounds()
{
    std::lock_guard<std::mutex> guard(lock());
    return gBounds;
}

double MainScreen::scale()
{
    std::lock_guard<std::mutex> guard(lock());
    return gScale;
}

double MainScreen::longerSide()
{
    // longerSide takes no lock itself and reads the size through bounds(), since the mutex is not
    // recursive. For the defaults, 375 × 667 gives 667.
    QSizeF size = bounds();
    return std::max(size.width(), size.height());
}

void MainScreen::setBounds(QSizeF bounds)
{
    std::lock_guard<std::mutex> guard(lock());
    gBounds = bounds;
}

void MainScreen::setScale(double scale)
{
    std::lock_guard<std::mutex> guard(lock());
    gScale = scale;
}

void MainScreen::reset()
{
    std::lock_guard<std::mutex> guard(lock());
    // Both values are restored under a single lock, so no reader sees one default paired with the
    // other old value.
    gBounds = QSizeF(kDefaultWidth, kDefaultHeight);
    gScale = kDefaultScale;
}
