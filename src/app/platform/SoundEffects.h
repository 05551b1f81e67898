#pragma once
#include <QString>

// Plays the application's short sounds (a new message, a red packet) with Qt
// Multimedia's sound effect on the default output: each file is loaded once
// and kept. Installed as the toolkit's Feedback player at start-up. Main
// thread.
class SoundEffects {
public:
    SoundEffects() = delete;

    static void install();
    static void play(const QString& path);
};
