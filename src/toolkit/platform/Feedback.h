#pragma once
#include <QString>
#include <QStringList>

#include <functional>

namespace toolkit {

// Sounds and vibration the screens ask for: the new-message sound, a
// vibration. Each is recorded ("sound:<name>", "vibrate"). A desktop has no
// vibration; a sound file plays through the installed player (the
// application's sound effects), and without a player or file the system
// beeps.
class Feedback {
public:
    using Player = std::function<void(const QString& path)>;

    static void playSound(const QString& name, const QString& path = {});
    static void vibrate();
    static void setSoundPlayer(Player player);
    static QStringList events();
    static void clear();
};

}  // namespace toolkit
