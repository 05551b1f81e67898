#include "toolkit/platform/Feedback.h"

#include "toolkit/platform/PlatformMode.h"

#include <QApplication>

namespace toolkit {

namespace {
QStringList& record() {
    static QStringList r;
    return r;
}
}  // namespace

void Feedback::playSound(const QString& name) {
    record() << QStringLiteral("sound:") + name;
    if (!PlatformMode::recordOnly() && qApp) QApplication::beep();
}

void Feedback::vibrate() {
    record() << QStringLiteral("vibrate");
}

QStringList Feedback::events() {
    return record();
}

void Feedback::clear() {
    record().clear();
}

}  // namespace toolkit
