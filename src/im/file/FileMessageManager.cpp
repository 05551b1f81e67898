/*
 * Runs file uploads and downloads against the file server and keeps the running transfers in a
 * table keyed by file id. An upload first hashes the content and asks an inspection endpoint
 * whether the server already holds it. If it does, the FileRequest completes on the main queue
 * with the server's reply; otherwise a multipart POST starts through HttpTransfer. A download
 * resumes from a partial file with a Range header. The slow work runs on one serial queue and the
 * table is guarded by the mutex; the context, account and HTTP client come from the injected ones
 * or, on each call, from the shared ones.
 */
#include "im/file/FileMessageManager.h"

#include "im/KX_DataController.h"
#include "im/file/FileMD5Hash.h"
#include "im/file/FileRequest.h"
#include "im/file/HttpTransfer.h"
#include "im/file/RelativeFileUrl.h"
#include "im/file/SafeFileName.h"
#include "im/service/ImHttp.h"

#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/SerialQueue.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using base::Value;

namespace {

// A leading dot (".profile") or no dot at all counts as no extension.
std::string extensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Reads at most count bytes; a short or missing file gives fewer, possibly none.
std::string firstBytes(const std::string& path, size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    // gcount is what read actually delivered, so no zero padding is kept.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

}  // namespace

std::shared_ptr<FileMessageManager> FileMessageManager::shareInstance() {
    // Built without a context, so every call looks up the shared context at the time of use.
    static std::shared_ptr<FileMessageManager> instance = create(nullptr);
    return instance;
}

std::shared_ptr<FileMessageManager> FileMessageManager::create(std::shared_ptr<const ImServiceContext> context,
                                                               base::HttpClient* http) {
    // Always owned by a shared_ptr, which shared_from_this in the queued tasks and weak_from_this
    // in newUpload require.
    return std::shared_ptr<FileMessageManager>(new FileMessageManager(std::move(context), http));
}

FileMessageManager::FileMessageManager(std::shared_ptr<const ImServiceContext> context, base::HttpClient* http)
    : context_(std::move(context)), http_(http), queue_(base::SerialQueue::create(kFileQueue)) {}

std::shared_ptr<const ImServiceContext> FileMessageManager::context() const {
    // An injected context wins; the shared one may be null, and callers then stop.
    if (context_) return context_;
    auto shared = ImServiceContext::shared();
    if (!shared) BLOG(Warn, "file transfer without a service context: nobody is signed in");
    return shared;
}

base::HttpClient& FileMessageManager::client(const ImServiceContext* context) const {
    if (http_) return *http_;
    // Order of choice: the injected client, then the context's client, then the shared client.
    return context && context->http ? *context->http : base::HttpClient::shared();
}

std::optional<ImServiceContext::Account> FileMessageManager::account(const ImServiceContext* context) const {
    if (!context || !context->account) return std::nullopt;
    return context->account();
}

std::string FileMessageManager::fileRoot(const ImServiceContext& context) {
    // An unset or empty file root gives an empty string, so request URLs then begin with "/".
    return context.fileRoot ? context.fileRoot().value_or("") : std::string();
}

// --- helpers

std::optional<std::string> FileMessageManager::getFileExt(const std::string& bytes) {
    // Needs more than 8 bytes, the length of the PNG signature; anything that is not JPEG, PNG or
    // GIF gives none.
    if (bytes.size() <= 8) return std::nullopt;
    auto startsWith = [&](const char* magic, size_t n) { return bytes.compare(0, n, magic, n) == 0; };
    if (startsWith("\xFF\xD8", 2)) return "jpg";
    if (startsWith("\x89PNG\r\n\x1a\n", 8)) return "png";
    if (startsWith("GIF87a", 6) || startsWith("GIF89a", 6)) return "gif";
    return std::nullopt;
}

std::optional<std::string> FileMessageManager::getResourceWithFilePathName(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    // Reads the whole file into memory; a file that cannot be opened gives none.
    bytes << in.rdbuf();
    return bytes.str();
}

int64_t FileMessageManager::getFileLengthWithFilePath(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // A missing file or any error counts as 0 bytes, which downloads also read as "no partial
    // file".
    return ec ? 0 : static_cast<int64_t>(size);
}

std::string FileMessageManager::getFileDataMD5WithPath(const std::string& bytes) {
    return FileMD5HashCreateWithData(bytes.data(), bytes.size());
}

std::optional<std::string> FileMessageManager::getFileMD5WithPath(const std::string& path) {
    return FileMD5HashCreateWithPath(path, kDigestChunk);
}

int64_t FileMessageManager::sizeInMebibytes(int64_t bytes) {
    constexpr int64_t kMebibyte = 1024 * 1024;
    // Rounds up to whole MiB: 1 byte gives 1, 1048576 gives 1, 1048577 gives 2; zero or negative
    // gives 0.
    return bytes <= 0 ? 0 : (bytes + kMebibyte - 1) / kMebibyte;
}

std::optional<std::string> FileMessageManager::downloadTarget(const std::string& url) const {
    auto context = this->context();
    if (!context || !context->downloadFolder) return std::nullopt;
    // None when SafeFileName finds no usable file name in the address; downloads are then refused.
    return SafeFileName::inFolder(context->downloadFolder(), SafeFileName::lastComponent(url).value_or(""));
}

// --- the table

std::shared_ptr<FileRequest> FileMessageManager::transferForKey(const std::string& fileId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = fileDic_.find(fileId);
    return it == fileDic_.end() ? nullptr : it->second;
}

size_t FileMessageManager::transferCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileDic_.size();
}

