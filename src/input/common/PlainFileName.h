#pragma once
#include <string>
#include <string_view>

// Names that arrive from peers or the service and become file names on this
// device (a voice message's file name, a pack id, an emoticon shortcut, a
// sticker's image name) must be one plain path component: not empty, no "/"
// or "\", not starting with "." (so neither "." nor ".." nor hidden files),
// no NUL. Anything else is refused by the caller.
class PlainFileName {
public:
    PlainFileName() = delete;

    static bool isValid(std::string_view name);
};
