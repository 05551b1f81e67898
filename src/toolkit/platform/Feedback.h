#pragma once
#include <QString>
#include <QStringList>

namespace toolkit {

// Sounds and vibration the screens ask for: the new-message sound, a
// vibration. Each is recorded ("sound:<name>", "vibrate"); a desktop has no
// vibration and plays the system's beep for a sound.
class Feedback {
public:
    static void playSound(const QString& name);
    static void vibrate();
    static QStringList events();
    static void clear();
};

}  // namespace toolkit