void FileMessageManager::removeFileId(const std::optional<std::string>& fileId) {
    if (!fileId) return;
    std::shared_ptr<FileRequest> request;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = fileDic_.find(*fileId);
        // An id that is not in the table is ignored.
        if (it == fileDic_.end()) return;
        request = std::move(it->second);
        fileDic_.erase(it);
    }
    // The transfer is detached outside the lock, once its entry is gone.
    if (request->fileRequest) request->fileRequest->detach();
}

// --- uploads

std::shared_ptr<FileRequest> FileMessageManager::newUpload(const MessagePtr& message, const std::string& jid) {
    // The request holds only a weak reference back to this manager.
    auto request = std::make_shared<FileRequest>(weak_from_this(), context());
    request->fileReuqestType = FileRequest::kUpload;
    request->message = message;
    request->appendToJid(jid);
    return request;
}

std::optional<Value> FileMessageManager::existenceTest(const ImServiceContext::Account& account,
                                                       const std::string& endpoint, const std::string& fileKey,
                                                       int64_t bytes, const std::string& name,
                                                       const char* platformKey, const char* platform) {
    auto context = this->context();
    if (!context) return std::nullopt;
    // GET to the given inspection endpoint; callers choose both the name and the value of the
    // platform parameter.
    const std::string url = fileRoot(*context) + "/" + endpoint + "?" +
                            ImHttp::query({{"key", fileKey},
                                           {"size", std::to_string(bytes)},
                                           {"name", name},
                                           {platformKey, platform},
                                           {"u", account.userName},
                                           {"k", account.remoteKey},
                                           {"version", account.appVersion}});
    auto reply = ImHttp::jsonObjectReply(client(context.get()).send(ImHttp::get(url)));
    if (!reply) return std::nullopt;
    // Held: "ret" not true and a stored address in "data".
    const bool ret = reply->contains("ret") && (*reply)["ret"] == Value(true);
    auto data = reply->find("data");
    // A reply with "ret" true, a failed request, or a reply without data all mean "upload it";
    // only a reply with "ret" not true and data present counts as held.
    if (ret || data == reply->end() || data->is_null()) return std::nullopt;
    Value completed = *reply;
    // "ret" is set to true so completeWithReply treats the held file as a finished upload.
    completed["ret"] = true;
    return completed;
}

void FileMessageManager::completeHeld(const std::shared_ptr<FileRequest>& request, Value reply) {
    // Completion always runs on the main queue; the lambda keeps the request alive until then.
    base::MainQueue::shared()->async([request, reply = std::move(reply)] { request->completeWithReply(reply); });
}

void FileMessageManager::startUpload(const std::shared_ptr<FileRequest>& request, const std::string& key,
                                     base::HttpRequest http) {
    request->fileId = key;
    request->fileRequest = std::make_shared<HttpTransfer>(client(context().get()), std::move(http));
    request->fileRequest->setDelegate(request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Entered before start, so a callback or a cancel during the transfer finds it; an older
        // transfer under the same key is replaced.
        fileDic_[key] = request;
    }
    request->fileRequest->start();
}

