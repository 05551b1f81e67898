/*
 * Carries one file transfer of a chat message, an upload or a download, for the owning manager.
 * Body bytes arrive on the transfer's thread through didReceiveData: an upload keeps the server's
 * reply in memory, while a download writes into a part file, resuming after bytes already there
 * when the server answers 206. Progress and outcomes run on the main queue and are announced as
 * notifications. A finished upload rewrites the message as a video, location or image and hands it
 * to the context's sender, and a finished download is renamed into place. Every outcome path ends
 * in leaveTable, and mutex_ guards the recipients, offsets, part file and write-failure flag
 * shared by both threads.
 */
#include "im/file/FileRequest.h"

#include "im/KX_DataController.h"
#include "im/file/FileMessageBodies.h"
#include "im/file/FileMessageManager.h"
#include "im/file/RelativeFileUrl.h"
#include "im/file/FileTransferNotifications.h"
#include "im/platform/ImGraphics.h"

#include "store/ZarvoUserCacheManager.h"

#include "base/Logger.h"
#include "base/NotificationCenter.h"

#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using base::Value;

namespace {

// The app setting whose value "ON" turns an uploaded image or video into a burn-after-reading
// message.
constexpr const char* kBurnAfterReadingStatus = "burnAfterReadingStatus";
// The progress text sent with every final announcement, whether success, failure or an upload
// handed on.
constexpr const char* kDone = "1.1";

// Gives the whole file as bytes, or nothing when it cannot be opened; completeImage falls back to
// it when the image bytes were not kept in memory.
std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The first byte of a "Content-Range: bytes a-b/n" header, or -1.
int64_t rangeStart(const base::HttpResponse& response) {
    // For example "bytes 4096-8191/8192" gives 4096; a header without the "bytes " prefix gives
    // -1.
    const std::string range = response.header("Content-Range");
    if (range.rfind("bytes ", 0) != 0) return -1;
    return std::strtoll(range.c_str() + 6, nullptr, 10);
}

}  // namespace

// The owner is held weakly, so a transfer never keeps its manager alive.
FileRequest::FileRequest(std::weak_ptr<FileMessageManager> owner, std::shared_ptr<const ImServiceContext> context)
    : owner_(std::move(owner)), context_(std::move(context)) {}

// Closes a part file still open when the transfer ends without transferEnded.
FileRequest::~FileRequest() { closePart(); }

// Several recipients can share one transfer; the latest one becomes toJid, the address
// sendUploaded uses.
void FileRequest::appendToJid(const std::string& jid) {
    std::lock_guard<std::mutex> lock(mutex_);
    sendToJid_.insert(jid);
    toJid = jid;
}

// Only when the last recipient is gone does the transfer leave the owner's table; the owner is
// called after this lock is released.
void FileRequest::cancelToJid(const std::string& jid) {
    bool empty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sendToJid_.erase(jid);
        empty = sendToJid_.empty();
    }
    if (!empty) return;
    if (auto owner = owner_.lock()) owner->removeFileId(fileId);
}

std::set<std::string> FileRequest::sendToJid() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sendToJid_;
}

int64_t FileRequest::fileOffset() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileOffset_;
}

// --- the reply body, on the transfer's thread

bool FileRequest::didReceiveData(long status, const char* data, size_t size) {
    // Returns false only when the part file cannot be opened or written, and then sets
    // writeFailed_.
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileReuqestType == kUpload) {
        receiveData_.append(data, size);
        return true;
    }
    // The first chunk decides how the part file is opened.
    if (!partChecked_) {
        partChecked_ = true;
        // The rest of a part already on disk, or the whole file afresh; a
        // reply that is not the file is not written.
        if (status == 206 && resumeFrom_ > 0) {
            // The part is cut back to resumeFrom_ and writing continues there; with resumeFrom_
            // 4096, a longer leftover part is truncated to 4096 bytes before the rest is appended.
            part_ = std::fopen(partPath().c_str(), "r+b");
            if (part_ && (::ftruncate(::fileno(part_), static_cast<off_t>(resumeFrom_)) != 0 ||
                          ::fseeko(part_, static_cast<off_t>(resumeFrom_), SEEK_SET) != 0)) {
                std::fclose(part_);
                part_ = nullptr;
            }
            fileOffset_ = resumeFrom_;
        } else if (status == 200) {
            // A 200 carries the whole file, so the part starts over and resumeFrom_ drops to 0,
            // even when a resume was asked for.
            part_ = std::fopen(partPath().c_str(), "wb");
            fileOffset_ = 0;
            resumeFrom_ = 0;
        } else {
            // Any other status writes nothing, and part_ stays null, so later chunks are skipped
            // too.
            return true;
        }
        if (!part_) {
            writeFailed_ = true;
            return false;
        }
    }
    if (!part_) return true;
    if (std::fwrite(data, 1, size, part_) != size) {
        writeFailed_ = true;
        return false;
    }
    // fileOffset_ counts every byte in the part file, including the resumed prefix.
    fileOffset_ += static_cast<int64_t>(size);
    return true;
}

