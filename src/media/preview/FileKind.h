#pragma once
#include <string>

// What a received file is, by the extension of its name: which viewer shows
// it. The numbers of audio and video are the chat's file kinds.
enum class FileKind { Other = 0, Audio = 1, Video = 2, Pdf = 3, Image = 4, Text = 5, Html = 6 };

class FileKinds {
public:
    static FileKind kindOfFileName(const std::string& fileName);
    // The icon of the not-downloaded panel for that kind.
    static const char* iconName(FileKind kind);
};