void FileMessageManager::updateLoadFile(const std::string& bytes, const MessagePtr& message, int32_t msgType,
                                        const std::string& pathExtension, const std::string& jid) {
    if (!message) return;
    // Cached under the message id before hashing, so the picture can be read at once while it
    // uploads.
    KX_DataController::getInstance().saveResourceWithFileName(message->messageId(), bytes);
    // One shared copy serves both the queued task and the request.
    auto content = std::make_shared<const std::string>(bytes);
    queue_->async([self = shared_from_this(), content, message, msgType, pathExtension, jid] {
        const auto account = self->account(self->context().get());
        if (!account) return;
        const std::string key = FileMD5HashCreateWithData(content->data(), content->size());
        auto held = self->existenceTest(*account, "file/v2/inspection/img", key,
                                        static_cast<int64_t>(content->size()), "file." + pathExtension, "platform",
                                        "mac");
        if (held) {
            auto request = self->newUpload(message, jid);
            request->imageData = content;
            self->completeHeld(request, std::move(*held));
            return;
        }
        // Not held, or the check failed: upload now, still on the serial queue.
        self->updateLoadFileWithFileKey(*content, message, msgType, pathExtension, jid, key);
    });
}

void FileMessageManager::updateLoadFileWithFileKey(const std::string& bytes, const MessagePtr& message, int32_t,
                                                   const std::string& pathExtension, const std::string& jid,
                                                   const std::string& fileKey) {
    auto context = this->context();
    const auto account = this->account(context.get());
    if (!account || !message) return;
    const std::string name = message->messageId() + "." + pathExtension;
    base::HttpRequest http;
    http.method = "POST";
    // No overall timeout, only a connect timeout, so long uploads are not cut off.
    http.timeout = 0;
    http.connectTimeout = ImHttp::kDefaultTimeout;
    // The size parameter is in whole MiB rounded up, whereas the inspection sends bytes.
    http.url = fileRoot(*context) + "/file/v2/upload/img?" +
               ImHttp::query({{"name", name},
                              {"p", "mac"},
                              {"u", account->userName},
                              {"k", account->remoteKey},
                              {"v", account->appVersion},
                              {"key", fileKey},
                              {"size", std::to_string(sizeInMebibytes(static_cast<int64_t>(bytes.size())))}});
    http.parts = {{"file", bytes, name, "", ""}};
    auto request = newUpload(message, jid);
    request->imageData = std::make_shared<const std::string>(bytes);
    // Uploads from memory are keyed by name, that is, message id plus extension.
    startUpload(request, name, std::move(http));
}

void FileMessageManager::uploadFile(const std::string& path, const MessagePtr& message, const std::string& jid,
                                    bool isFile) {
    if (!message) return;
    // Pictures, unlike files, are cached under the message id at once; uploadFileWithFileKey
    // caches them again if the upload goes ahead.
    if (!isFile) KX_DataController::getInstance().saveResourceFromFile(message->messageId(), path);
    queue_->async([self = shared_from_this(), path, message, jid, isFile] {
        const auto account = self->account(self->context().get());
        if (!account) return;
        // A file that cannot be hashed skips the inspection and is uploaded with an empty key.
        const std::optional<std::string> key = getFileMD5WithPath(path);
        const int64_t length = getFileLengthWithFilePath(path);
        std::string name = std::filesystem::path(path).filename().string();
        std::string ext = extensionOf(name);
        // A name without an extension gets one from the first bytes when they are JPEG, PNG or
        // GIF; 20 bytes cover the longest signature.
        if (ext.empty()) {
            if (auto sniffed = getFileExt(firstBytes(path, 20))) {
                name = withoutExtension(name) + "." + *sniffed;
                ext = *sniffed;
            }
        }
        if (key) {
            // Files and pictures go to different inspection endpoints; length is sent in bytes.
            auto held = self->existenceTest(*account, isFile ? "file/v2/inspection/file" : "file/v2/inspection/img",
                                            *key, length, name, "p", "iphone");
            if (held) {
                auto request = self->newUpload(message, jid);
                request->imagePath = path;
                self->completeHeld(request, std::move(*held));
                return;
            }
        }
        self->uploadFileWithFileKey(path, message, jid, key.value_or(""), ext, isFile);
    });
}

