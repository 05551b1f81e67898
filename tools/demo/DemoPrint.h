#pragma once
// One lock for every line the demo prints, so the two clients' lines never
// interleave.
#include <mutex>

inline std::mutex& printMutex() {
    static std::mutex m;
    return m;
}
