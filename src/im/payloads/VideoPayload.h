#pragma once
#include <cstdint>
#include <string>

// A video message (type 32). The extend information is {"ThumbUrl",
// "ThumbName", "FileName", "Width", "Height", "FileSize", "Duration"} and,
// once the upload has finished, "FileUrl". The text is the JSON until the
// upload finishes, then a fallback with a link to the video.
struct VideoPayload {
    std::string thumbUrl;
    std::string thumbName;  // thumbNameFor(fileName)
    std::string fileName;
    int64_t width = 0;      // thumbnail size in points
    int64_t height = 0;
    std::string fileSize;   // a size text
    int64_t duration = 0;   // seconds
    std::string fileUrl;    // empty until uploaded

    static VideoPayload fromJson(const std::string& text);
    std::string toJson() const;

    // The file name with its extension replaced by "_thumb.jpg".
    static std::string thumbNameFor(const std::string& fileName);
    // "发送了一段视频. [obj type="url" value="<absolute URL>"]".
    static std::string text(const std::string& absoluteFileUrl);
};