void FileMessageManager::uploadFileWithFileKey(const std::string& path, const MessagePtr& message,
                                               const std::string& jid, const std::string& fileKey,
                                               const std::string& fileExt, bool isFile) {
    auto context = this->context();
    const auto account = this->account(context.get());
    if (!account || !message) return;
    // The content under the message id, without reading it into memory.
    KX_DataController::getInstance().saveResourceFromFile(message->messageId(), path);
    std::string name = std::filesystem::path(path).filename().string();
    // The given extension replaces any that the name already has.
    if (!fileExt.empty()) name = withoutExtension(name) + "." + fileExt;
    base::HttpRequest http;
    http.method = "POST";
    http.timeout = 0;
    http.connectTimeout = ImHttp::kDefaultTimeout;
    http.url = fileRoot(*context) + (isFile ? "/file/v2/upload/file?" : "/file/v2/upload/img?") +
               ImHttp::query({{"name", name},
                              {"p", "iphone"},
                              {"u", account->userName},
                              {"k", account->remoteKey},
                              {"v", account->appVersion},
                              {"key", fileKey},
                              {"size", std::to_string(sizeInMebibytes(getFileLengthWithFilePath(path)))}});
    // Streamed from the file on disk.
    http.parts = {{"file", "", name, path, ""}};
    auto request = newUpload(message, jid);
    request->imagePath = path;
    // Uploads from a file are keyed by the bare message id.
    startUpload(request, message->messageId(), std::move(http));
}

std::optional<std::string> FileMessageManager::checkFileKey(const std::string& fileKey, int64_t length,
                                                            const std::string& pathExtension) {
    auto context = this->context();
    const auto account = this->account(context.get());
    if (!account) return std::nullopt;
    const std::string url = fileRoot(*context) + "/file/v2/inspection/img?" +
                            ImHttp::query({{"key", fileKey},
                                           {"size", std::to_string(length)},
                                           {"name", "file." + pathExtension},
                                           {"p", "iphone"},
                                           {"u", account->userName},
                                           {"k", account->remoteKey},
                                           {"v", account->appVersion}});
    auto reply = ImHttp::jsonObjectReply(client(context.get()).send(ImHttp::get(url)));
    // Unlike existenceTest, this takes a successful "ret" as the answer and returns the stored
    // address in short relative form.
    if (!reply || !ImHttp::retSucceeded(*reply)) return std::nullopt;
    auto data = reply->find("data");
    // Data that is missing or not a string gives none.
    if (data == reply->end() || !data->is_string()) return std::nullopt;
    return RelativeFileUrl::shortForm(data->get<std::string>());
}

// --- downloads and cancelling

void FileMessageManager::downLoadRemoteFile(const std::string& url, const MessagePtr& message) {
    queue_->async([self = shared_from_this(), url, message] {
        const auto target = self->downloadTarget(url);
        if (!target) {
            BLOG(Warn, "download refused: the address names no file");
            return;
        }
        std::error_code ec;
        // An existing target counts as already downloaded: nothing is started or put in the table.
        if (std::filesystem::exists(*target, ec)) return;
        auto context = self->context();
        auto request = std::make_shared<FileRequest>(self->weak_from_this(), context);
        request->fileReuqestType = FileRequest::kDownload;
        request->fileUrl = url;
        request->message = message;
        request->filePath = *target;
        base::HttpRequest http;
        http.url = ImHttp::escapedUrl(url);
        http.timeout = 0;
        http.connectTimeout = ImHttp::kDefaultTimeout;
        // A partial file makes the request resume: its length is the first byte wanted, so 4096
        // gives "bytes=4096-".
        const int64_t part = getFileLengthWithFilePath(request->partPath());
        if (part > 0) {
            request->setResumeFrom(part);
            http.headers = {{"Range", "bytes=" + std::to_string(part) + "-"}};
        }
        // Downloads for a message are keyed by its message id plus ".jpg", all others by the
        // address; a cancel must pass the same key.
        const std::string key = message ? message->messageId() + ".jpg" : url;
        request->fileId = key;
        request->fileRequest = std::make_shared<HttpTransfer>(self->client(context.get()), std::move(http));
        request->fileRequest->setDelegate(request);
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->fileDic_[key] = request;
        }
        request->fileRequest->start();
    });
}

void FileMessageManager::cancelUploadFile(const std::string&, const std::string& fileId, const std::string& jid) {
    queue_->async([self = shared_from_this(), fileId, jid] {
        // Runs on the serial queue after any start already queued; an unknown id does nothing, and
        // the first parameter is unused.
        if (auto request = self->transferForKey(fileId)) request->cancelToJid(jid);
    });
}

void FileMessageManager::cancelDownLoadRemoteFile(const std::string& url, const std::string& fileId) {
    queue_->async([self = shared_from_this(), url, fileId] {
        if (auto request = self->transferForKey(fileId)) {
            // Cancels the transfer but leaves its table entry; only the target file is removed
            // next.
            if (request->fileRequest) request->fileRequest->cancel();
        }
        if (auto target = self->downloadTarget(url)) {
            std::error_code ec;
            std::filesystem::remove(*target, ec);
        }
    });
}
