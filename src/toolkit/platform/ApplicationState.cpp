/*
 * Keeps the foreground flag and the observers in file-level state. setActive turns each real
 * change into a pair of events for every observer, and terminate sends the final event once. When
 * windows are followed, an application-wide event filter sets the flag from whether any top-level
 * window is visible and not minimised, and quitting runs terminate.
 */
#include "toolkit/platform/ApplicationState.h"

#include "toolkit/core/GuiThread.h"
#include "toolkit/platform/TerminationSignals.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <map>

namespace toolkit {

namespace {
bool active = true;
bool terminated = false;
int nextId = 1;
std::map<int, ApplicationState::Observer>& observers() {
    static std::map<int, ApplicationState::Observer> o;
    return o;
}
void tell(ApplicationState::Event e) {
    // A copy is iterated so an observer may add or remove observers while being told. Observers
    // hear in id order, which is the order they were added.
    auto copy = observers();
    for (auto& [id, o] : copy)
        if (o) o(e);
}

bool anyWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (ApplicationState::isShownWindow(w)) return true;
    return false;
}

// Watches the top-level windows: shown, hidden, minimised, restored.
class WindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange: {
            auto* widget = qobject_cast<QWidget*>(object);
            // The call is queued so the check sees the windows after the change is complete, not
            // partway through it.
            if (widget && widget->isWindow()) QMetaObject::invokeMethod(this, [] { follow(); }, Qt::QueuedConnection);
            break;
        }
        default: break;
        }
        return false;
    }

private:
    // After the change has settled: the windows decide.
    static void follow() {
        // Windows hiding while the application quits must not send background events after will
        // terminate.
        if (terminated) return;
        ApplicationState::setActive(anyWindowShown());
    }
};

}  // namespace

void ApplicationState::start() {
    followWindows();
    TerminationSignals::quitOnSignals();
}

void ApplicationState::followWindows(bool follow) {
    static QPointer<WindowWatch> watch;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // There is nothing to do without a widget application, or when the watch is already in the
    // asked state: true with a live watch, or false with none.
    if (!app || follow == !watch.isNull()) return;
    if (!follow) {
        // Deleting the watch also drops its filter and the quit connection, since the watch is
        // that connection's context.
        delete watch.data();
        return;
    }
    watch = new WindowWatch(app);
    app->installEventFilter(watch);
    QObject::connect(app, &QCoreApplication::aboutToQuit, watch, [] { terminate(); });
}

bool ApplicationState::isShownWindow(const QWidget* window) {
    return window && window->isVisible() && !(window->windowState() & Qt::WindowMinimized);
}

bool ApplicationState::isActive() {
    return active;
}

void ApplicationState::setActive(bool nowActive) {
    TK_REQUIRE_GUI_THREAD();
    // Repeated values send nothing.
    if (active == nowActive) return;
    active = nowActive;
    if (nowActive) {
        tell(Event::WillEnterForeground);
        tell(Event::DidBecomeActive);
    } else {
        tell(Event::WillResignActive);
        tell(Event::DidEnterBackground);
    }
}

void ApplicationState::terminate() {
    if (terminated) return;
    terminated = true;
    tell(Event::WillTerminate);
}

int ApplicationState::addObserver(Observer observer) {
    const int id = nextId++;
    observers()[id] = std::move(observer);
    return id;
}

void ApplicationState::removeObserver(int id) {
    observers().erase(id);
}

}  // namespace toolkit