void FileRequest::transferEnded() { closePart(); }

void FileRequest::closePart() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A failed close, where buffered bytes may not have reached disk, counts as a write failure,
    // so finishDownload discards the part.
    if (part_ && std::fclose(part_) != 0) writeFailed_ = true;
    part_ = nullptr;
}

// --- progress, on the main queue

void FileRequest::didSendBytes(int64_t done, int64_t total) {
    // Upload progress as a fraction of the total; a zero or unknown total announces nothing.
    currentOffset = done;
    if (total > 0) announceProgress(static_cast<double>(done) / static_cast<double>(total));
}

void FileRequest::didReceiveBytes(int64_t done, int64_t total) {
    currentOffset = done;
    int64_t before;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = resumeFrom_;
    }
    // Progress is measured against the whole file: with resumeFrom_ 4000, done 1000 and total 6000
    // it is 5000 / 10000, that is 0.50.
    if (total > 0) announceProgress(static_cast<double>(before + done) / static_cast<double>(before + total));
}

void FileRequest::announceProgress(double fraction) {
    // Only a change the announcement shows (two decimals) is announced.
    const int hundredths = static_cast<int>(fraction * 100 + 0.5);
    if (hundredths == lastHundredths_) return;
    lastHundredths_ = hundredths;
    setProgress(fraction);
}

void FileRequest::setProgress(double fraction) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", fraction);
    // The message keeps a truncated whole percent, so 0.999 stores 99.
    if (message) message->propress = static_cast<int32_t>(fraction * 100);
    Value object = Value::object();
    object["message"] = message ? message->toValue() : Value();
    object["propress"] = text;
    post(FileTransferNotifications::kNotifyFileManagerUpdate, std::move(object));
}

void FileRequest::post(const std::string& name, Value object) {
    base::NotificationCenter::defaultCenter().post(base::Notification{name, std::move(object), nullptr, message});
}

void FileRequest::announce(const char* progress, const char* status) {
    Value object = Value::object();
    object["message"] = message ? message->toValue() : Value();
    object["propress"] = progress;
    object["status"] = status;
    post(FileTransferNotifications::kNotifyFileManagerUpdate, std::move(object));
}

void FileRequest::leaveTable() {
    if (auto owner = owner_.lock()) owner->removeFileId(fileId);
}

// --- outcomes, on the main queue

void FileRequest::requestFinished(const base::HttpResponse& response) {
    // Downloads go to finishDownload whatever the status; the status is checked there.
    if (fileReuqestType != kUpload) {
        finishDownload(response);
        return;
    }
    if (response.status != 200) {
        uploadFailed();
        return;
    }
    // Parsed without throwing; a body that is not JSON, or not an object, fails the upload.
    Value reply = Value::parse(receiveData_, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) {
        uploadFailed();
        return;
    }
    completeWithReply(reply);
}

void FileRequest::requestFailed(const base::HttpResponse& response) {
    if (fileReuqestType == kUpload) {
        uploadFailed();
        return;
    }
    // A transport failure keeps what arrived for the next attempt; a
    // cancel does not.
    bool failed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed = writeFailed_;
    }
    std::error_code ec;
    if (response.cancelled || failed) std::filesystem::remove(partPath(), ec);
    // A failed download posts no announcement.
    leaveTable();
}

