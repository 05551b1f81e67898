#pragma once
#include "im/platform/ImApplication.h"

// The IM manager's application on the screens: the foreground state of the
// toolkit's ApplicationState, the badge of ApplicationBadge (the window
// titles), vibration and sounds through Feedback, sounds found among the
// bundled files (BundleResources), the root screen of the application
// delegate's main window moved by the window shake (on the toolkit's
// Animator, so on the project's clock), pictures by name from the artwork
// (ImageBundle) as QtImGraphics pictures, the tiled canvas drawn with Qt,
// dates in the words of the string table, and the web views' cookies.
//
// The window, badge and feedback parts run on the main thread (where the
// manager calls them); pictures and resources on any thread.
class ZarvoImApplication : public ImApplication {
public:
    bool isActive() const override;
    void setApplicationIconBadgeNumber(int64_t number) override;
    int64_t applicationIconBadgeNumber() const override;
    void vibrate() override;
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const override;
    // Plays the sound of the file (its name is what Feedback records).
    void playSystemSound(const std::string& path) override;

    // Without a main window or a root screen the origin is (0, 0) and a move
    // only completes.
    Point rootViewOrigin() const override;
    void setRootViewOrigin(Point origin) override;
    void animateRootViewOrigin(Point origin, double seconds, std::function<void()> completion) override;

    ImImagePtr imageNamed(const std::string& name) const override;
    ImImagePtr drawTiles(double width, double height, const std::vector<Rect>& tiles,
                         const ImImagePtr& tile) const override;

    // The web views' cookies (SharedCookieStorage); main thread.
    void setWebCookie(const std::string& domain, const std::string& name, const std::string& value,
                      const std::string& path) override;
    void deleteWebCookie(const std::string& domain, const std::string& name, const std::string& path) override;

    // "<today> HH:mm" / "<yesterday> HH:mm" with the string table's words.
    std::string formattedDateDescription(double date, double now) const override;
};
