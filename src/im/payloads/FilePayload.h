#pragma once
#include <string>

// The text of a file message (type 5): {"FileName", "FileSize" (a size text),
// "HttpUrl" (the file URL form of FileUrl)}.
struct FilePayload {
    std::string fileName;
    std::string fileSize;
    std::string httpUrl;

    static FilePayload fromJson(const std::string& text);
    std::string toJson() const;
};
