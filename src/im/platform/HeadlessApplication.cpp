/*
 * Keeps every setting and request in fields behind one mutex, so the manager may call from any
 * thread while a test reads them back through the extra getters, which return copies. Moves of the
 * root view take effect at once and only their completion waits on the clock; images are Image
 * objects that record only a size and the rectangles drawn.
 */
#include "im/platform/HeadlessApplication.h"

#include "base/MainQueue.h"

#include <filesystem>

HeadlessApplication::HeadlessApplication(base::ClockPtr clock) : clock_(std::move(clock)) {}

bool HeadlessApplication::isActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

void HeadlessApplication::setActive(bool active) {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = active;
}

void HeadlessApplication::setApplicationIconBadgeNumber(int64_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    badge_ = number;
}

int64_t HeadlessApplication::applicationIconBadgeNumber() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return badge_;
}

void HeadlessApplication::vibrate() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++vibrations_;
}

int HeadlessApplication::vibrations() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return vibrations_;
}

void HeadlessApplication::setResourceFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceFolder_ = folder;
}

std::optional<std::string> HeadlessApplication::pathForResource(const std::string& name,
                                                                const std::string& type) const {
    // The folder is copied under the lock so the file system is checked without holding it.
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        folder = resourceFolder_;
    }
    if (folder.empty() || name.empty()) return std::nullopt;
    std::filesystem::path path = std::filesystem::path(folder) / (name + "." + type);
    std::error_code ec;
    // The error_code form makes a missing folder or a file system error give nothing instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path.string();
}

void HeadlessApplication::playSystemSound(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    sounds_.push_back(path);
}

std::vector<std::string> HeadlessApplication::playedSounds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sounds_;
}

ImApplication::Point HeadlessApplication::rootViewOrigin() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return origin_;
}

void HeadlessApplication::setRootViewOrigin(Point origin) {
    std::lock_guard<std::mutex> lock(mutex_);
    origin_ = origin;
}

void HeadlessApplication::animateRootViewOrigin(Point origin, double seconds,
                                                std::function<void()> completion) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The origin changes before the delay, so rootViewOrigin() already reports the target
        // during the move; setRootViewOrigin() records no move, only animations do.
        origin_ = origin;
        moves_.push_back(origin);
    }
    // A null clock falls back to the process clock, looked up at each call.
    base::ClockPtr clock = clock_ ? clock_ : base::Clock::shared();
    // The lock is released before scheduling; the completion is posted to the main queue, and an
    // empty one is skipped.
    clock->schedule(seconds, base::MainQueue::shared(), [completion = std::move(completion)] {
        if (completion) completion();
    });
}

std::vector<ImApplication::Point> HeadlessApplication::rootViewMoves() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return moves_;
}

void HeadlessApplication::addImage(const std::string& name, double width, double height) {
    std::lock_guard<std::mutex> lock(mutex_);
    images_[name] = std::make_shared<Image>(width, height);
}

ImImagePtr HeadlessApplication::imageNamed(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = images_.find(name);
    // A name never added gives nullptr.
    return it == images_.end() ? nullptr : it->second;
}

ImImagePtr HeadlessApplication::drawTiles(double width, double height, const std::vector<Rect>& tiles,
                                          const ImImagePtr& tile) const {
    // Without a tile image the rectangles are dropped; the tile image itself is not kept, only the
    // rectangles it was drawn into.
    return std::make_shared<Image>(width, height, tile ? tiles : std::vector<Rect>{});
}

void HeadlessApplication::setWebCookie(const std::string& domain, const std::string& name, const std::string& value,
                                       const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Setting the same domain, path and name again replaces the value; deleting an absent cookie
    // does nothing.
    webCookies_[domain + " " + path + " " + name] = value;
}

void HeadlessApplication::deleteWebCookie(const std::string& domain, const std::string& name, const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    webCookies_.erase(domain + " " + path + " " + name);
}

std::map<std::string, std::string> HeadlessApplication::webCookies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return webCookies_;
}