void FileRequest::finishDownload(const base::HttpResponse& response) {
    std::error_code ec;
    int64_t before;
    bool failed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = resumeFrom_;
        failed = writeFailed_;
    }
    // A 206 counts as whole only when its range starts where the part file was cut, such as "bytes
    // 4096-" for resumeFrom_ 4096.
    const bool whole = !failed && (response.status == 200 || (response.status == 206 && rangeStart(response) == before));
    // Only a transfer of type kDownload is renamed into filePath and registered with the resource
    // cache; other kinds, and any incomplete part, are deleted without an announcement.
    if (fileReuqestType == kDownload && whole && std::filesystem::exists(partPath(), ec) &&
        std::rename(partPath().c_str(), filePath.c_str()) == 0) {
        KX_DataController::getInstance().saveResourceFromFile(fileUrl, filePath);
        announce(kDone, "success");
    } else {
        std::filesystem::remove(partPath(), ec);
    }
    leaveTable();
}

void FileRequest::uploadFailed() {
    // Marks the message failed, announces it and posts the send failure with the message id, in
    // that order.
    if (message) message->messageState = Message::kFailed;
    announce(kDone, "failed");
    if (message) {
        base::NotificationCenter::defaultCenter().post(FileTransferNotifications::kXmppStreamSendMessageFailed,
                                                       Value{{"messageId", message->messageId()}});
    }
    leaveTable();
}

void FileRequest::completeWithReply(const Value& reply) {
    auto data = reply.find("data");
    // Success needs an object reply with "ret" true and a string "data", the stored file's
    // address.
    if (!message || !reply.is_object() || !(reply.contains("ret") && reply["ret"] == Value(true)) ||
        data == reply.end() || !data->is_string()) {
        uploadFailed();
        return;
    }
    completeUpload(data->get<std::string>());
}

void FileRequest::completeUpload(const std::string& address) {
    // Both the file root and the relative form are needed to build addresses; without either, the
    // upload fails.
    const std::optional<std::string> fileRoot =
        context_ && context_->fileRoot ? context_->fileRoot() : std::optional<std::string>();
    const auto relative = RelativeFileUrl::messageForm(address, message->messageId());
    if (!fileRoot || !relative) {
        uploadFailed();
        return;
    }
    const ImServiceContext& context = *context_;
    if (context.now) message->messageDate = context.now();
    Value extend = Value::parse(message->extendInformation, nullptr, false);
    if (extend.is_discarded() || !extend.is_object()) extend = Value();
    // Type 128 carrying msgType 32 in its extend information is handled as a video; completeVideo
    // gives a burn-after-reading video the same shape.
    const bool innerVideo = message->messageType == 128 && extend.is_object() && extend.contains("msgType") &&
                            extend["msgType"] == Value(32);
    // Type 32 goes to completeVideo, 16 to completeLocation, and any other type to completeImage.
    if (message->messageType == 32 || innerVideo) {
        completeVideo(context, *fileRoot, *relative, extend);
    } else if (message->messageType == 16) {
        completeLocation(context, *relative);
    } else {
        completeImage(context, *fileRoot, *relative);
    }
    leaveTable();
}

bool FileRequest::burnAfterReading(const ImServiceContext& context) const {
    return context.settings && context.settings->appObjectForKey(kBurnAfterReadingStatus) == Value("ON");
}

void FileRequest::sendUploaded(const ImServiceContext& context, bool toPublicNumber, const std::string& publicText,
                               std::function<void(bool written)> done) {
    // Without a sender the message is only logged, and `done` is never called, so no send
    // notification follows.
    if (context.sendUploadedMessage) {
        context.sendUploadedMessage(message, toJid, toPublicNumber, publicText, std::move(done));
    } else {
        BLOG(Warn, "message " << message->messageId() << " uploaded, but nothing sends it");
    }
}

