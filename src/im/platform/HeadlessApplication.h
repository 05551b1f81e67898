#pragma once
#include "im/platform/ImApplication.h"

#include "base/Clock.h"

#include <map>
#include <mutex>

// The application without a screen: it keeps what the manager sets (badge,
// root view origin) and counts what it asks for (vibrations, sounds), finds
// resources in a folder of files, runs the root view's moves on the clock
// (so a virtual clock drives them) and makes images that are only a size.
class HeadlessApplication : public ImApplication {
public:
    // An image that has a size and remembers what was drawn into it.
    class Image : public ImImage {
    public:
        Image(double width, double height, std::vector<Rect> tiles = {})
            : width_(width), height_(height), tiles_(std::move(tiles)) {}
        double width() const override { return width_; }
        double height() const override { return height_; }
        const std::vector<Rect>& tiles() const { return tiles_; }

    private:
        double width_;
        double height_;
        std::vector<Rect> tiles_;
    };

    // `clock` (default: the process clock) times the root view's moves.
    explicit HeadlessApplication(base::ClockPtr clock = nullptr);

    bool isActive() const override;
    void setActive(bool active);

    void setApplicationIconBadgeNumber(int64_t number) override;
    int64_t applicationIconBadgeNumber() const override;

    void vibrate() override;
    int vibrations() const;

    // Resources are files "<name>.<type>" in this folder (none by default).
    void setResourceFolder(const std::string& folder);
    std::optional<std::string> pathForResource(const std::string& name,
                                               const std::string& type) const override;
    void playSystemSound(const std::string& path) override;
    std::vector<std::string> playedSounds() const;

    Point rootViewOrigin() const override;
    void setRootViewOrigin(Point origin) override;
    void animateRootViewOrigin(Point origin, double seconds,
                               std::function<void()> completion) override;
    // Every origin the root view was moved to, in order.
    std::vector<Point> rootViewMoves() const;

    // Images: a bundled image is one whose name was added here.
    void addImage(const std::string& name, double width, double height);
    ImImagePtr imageNamed(const std::string& name) const override;
    ImImagePtr drawTiles(double width, double height, const std::vector<Rect>& tiles,
                         const ImImagePtr& tile) const override;

    // Web cookies as "<domain> <path> <name>" -> value.
    void setWebCookie(const std::string& domain, const std::string& name, const std::string& value,
                      const std::string& path) override;
    void deleteWebCookie(const std::string& domain, const std::string& name, const std::string& path) override;
    std::map<std::string, std::string> webCookies() const;

private:
    base::ClockPtr clock_;
    mutable std::mutex mutex_;
    bool active_ = true;
    int64_t badge_ = 0;
    int vibrations_ = 0;
    std::string resourceFolder_;
    std::vector<std::string> sounds_;
    Point origin_;
    std::vector<Point> moves_;
    std::map<std::string, ImImagePtr> images_;
    std::map<std::string, std::string> webCookies_;
};
