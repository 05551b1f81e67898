#pragma once
#include <optional>

namespace toolkit {

// Ends the application with a status (a forced update does): the event loop
// returns it from main. Recorded, so a test sees the request.
class ApplicationTerminator {
public:
    static void terminate(int status);
    static std::optional<int> requestedStatus();
    static void clear();
};

}  // namespace toolkit
