/*
 * Reads and writes the video payload, derives the thumbnail name from the file name and builds the
 * fallback text used once the upload has finished.
 */
#include "im/payloads/VideoPayload.h"

#include "im/payloads/PayloadJson.h"

VideoPayload VideoPayload::fromJson(const std::string& text) {
    const base::Value o = PayloadJson::parseObject(text);
    VideoPayload p;
    p.thumbUrl = PayloadJson::text(o, "ThumbUrl");
    p.thumbName = PayloadJson::text(o, "ThumbName");
    p.fileName = PayloadJson::text(o, "FileName");
    // Width, Height and Duration go through integer(), so a float or a text of digits also counts.
    p.width = PayloadJson::integer(o, "Width");
    p.height = PayloadJson::integer(o, "Height");
    p.fileSize = PayloadJson::text(o, "FileSize");
    p.duration = PayloadJson::integer(o, "Duration");
    p.fileUrl = PayloadJson::text(o, "FileUrl");
    return p;
}

std::string VideoPayload::toJson() const {
    base::Value o = base::Value::object();
    o["ThumbUrl"] = thumbUrl;
    o["ThumbName"] = thumbName;
    o["FileName"] = fileName;
    o["Width"] = width;
    o["Height"] = height;
    o["FileSize"] = fileSize;
    o["Duration"] = duration;
    // Left out while empty, so a payload written before the upload has no FileUrl key.
    if (!fileUrl.empty()) o["FileUrl"] = fileUrl;
    return PayloadJson::write(o);
}

std::string VideoPayload::thumbNameFor(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    // A dot counts only after the last slash: "a/b.mp4" gives "a/b_thumb.jpg", while "dir.v/clip"
    // gives "dir.v/clip_thumb.jpg".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? fileName.substr(0, dot) : fileName) + "_thumb.jpg";
}

std::string VideoPayload::text(const std::string& absoluteFileUrl) {
    return "发送了一段视频. [obj type=\"url\" value=\"" + absoluteFileUrl + "\"]";
}
