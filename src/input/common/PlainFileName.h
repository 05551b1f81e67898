#pragma once
#include <string>
#include <string_view>

// Names that arrive from peers or the service and become file names on this
// device (a voice message's file name, a pack id, an emoticon shortcut, a
// sticker's image name): the input layer's name for the one check of
// SafeFileName. Anything it refuses is refused by the caller.
class PlainFileName {
public:
    PlainFileName() = delete;

    static bool isValid(std::string_view name);
};
