#pragma once

namespace toolkit {

// In record-only mode (the test main sets it) the platform services record
// what they were asked to do and leave the desktop alone: no browser opens,
// no beep sounds, the process does not exit.
class PlatformMode {
public:
    static bool recordOnly();
    static void setRecordOnly(bool recordOnly);
};

}  // namespace toolkit
