#pragma once
#include <QString>

// The players' time texts: "%02d:%02d" of whole minutes (not wrapped into
// hours) and seconds, so 92 s read 01:32 and 100 minutes 100:00.
class PlayerTimeText {
public:
    static QString text(double seconds);
};
