/*
 * Fakes the service's file server by keeping a map from each content's MD5 to the absolute address
 * where that content is served. Every way in ends in store(): the upload handlers, add() and
 * addFile(). store() registers a fixed GET reply that streams the file from disk and records the
 * address. The inspection handlers answer from that map, with heldRet_ as "ret" for known keys, so
 * tests choose how a known file is reported. Bytes written here live in a private temporary folder
 * that the destructor removes, while spool files and addFile() paths are served where they lie.
 */
#include "service/StandInFileStore.h"

#include "service/StandInService.h"

#include "base/HttpClient.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string encoded(const std::string& text)
{
    return base::HttpClient::percentEncode(text);
}

// Renders the MD5 digest as lowercase hex, high nibble first, so 16 digest bytes give a
// 32-character key in the same form as the keys PartWriter computes for streamed uploads.
std::string md5Of(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

StandInResponse fileJsonReply(const nlohmann::json& body)
{
    return StandInResponse::json(body.dump());
}

}  // namespace

StandInFileStore::StandInFileStore(StandInService& service, std::string fileRoot)
    : service_(service), fileRoot_(std::move(fileRoot))
{
    // mkdtemp replaces the trailing XXXXXX in place, hence the writable copy. On failure folder_
    // stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "zarvo-files-XXXXXX").string();
    if (::mkdtemp(pattern.data())) folder_ = pattern;
}

StandInFileStore::~StandInFileStore()
{
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
}

void StandInFileStore::install()
{
    // Shared by the img and file routes. A missing "key" query is looked up as the empty string.
    auto inspection = [this](const RecordedRequest& request) {
        const std::string key = request.queryValue("key").value_or("");
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = addresses_.find(key);
        if (it == addresses_.end()) return fileJsonReply({{"ret", false}, {"data", nullptr}});
        // Known content answers with the test-chosen heldRet_ rather than a fixed true, so one
        // store can serve both the message uploads and the synchronous helpers.
        return fileJsonReply({{"ret", heldRet_}, {"data", it->second}});
    };
    service_.setHandler("GET", fileRoot_ + "/file/v2/inspection/img", inspection);
    service_.setHandler("GET", fileRoot_ + "/file/v2/inspection/file", inspection);

    auto upload = [this](const RecordedRequest& request) {
        const RecordedRequest::Part* part = request.part("file");
        if (!part) return fileJsonReply({{"ret", false}, {"errmsg", "no file"}});
        // The "name" query wins over the part's own file name. An empty result of either falls
        // back to "file", so the served path always has a last segment.
        std::string name = request.queryValue("name").value_or(part->fileName);
        if (name.empty()) name = "file";
        std::string path = part->spoolPath;
        // Small parts come without a spool path, so their kept bytes are written to a numbered
        // file here. The counter is bumped under the lock, so concurrent uploads get distinct
        // names.
        if (path.empty()) {
            std::lock_guard<std::mutex> lock(mutex_);
            path = folder_ + "/upload-" + std::to_string(++written_);
            std::ofstream(path, std::ios::binary) << part->data;
        }
        return fileJsonReply({{"ret", true}, {"data", store(part->md5, name, path)}});
    };
    service_.setHandler("POST", fileRoot_ + "/file/v2/upload/img", upload);
    service_.setHandler("POST", fileRoot_ + "/file/v2/upload/file", upload);

    service_.setHandler("POST", fileRoot_ + "/cgi-bin/file_upload.pl", [this](const RecordedRequest& request) {
        const RecordedRequest::Part* part = request.part("file");
        if (!part) return StandInResponse::bytes("no file", "text/plain", 400);
        // The head image is always named "<user>.jpg", or "logo.jpg" without a user, whatever the
        // uploaded file was called.
        const std::string name = request.queryValue("user").value_or("logo") + ".jpg";
        // Unspooled parts are written under their MD5, so the same content uploaded twice reuses
        // one file.
        const std::string path = part->spoolPath.empty() ? folder_ + "/" + part->md5 : part->spoolPath;
        if (part->spoolPath.empty()) std::ofstream(path, std::ios::binary) << part->data;
        return StandInResponse::bytes(store(part->md5, name, path), "text/plain");
    });
}

void StandInFileStore::setHeldRet(bool ret)
{
    std::lock_guard<std::mutex> lock(mutex_);
    heldRet_ = ret;
}

// Only reserving the numbered name takes the lock. The bytes are then written and digested, so the
// key matches what uploading the same bytes would produce.
std::string StandInFileStore::add(const std::string& name, const std::string& bytes)
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = folder_ + "/added-" + std::to_string(++written_);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return store(md5Of(bytes), name, path);
}

// The md5 is taken as given and not checked against the file. The destructor does not remove the
// file.
std::string StandInFileStore::addFile(const std::string& name, const std::string& path, const std::string& md5)
{
    return store(md5, name, path);
}

std::string StandInFileStore::servedPath(const std::string& md5, const std::string& name) const
{
    return fileRoot_ + "/f/" + md5 + "/" + name;
}

// The address has no file root and percent-encodes the name both in the path and in the "name"
// query. The GET reply is registered at servedPath with the raw name, so a client that puts its
// file root in front reaches it. Storing an md5 again replaces its address, so fileCount counts
// distinct contents, not uploads.
std::string StandInFileStore::store(const std::string& md5, const std::string& name, const std::string& path)
{
    const std::string address = service_.url("/f/" + md5 + "/" + encoded(name) + "?name=" + encoded(name));
    service_.setResponse("GET", servedPath(md5, name), StandInResponse::file(path));
    std::lock_guard<std::mutex> lock(mutex_);
    addresses_[md5] = address;
    return address;
}

std::optional<std::string> StandInFileStore::addressOf(const std::string& md5) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = addresses_.find(md5);
    if (it == addresses_.end()) return std::nullopt;
    return it->second;
}

size_t StandInFileStore::fileCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return addresses_.size();
}
