#pragma once
// Runs a step of a test that would hang if the code under test deadlocked.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace basetest {

// Runs `fn` on its own thread; true when it returns within `seconds`. On a
// hang the thread is left behind (the test has failed anyway).
inline bool finishesWithin(double seconds, std::function<void()> fn) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([fn = std::move(fn), done] {
        fn();
        done->set_value();
    }).detach();
    return finished.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

}  // namespace basetest