void FileRequest::completeImage(const ImServiceContext& context, const std::string& fileRoot,
                                const std::string& relative) {
    // Bytes held in memory come first, else the file at imagePath; with neither, the markup gets 0
    // by 0 and nothing is cached.
    std::shared_ptr<const std::string> bytes = imageData;
    if (!bytes && !imagePath.empty()) {
        if (auto read = readFile(imagePath)) bytes = std::make_shared<const std::string>(std::move(*read));
    }
    // Without graphics, or when decoding fails, width and height are 0.
    ImImagePtr image = bytes && context.graphics ? context.graphics->decode(*bytes) : nullptr;
    const int width = image ? static_cast<int>(image->width()) : 0;
    const int height = image ? static_cast<int>(image->height()) : 0;
    message->message = FileMessageBodies::imageMarkup(relative, width, height);

    const auto [thumbWidth, thumbHeight] =
        FileMessageBodies::thumbnailSize(context.graphics ? context.graphics->screenWidth() : 0, width, height);
    const std::string absolute = RelativeFileUrl::absolute(fileRoot, relative);
    // A relative form that is already an http address is the cache key as it stands; otherwise the
    // absolute address is.
    const std::string cached = relative.rfind("http", 0) == 0 ? relative : absolute;
    // The thumbnail address gets its own cache entry holding the same bytes, so a thumbnail lookup
    // finds the image without a download.
    const std::string thumbnail =
        relative + "&w=" + std::to_string(thumbWidth) + "&h=" + std::to_string(thumbHeight);
    auto& cache = KX_DataController::getInstance();
    if (bytes) {
        cache.saveResourceWithFileName(cached, *bytes);
        cache.saveResourceWithFileName(thumbnail, *bytes);
    }

    // Burn-after-reading replaces the visible text and moves the addresses into the extend
    // information.
    if (burnAfterReading(context)) {
        message->message = FileMessageBodies::kBurnAfterReadingText;
        message->extendInformation = FileMessageBodies::burnAfterReadingImage(absolute, relative, width, height);
    }
    // Marked sent before the stanza is written; the callback sets it back to failed when the write
    // fails.
    message->messageState = Message::kSent;
    announce(kDone, "uploading");
    // The message counts as sent only once its stanza was written; a failed
    // write leaves it failed.
    MessagePtr sent = message;
    sendUploaded(context, message->chatType == Message::kPublicNumberChat, message->message, [sent](bool written) {
        auto& center = base::NotificationCenter::defaultCenter();
        if (!written) {
            sent->messageState = Message::kFailed;
            center.post(FileTransferNotifications::kXmppStreamSendMessageFailed,
                        Value{{"messageId", sent->messageId()}});
            return;
        }
        center.post(FileTransferNotifications::kXmppStreamDidSendMessage, Value{{"messageId", sent->messageId()}});
    });
}

void FileRequest::completeVideo(const ImServiceContext& context, const std::string& fileRoot,
                                const std::string& relative, const Value& extend) {
    // A re-sent inner video gets its original text back from the extend information before the
    // record is built.
    if (extend.is_object() && extend.contains("msgType") && extend["msgType"] == Value(32) &&
        extend.contains("message") && extend["message"].is_string()) {
        message->message = extend["message"].get<std::string>();
    }
    // Without a record the video is not sent, though "uploading" is still announced below.
    const auto record = FileMessageBodies::videoRecord(message->message, relative);
    if (record) {
        const std::string absolute = RelativeFileUrl::absolute(fileRoot, relative);
        if (burnAfterReading(context)) {
            message->message = FileMessageBodies::kBurnAfterReadingText;
            message->extendInformation = FileMessageBodies::burnAfterReadingVideo(absolute, *record);
            // The type is set explicitly, 128 for burn-after-reading and 32 otherwise, since an
            // inner video arrives here as 128.
            message->messageType = 128;
            sendUploaded(context, false, {}, nullptr);
        } else {
            message->message = FileMessageBodies::videoText(absolute);
            message->extendInformation = *record;
            message->messageType = 32;
            sendUploaded(context, message->chatType == Message::kPublicNumberChat, *record, nullptr);
        }
    } else {
        BLOG(Warn, "video message " << message->messageId() << " has no record: not sent");
    }
    // The server's receipt marks the video sent.
    announce(kDone, "uploading");
}

void FileRequest::completeLocation(const ImServiceContext& context, const std::string& relative) {
    // When no location record can be built, the extend information stays as it was and the message
    // is still sent.
    if (auto record = FileMessageBodies::locationRecord(message->message, message->extendInformation, relative)) {
        message->extendInformation = *record;
    }
    message->messageState = Message::kSent;
    sendUploaded(context, false, {}, nullptr);
    announce(kDone, "uploading");
}
