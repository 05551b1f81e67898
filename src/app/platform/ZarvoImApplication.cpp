/*
 * Adapts the IM manager's application interface to the desktop toolkit, forwarding each call to a
 * toolkit or app service: the badge, feedback, bundled resources, the image bundle, Qt tile
 * drawing or the shared cookie store. The root-view calls look up the main window's root screen
 * anew on every call through the application delegate, and do nothing when there is none. Cookies
 * to set and to delete are both built by one helper from the same strings.
 */
#include "app/platform/ZarvoImApplication.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/platform/BundleResources.h"
#include "app/web/SharedCookieStorage.h"

#include "general/categories/NSDateCategory.h"
#include "im/platform/QtImGraphics.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/platform/ApplicationBadge.h"
#include "toolkit/platform/ApplicationState.h"
#include "toolkit/platform/Feedback.h"
#include "toolkit/screens/ViewController.h"
#include "toolkit/screens/Window.h"

#include "base/MainQueue.h"

#include <QNetworkCookie>

#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// The root screen of the application's main window, if there is one.
QWidget* rootView() {
    // Either the delegate or its window may be null; each step passes null on rather than
    // dereferencing it.
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    toolkit::Window* window = app ? app->window() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

}  // namespace

bool ZarvoImApplication::isActive() const { return toolkit::ApplicationState::isActive(); }

void ZarvoImApplication::setApplicationIconBadgeNumber(int64_t number) {
    // The badge takes an int, so the count is clamped first: -3 gives 0 and 5000000000 gives
    // 2147483647.
    toolkit::ApplicationBadge::setNumber(
        static_cast<int>(std::clamp<int64_t>(number, 0, std::numeric_limits<int>::max())));
}

int64_t ZarvoImApplication::applicationIconBadgeNumber() const { return toolkit::ApplicationBadge::number(); }

void ZarvoImApplication::vibrate() { toolkit::Feedback::vibrate(); }

std::optional<std::string> ZarvoImApplication::pathForResource(const std::string& name,
                                                               const std::string& type) const {
    // A bundled file of the exact type wins; the WAV fallback below applies only when it is
    // missing.
    if (auto path = BundleResources::pathForResource(name, type)) return path;
    // The sounds ship as WAV, which the desktop's sound effect plays, under
    // the names the IM manager asks for in a phone's formats.
    if (type == "caf" || type == "aac") return BundleResources::pathForResource(name, "wav");
    return std::nullopt;
}

void ZarvoImApplication::playSystemSound(const std::string& path) {
    const QString file = QString::fromStdString(path);
    // The file name alone, e.g. "msg.wav" for "/res/msg.wav", is passed as the sound's name
    // alongside the full path.
    toolkit::Feedback::playSound(QFileInfo(file).fileName(), file);
}

ImApplication::Point ZarvoImApplication::rootViewOrigin() const {
    QWidget* root = rootView();
    if (!root) return {};
    const QPointF origin = toolkit::frame(root).topLeft();
    return {origin.x(), origin.y()};
}

void ZarvoImApplication::setRootViewOrigin(Point origin) {
    QWidget* root = rootView();
    if (!root) return;
    // Keeps the current size so only the position changes.
    toolkit::setFrame(root, QRectF(QPointF(origin.x, origin.y), toolkit::frame(root).size()));
}

void ZarvoImApplication::animateRootViewOrigin(Point origin, double seconds, std::function<void()> completion) {
    QWidget* root = rootView();
    if (!root) {
        // With nothing to move, the completion still runs, posted to the main queue rather than
        // called inside this call.
        base::MainQueue::shared()->async([completion = std::move(completion)] {
            if (completion) completion();
        });
        return;
    }
    const QRectF to(QPointF(origin.x, origin.y), toolkit::frame(root).size());
    // The Animator's bool argument is ignored, so the completion runs whatever it reports.
    toolkit::Animator::animateFrame(root, to, seconds, toolkit::Animator::Curve::EaseInOut,
                                    [completion = std::move(completion)](bool) {
                                        if (completion) completion();
                                    });
}

ImImagePtr ZarvoImApplication::imageNamed(const std::string& name) const {
    QImage image = toolkit::ImageBundle::shared().image(QString::fromStdString(name));
    // An unknown name yields a null image, returned as a null pointer rather than an empty
    // picture.
    if (image.isNull()) return nullptr;
    return std::make_shared<QtImGraphics::Picture>(std::move(image));
}

ImImagePtr ZarvoImApplication::drawTiles(double width, double height, const std::vector<Rect>& tiles,
                                         const ImImagePtr& tile) const {
    std::vector<ImGraphics::Tile> placed;
    // Every rectangle is paired with the same tile picture; drawing uses the screen's scale so the
    // result matches the display's pixel density.
    for (const Rect& rect : tiles) placed.push_back({rect, tile});
    return QtImGraphics::drawTiles(width, height, toolkit::Screen::scale(), placed);
}

std::string ZarvoImApplication::formattedDateDescription(double date, double now) const {
    return NSDateCategory::formattedDateDescription(date, now);
}

namespace {

QNetworkCookie webCookie(const std::string& domain, const std::string& name, const std::string& value,
                         const std::string& path) {
    QNetworkCookie cookie(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    cookie.setDomain(QString::fromStdString(domain));
    cookie.setPath(QString::fromStdString(path));
    return cookie;
}

}  // namespace

void ZarvoImApplication::setWebCookie(const std::string& domain, const std::string& name, const std::string& value,
                                      const std::string& path) {
    SharedCookieStorage::shared().setCookie(webCookie(domain, name, value, path));
}

void ZarvoImApplication::deleteWebCookie(const std::string& domain, const std::string& name, const std::string& path) {
    // Deletion builds the cookie with an empty value, since only its domain, name and path are
    // passed in.
    SharedCookieStorage::shared().deleteCookie(webCookie(domain, name, std::string(), path));
}
