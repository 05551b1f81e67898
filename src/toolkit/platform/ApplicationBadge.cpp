/*
 * Keeps the badge count, clamped at zero, and shows it by retitling every current window: the
 * application name, plus the count in brackets when it is above zero.
 */
#include "toolkit/platform/ApplicationBadge.h"

#include "toolkit/core/GuiThread.h"
#include "toolkit/screens/Window.h"

#include <algorithm>

namespace toolkit {

namespace {
int badge = 0;
}

int ApplicationBadge::number() {
    return badge;
}

void ApplicationBadge::setNumber(int number) {
    TK_REQUIRE_GUI_THREAD();
    badge = std::max(0, number);
    const QString title = badge > 0 ? QStringLiteral("Zarvo (%1)").arg(badge) : QStringLiteral("Zarvo");
    for (Window* w : Window::windows()) w->setWindowTitle(title);
}

}  // namespace toolkit
