/*
 * Appends every sound and vibration request to a shared list that tests read and clear. Outside
 * record-only mode, a sound plays through the installed player when both a player and a file path
 * are given; otherwise the application beeps, if one exists.
 */
#include "toolkit/platform/Feedback.h"

#include "toolkit/platform/PlatformMode.h"

#include <QApplication>

namespace toolkit {

namespace {
QStringList& record() {
    static QStringList r;
    return r;
}
Feedback::Player& player() {
    static Feedback::Player p;
    return p;
}
}  // namespace

void Feedback::playSound(const QString& name, const QString& path) {
    record() << QStringLiteral("sound:") + name;
    if (PlatformMode::recordOnly()) return;
    if (player() && !path.isEmpty()) player()(path);
    else if (qApp) QApplication::beep();
}

void Feedback::vibrate() {
    record() << QStringLiteral("vibrate");
}

void Feedback::setSoundPlayer(Player p) {
    player() = std::move(p);
}

QStringList Feedback::events() {
    return record();
}

void Feedback::clear() {
    record().clear();
}

}  // namespace toolkit
