#pragma once
#include "im/platform/ImImage.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the IM manager needs of the running application and its window: the
// foreground state, the icon badge, the system vibration and short sounds,
// the main window's root view (moved by the window shake) and the drawing of
// the default head images. The application shell installs its own; the
// headless one (HeadlessApplication) stands in until then and in tests.
class ImApplication {
public:
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Rect {
        double x = 0;
        double y = 0;
        double width = 0;
        double height = 0;
        bool operator==(const Rect&) const = default;
    };

    virtual ~ImApplication() = default;

    // True while the application is in the foreground.
    virtual bool isActive() const = 0;
    virtual void setApplicationIconBadgeNumber(int64_t number) = 0;
    virtual int64_t applicationIconBadgeNumber() const = 0;
    // The system vibration, once.
    virtual void vibrate() = 0;
    // The file of a bundled resource ("in" of type "caf"); nothing when the
    // bundle has none.
    virtual std::optional<std::string> pathForResource(const std::string& name,
                                                       const std::string& type) const = 0;
    // Plays a sound file as a short system sound, without waiting.
    virtual void playSystemSound(const std::string& path) = 0;

    // The origin of the main window's root view.
    virtual Point rootViewOrigin() const = 0;
    virtual void setRootViewOrigin(Point origin) = 0;
    // Moves the root view to `origin` over `seconds`; `completion` runs on the
    // main queue when the move has ended.
    virtual void animateRootViewOrigin(Point origin, double seconds,
                                       std::function<void()> completion) = 0;

    // A bundled image ("default_header_2.png"); nothing when missing.
    virtual ImImagePtr imageNamed(const std::string& name) const = 0;
    // An opaque canvas of the given size, filled white, with `tile` drawn
    // scaled into each rectangle.
    virtual ImImagePtr drawTiles(double width, double height, const std::vector<Rect>& tiles,
                                 const ImImagePtr& tile) const = 0;

    // The cookie store of the application's web pages (on a phone the HTTP
    // client's own, which its web views share): a cookie for every host of
    // `domain` (a domain beginning with a dot) for this session, and its
    // removal. The headless application keeps no web pages; by default
    // nothing happens.
    virtual void setWebCookie(const std::string& domain, const std::string& name, const std::string& value,
                              const std::string& path);
    virtual void deleteWebCookie(const std::string& domain, const std::string& name, const std::string& path);

    // The short text of a date for notices: "<today> HH:mm", "<yesterday>
    // HH:mm" or "yyyy-MM-dd HH:mm" in the local time zone, `now` deciding
    // the day. The screens' application gives the words of its string table;
    // this one gives "今天" and "昨天".
    virtual std::string formattedDateDescription(double date, double now) const;
};
