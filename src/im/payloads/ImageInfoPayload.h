#pragma once
#include <string>

// The text of an image in the form other clients send (type 3):
// {"thumbFilePath", "thumbUrl", "size", "filePath", "httpUrl"}.
struct ImageInfoPayload {
    std::string thumbFilePath;
    std::string thumbUrl;
    std::string size;
    std::string filePath;
    std::string httpUrl;

    static ImageInfoPayload fromJson(const std::string& text);
    std::string toJson() const;
};
