#pragma once
#include <cstdint>
#include <string>

// The text of a voice message (type 2): {"HttpUrl", "FileName", "Seconds",
// "filepath"}, in that order. Voice has no extend information.
struct VoicePayload {
    std::string httpUrl;   // URL of the uploaded AMR file
    std::string fileName;  // voice file name without extension
    int64_t seconds = 0;   // whole seconds
    std::string filePath;  // local path of the recording

    static VoicePayload fromJson(const std::string& text);
    std::string toJson() const;
};
