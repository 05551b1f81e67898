#pragma once
#include "im/file/HttpTransfer.h"
#include "im/model/Message.h"
#include "im/service/ImServiceContext.h"

#include "base/Value.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

class FileMessageManager;

// One transfer of FileMessageManager: the upload of a chat message's file,
// or the download of a remote file. It is the delegate of one HttpTransfer:
// it keeps an upload's reply, writes a download to disk as it arrives,
// announces progress, and when an upload's reply is in it writes the file's
// relative URL into the message (image mark-up, video record, location
// record, or the burn-after-read wrapper of one of them), hands the message
// over for sending and announces the outcome ("kNotifyFileManagerUpdate",
// "kXmppStreamDidSendMessage" only once the message was written,
// "kXmppStreamSendMessageFailed").
//
// A download goes to "<target>.part" and gets its final name only when it is
// whole: a failed or cancelled download never leaves a partial file under the
// final name. A transport failure keeps the part, and the next download of
// the same address asks only for the rest ("Range"); a cancel, or a reply
// that is not the file, removes it. Offsets and sizes are 64-bit.
class FileRequest : public HttpTransfer::Delegate, public std::enable_shared_from_this<FileRequest> {
public:
    enum Type : int32_t { kUpload = 0, kDownload = 1 };

    // `context` may be null: an upload then fails when its reply is in.
    FileRequest(std::weak_ptr<FileMessageManager> owner, std::shared_ptr<const ImServiceContext> context);
    ~FileRequest() override;

    // --- fields
    int64_t requestLength = 0;   // sum of the announced sizes
    int64_t currentOffset = 0;   // last announced byte count
    double maxValue = 0;
    double progressValue = 0;
    int32_t fileReuqestType = kUpload;
    std::shared_ptr<HttpTransfer> fileRequest;
    std::string filePath;        // download target (final name)
    std::string fileId;          // key in the table of transfers
    std::string fileSizeStr;
    std::string fileUrl;         // download address, also its resource-cache key
    MessagePtr message;
    // The content of an upload: bytes in memory, or the file they are in
    // (read only when an image must be measured).
    std::shared_ptr<const std::string> imageData;
    std::string imagePath;
    std::string toJid;

    void appendToJid(const std::string& jid);
    void cancelToJid(const std::string& jid);
    std::set<std::string> sendToJid() const;

    // A download that resumes a part of `resumeFrom` bytes.
    void setResumeFrom(int64_t bytes) { resumeFrom_ = bytes; }
    int64_t fileOffset() const;
    std::string partPath() const { return filePath + ".part"; }

    // --- HttpTransfer::Delegate
    bool didReceiveData(long status, const char* data, size_t size) override;
    void transferEnded() override;
    void didSendBytes(int64_t done, int64_t total) override;
    void didReceiveBytes(int64_t done, int64_t total) override;
    void requestFinished(const base::HttpResponse& response) override;
    void requestFailed(const base::HttpResponse& response) override;

    // The fraction done, 0 to 1: "kNotifyFileManagerUpdate" with "%.2f".
    void setProgress(double fraction);
    void setMaxValue(double value) { maxValue = value; }
    // An upload's completion on a reply object that counts as the server's
    // (the held case of the existence test). Main queue.
    void completeWithReply(const base::Value& reply);

private:
    void completeUpload(const std::string& address);
    void completeImage(const ImServiceContext& context, const std::string& fileRoot, const std::string& relative);
    void completeVideo(const ImServiceContext& context, const std::string& fileRoot, const std::string& relative,
                       const base::Value& extend);
    void completeLocation(const ImServiceContext& context, const std::string& relative);
    bool burnAfterReading(const ImServiceContext& context) const;
    void sendUploaded(const ImServiceContext& context, bool toPublicNumber, const std::string& publicText,
                      std::function<void(bool written)> done);
    void uploadFailed();
    void finishDownload(const base::HttpResponse& response);
    void post(const std::string& name, base::Value object);
    void announce(const char* progress, const char* status);
    void announceProgress(double fraction);
    void leaveTable();
    void closePart();

    std::weak_ptr<FileMessageManager> owner_;
    std::shared_ptr<const ImServiceContext> context_;
    mutable std::mutex mutex_;  // the receivers, the part file and the offset
    std::set<std::string> sendToJid_;
    std::string receiveData_;
    std::FILE* part_ = nullptr;
    bool partChecked_ = false;
    bool writeFailed_ = false;
    int64_t fileOffset_ = 0;
    int64_t resumeFrom_ = 0;
    int lastHundredths_ = -1;  // main queue
};
