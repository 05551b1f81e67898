#pragma once
#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

namespace toolkit {
class Window;
}

// The application delegate: owns the main window and the splash advert's
// window. Other screens reach it through current().
class VelkoUGCAppDelegate : public QObject {
    Q_OBJECT
public:
    VelkoUGCAppDelegate();
    ~VelkoUGCAppDelegate() override;

    // The application's delegate, or nullptr when none exists.
    static VelkoUGCAppDelegate* current();

    toolkit::Window* window() const { return window_.get(); }
    // Makes the main window when there is none yet.
    toolkit::Window* makeWindow();
    toolkit::Window* advertWindow() const { return advertWindow_.get(); }
    toolkit::Window* makeAdvertWindow();
    // Releasing the advert window (nullptr) removes it and uncovers the main window.
    void releaseAdvertWindow();

    bool needRelogin() const { return needRelogin_.load(); }
    void setNeedRelogin(bool need) { needRelogin_.store(need); }

private:
    std::unique_ptr<toolkit::Window> window_;
    std::unique_ptr<toolkit::Window> advertWindow_;
    std::atomic<bool> needRelogin_{false};
};
