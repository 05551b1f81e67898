#pragma once
#include <memory>
#include <mutex>

// The one installed implementation of a seam, or the seam's own default
// (the base class) until a subsystem installs its own.
template <class Seam>
class SeamSlot {
public:
    Seam& get() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!current_) current_ = std::make_unique<Seam>();
        return *current_;
    }
    void install(std::unique_ptr<Seam> seam) {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = std::move(seam);
    }

private:
    std::mutex mutex_;
    std::unique_ptr<Seam> current_;
};

// The process-wide slot of a seam.
template <class Seam>
SeamSlot<Seam>& seamSlot() {
    static SeamSlot<Seam> slot;
    return slot;
}
