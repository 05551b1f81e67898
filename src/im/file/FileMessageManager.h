#pragma once
#include "im/model/Message.h"
#include "im/service/ImServiceContext.h"

#include "base/DispatchQueue.h"
#include "base/HttpClient.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class FileRequest;

// The file transfers of chat messages. An upload first asks the file server
// whether it holds the content already (by its MD5, the file key): when it
// does, the message is completed at once with the stored file's URL and no
// POST is made; otherwise the content goes up in a multipart POST, streamed
// from disk for files. Downloads go into the download folder. Digests,
// existence tests and the start of every request run on the serial queue
// "File Queue"; requests then run on threads of their own, and their
// outcomes reach the main queue (FileRequest).
//
// Who is signed in, the file server, the download folder and the sending of
// a completed message come from the context it is made with
// (ImServiceContext); the process's one (shareInstance) works with the
// process's context. Query values are percent-encoded.
class FileMessageManager : public std::enable_shared_from_this<FileMessageManager> {
public:
    static constexpr const char* kFileQueue = "File Queue";
    static constexpr size_t kDigestChunk = 8192;

    static std::shared_ptr<FileMessageManager> shareInstance();
    // Without a context, the process's at each call. A context without a
    // client uses the process's HTTP client; `http`, when given, takes the
    // place of the context's.
    static std::shared_ptr<FileMessageManager> create(std::shared_ptr<const ImServiceContext> context,
                                                      base::HttpClient* http = nullptr);

    // --- uploads (return at once)
    // Image bytes (a photo with "jpg", a map snapshot): cached under the
    // message id at once, then sent as "<message id>.<extension>".
    void updateLoadFile(const std::string& bytes, const MessagePtr& message, int32_t msgType,
                        const std::string& pathExtension, const std::string& jid);
    // The upload request of image bytes whose key is known.
    void updateLoadFileWithFileKey(const std::string& bytes, const MessagePtr& message, int32_t msgType,
                                   const std::string& pathExtension, const std::string& jid,
                                   const std::string& fileKey);
    // A file on disk: `isFile` for a file such as a video, else an image (a
    // favourite sticker), which is cached under the message id at once, so
    // the row that shows it while it is sent finds it there.
    void uploadFile(const std::string& path, const MessagePtr& message, const std::string& jid, bool isFile);
    // The upload request of a file on disk whose key is known.
    void uploadFileWithFileKey(const std::string& path, const MessagePtr& message, const std::string& jid,
                               const std::string& fileKey, const std::string& fileExt, bool isFile);
    // Synchronous existence test of an image (the short relative URL, or
    // nothing when the server does not hold it).
    std::optional<std::string> checkFileKey(const std::string& fileKey, int64_t length,
                                            const std::string& pathExtension);

    // --- downloads and cancelling
    void downLoadRemoteFile(const std::string& url, const MessagePtr& message);
    void cancelUploadFile(const std::string& unused, const std::string& fileId, const std::string& jid);
    void cancelDownLoadRemoteFile(const std::string& url, const std::string& fileId);
    // Detaches the transfer under the key and forgets it.
    void removeFileId(const std::optional<std::string>& fileId);
    std::shared_ptr<FileRequest> transferForKey(const std::string& fileId) const;
    size_t transferCount() const;

    // --- helpers
    // "jpg", "png" or "gif" by the first bytes (more than 8 needed).
    static std::optional<std::string> getFileExt(const std::string& bytes);
    static std::optional<std::string> getResourceWithFilePathName(const std::string& path);
    static int64_t getFileLengthWithFilePath(const std::string& path);
    static std::string getFileDataMD5WithPath(const std::string& bytes);
    static std::optional<std::string> getFileMD5WithPath(const std::string& path);
    // Mebibytes rounded up, as the upload requests send the size.
    static int64_t sizeInMebibytes(int64_t bytes);
    // Where a download of `url` goes, or nothing when the address gives no
    // usable file name or there is no download folder.
    std::optional<std::string> downloadTarget(const std::string& url) const;

    base::QueuePtr fileQueue() const { return queue_; }

private:
    FileMessageManager(std::shared_ptr<const ImServiceContext> context, base::HttpClient* http);

    // The existence test of a message upload ("ret" not true and an address
    // means held); the reply to complete with, or nothing.
    std::optional<base::Value> existenceTest(const ImServiceContext::Account& account, const std::string& endpoint,
                                             const std::string& fileKey, int64_t bytes, const std::string& name,
                                             const char* platformKey, const char* platform);
    std::shared_ptr<FileRequest> newUpload(const MessagePtr& message, const std::string& jid);
    void startUpload(const std::shared_ptr<FileRequest>& request, const std::string& key, base::HttpRequest http);
    void completeHeld(const std::shared_ptr<FileRequest>& request, base::Value reply);
    // The context handed in, else the process's (nothing before one is
    // installed); and its client unless one was given.
    std::shared_ptr<const ImServiceContext> context() const;
    base::HttpClient& client(const ImServiceContext* context) const;
    // The account when a context is there and its side still is.
    std::optional<ImServiceContext::Account> account(const ImServiceContext* context) const;
    static std::string fileRoot(const ImServiceContext& context);

    std::shared_ptr<const ImServiceContext> context_;
    base::HttpClient* http_;
    base::QueuePtr queue_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<FileRequest>> fileDic_;
};
