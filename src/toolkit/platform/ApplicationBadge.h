#pragma once
#include <functional>

namespace toolkit {

// The application's badge number (the unread count on a phone's icon). A
// desktop shows it in the title of the application's windows: "Zarvo (3)".
class ApplicationBadge {
public:
    static int number();
    static void setNumber(int number);
};

}  // namespace toolkit
