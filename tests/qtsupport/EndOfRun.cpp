/*
 * Collects folders in one list behind one mutex and, when endRun() is called, deletes each folder
 * with everything it holds and then empties the list.
 */
#include "qtsupport/EndOfRun.h"

#include <filesystem>
#include <mutex>
#include <vector>

namespace qttest {
namespace {

// Function-local statics exist from their first use, so folders can be registered before any other
// static object is built.
std::mutex& guard() {
    static std::mutex m;
    return m;
}

std::vector<std::string>& folders() {
    static std::vector<std::string> list;
    return list;
}

}  // namespace

void removeAtEndOfRun(const std::string& folder) {
    std::lock_guard<std::mutex> lock(guard());
    folders().push_back(folder);
}

void endRun() {
    std::lock_guard<std::mutex> lock(guard());
    for (const std::string& folder : folders()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    folders().clear();
}

}  // namespace qttest
