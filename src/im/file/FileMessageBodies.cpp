/*
 * Builds the texts written into a finished upload's message: image mark-up, burn-after-read
 * wrappers, and video and location records with the relative file URL added. JSON bodies are built
 * or edited as base::Value and dumped, so quotes inside the values are escaped, while the mark-up
 * strings are joined as plain text. thumbnailSize works out a preview size from the screen width.
 */
#include "im/file/FileMessageBodies.h"

#include "base/Value.h"

#include <algorithm>

using base::Value;

std::string FileMessageBodies::imageMarkup(const std::string& relative, int width, int height) {
    return "[obj type=\"image\" value=\"" + relative + "\" width=" + std::to_string(width) +
           " height=" + std::to_string(height) + " ]";
}

std::string FileMessageBodies::burnAfterReadingImage(const std::string& absolute, const std::string& relative,
                                                     int width, int height) {
    Value record = Value::object();
    // The image wrapper's type is the string "3", while the video wrapper uses the number 32.
    record["msgType"] = "3";
    record["descStr"] = absolute;
    record["message"] = imageMarkup(relative, width, height);
    return record.dump();
}

std::string FileMessageBodies::videoText(const std::string& absolute) {
    return "发送了一段视频. [obj type=\"url\" value=\"" + absolute + "\"]";
}

std::optional<std::string> FileMessageBodies::videoRecord(const std::string& recordText, const std::string& relative) {
    // Parsed without exceptions: invalid text yields a discarded value, which the next line
    // checks.
    Value record = Value::parse(recordText, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return std::nullopt;
    record["FileUrl"] = relative;
    return record.dump();
}

std::string FileMessageBodies::burnAfterReadingVideo(const std::string& absolute, const std::string& videoRecord) {
    Value record = Value::object();
    record["msgType"] = 32;
    record["descStr"] = videoText(absolute);
    record["message"] = videoRecord;
    return record.dump();
}

std::optional<std::string> FileMessageBodies::locationRecord(const std::string& messageText,
                                                             const std::string& extendInformation,
                                                             const std::string& relative) {
    Value record = Value::parse(messageText, nullptr, false);
    // The extend information is read only when the message text is not a JSON object.
    if (record.is_discarded() || !record.is_object()) record = Value::parse(extendInformation, nullptr, false);
    if (record.is_discarded() || !record.is_object()) return std::nullopt;
    record["fileUrl"] = relative;
    return record.dump();
}

std::pair<int, int> FileMessageBodies::thumbnailSize(double screenWidth, int width, int height) {
    // A zero or negative side gives 0 x 0.
    if (width <= 0 || height <= 0) return {0, 0};
    // The box is kept in single precision; the scale and the products are
    // worked out at the image's own (double) precision.
    const float box = static_cast<float>(screenWidth) / 3.0f;
    // The smaller ratio fits both sides into the box: for a screen width of 390 the box is 130, so
    // a 400 x 200 image gets a scale of 0.325 and becomes 130 x 65.
    const double scale = std::min(static_cast<double>(box) / width, static_cast<double>(box) / height);
    return {static_cast<int>(width * scale), static_cast<int>(height * scale)};
}
