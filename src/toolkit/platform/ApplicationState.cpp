#include "toolkit/platform/ApplicationState.h"

#include "toolkit/core/GuiThread.h"

#include <QGuiApplication>

#include <map>

namespace toolkit {

namespace {
bool active = true;
int nextId = 1;
std::map<int, ApplicationState::Observer>& observers() {
    static std::map<int, ApplicationState::Observer> o;
    return o;
}
void tell(ApplicationState::Event e) {
    auto copy = observers();
    for (auto& [id, o] : copy)
        if (o) o(e);
}
}  // namespace

void ApplicationState::start() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app) return;
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [](Qt::ApplicationState s) { setActive(s == Qt::ApplicationActive); });
}

bool ApplicationState::isActive() {
    return active;
}

void ApplicationState::setActive(bool nowActive) {
    TK_REQUIRE_GUI_THREAD();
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

int ApplicationState::addObserver(Observer observer) {
    const int id = nextId++;
    observers()[id] = std::move(observer);
    return id;
}

void ApplicationState::removeObserver(int id) {
    observers().erase(id);
}

}  // namespace toolkit
