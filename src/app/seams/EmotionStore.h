#pragma once
#include <functional>

// What the launch needs of the emoticon service of the input bar (built by
// that subsystem): that it exists. Creating it prepares the emoticon packs.
// The input bar's subsystem installs its creator; until then nothing is
// prepared.
class EmotionStore {
public:
    EmotionStore() = delete;

    static void setCreator(std::function<void()> create);
    // Creates the service on the first call (EmotionManager shareInstance).
    static void shareInstance();
};
