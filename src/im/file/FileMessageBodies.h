#pragma once
#include <optional>
#include <string>
#include <utility>

// The bodies a finished upload writes into its message. R is the relative
// file URL with name and message id, F its absolute form (file root, "/", R).
// Every JSON text is made by the JSON library.
class FileMessageBodies {
public:
    // What a terminal without burn-after-read support shows instead.
    static constexpr const char* kBurnAfterReadingText = "此为阅后即焚消息，该终端不支持阅后即焚~~";

    // "[obj type="image" value="R" width=w height=h ]".
    static std::string imageMarkup(const std::string& relative, int width, int height);
    // {"msgType": "3", "descStr": F, "message": the image mark-up}.
    static std::string burnAfterReadingImage(const std::string& absolute, const std::string& relative, int width,
                                             int height);
    // "发送了一段视频. [obj type="url" value="F"]".
    static std::string videoText(const std::string& absolute);
    // The video record (a JSON object text) with "FileUrl": R added; none when
    // the text is no JSON object.
    static std::optional<std::string> videoRecord(const std::string& recordText, const std::string& relative);
    // {"msgType": 32, "descStr": the video text, "message": the record text}.
    static std::string burnAfterReadingVideo(const std::string& absolute, const std::string& videoRecord);
    // The location record with "fileUrl": R added, read from the message text
    // or, when that is no JSON object, from the extend information; none when
    // neither is one.
    static std::optional<std::string> locationRecord(const std::string& messageText,
                                                     const std::string& extendInformation,
                                                     const std::string& relative);
    // The thumbnail of a w x h image: a box of a third of the screen width
    // (single precision), scaled by the smaller of box / w and box / h, each
    // side truncated.
    static std::pair<int, int> thumbnailSize(double screenWidth, int width, int height);
};
