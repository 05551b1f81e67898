/*
 * Runs each call synchronously on the caller's thread, against the addresses and account of the
 * current service context. The context is looked up on every call: the one chosen by setContext
 * while it still exists, else the process's shared one. File calls put the account's user name and
 * remote key in the query and send it through the context's client, or the shared client when the
 * context has none. Existence tests and uploads read the reply as {"ret": true, "data": address}.
 * updateLoadFile and updateLoadVoiceFile first take the content's MD5 as the file key and ask
 * whether the server holds it, and upload only when it does not.
 */
#include "im/service/ImHttpApi.h"

#include "im/file/FileMD5Hash.h"
#include "im/file/FileMessageManager.h"
#include "im/file/RelativeFileUrl.h"
#include "im/service/ImHttp.h"
#include "im/service/ImServiceContext.h"

#include "store/UUIDTools.h"

#include "base/Digest.h"
#include "base/Logger.h"
#include "base/ZlibCodec.h"

#include <mutex>

using base::Value;

namespace {

std::mutex& contextMutex() {
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<const ImServiceContext>& chosenContext() {
    static std::weak_ptr<const ImServiceContext> context;
    return context;
}

// The lock only covers reading the weak pointer; the fallback to the shared context happens
// outside it. A chosen context that has been destroyed no longer locks, so the shared one is used.
std::shared_ptr<const ImServiceContext> currentContext() {
    {
        std::lock_guard<std::mutex> lock(contextMutex());
        if (auto context = chosenContext().lock()) return context;
    }
    auto shared = ImServiceContext::shared();
    if (!shared) BLOG(Warn, "service call without a service context: nobody is signed in");
    return shared;
}

base::HttpClient& clientOf(const ImServiceContext& context) {
    // A context without its own client uses the shared one.
    return context.http ? *context.http : base::HttpClient::shared();
}

// The context with its account and file root, while its side is there.
struct SignedIn {
    std::shared_ptr<const ImServiceContext> context;
    ImServiceContext::Account account;
    std::string fileRoot;
};

std::optional<SignedIn> signedIn() {
    auto context = currentContext();
    // account and fileRoot are callables; an empty one, or one that yields nothing, means no
    // signed-in user, and every file call returns nothing.
    if (!context || !context->account || !context->fileRoot) return std::nullopt;
    auto fileRoot = context->fileRoot();
    if (!fileRoot) return std::nullopt;
    auto account = context->account();
    if (!account) return std::nullopt;
    return SignedIn{std::move(context), std::move(*account), std::move(*fileRoot)};
}

// The short relative URL of an answer that holds an address and "ret" true.
std::optional<std::string> heldAddress(const std::optional<Value>& reply) {
    if (!reply || !ImHttp::retSucceeded(*reply)) return std::nullopt;
    auto data = reply->find("data");
    // A missing or non-text "data" fails even when "ret" is true.
    if (data == reply->end() || !data->is_string()) return std::nullopt;
    return RelativeFileUrl::shortForm(data->get<std::string>());
}

std::optional<std::string> existence(const char* endpoint, const std::string& fileKey, int64_t length,
                                     const std::string& extension) {
    auto in = signedIn();
    if (!in) return std::nullopt;
    // The length goes as its mebibyte count, and the name as "file." plus the extension.
    const std::string url = in->fileRoot + "/" + endpoint + "?" +
                            ImHttp::query({{"key", fileKey},
                                           {"size", std::to_string(FileMessageManager::sizeInMebibytes(length))},
                                           {"name", "file." + extension},
                                           {"platform", "iphone"},
                                           {"u", in->account.userName},
                                           {"k", in->account.remoteKey},
                                           {"version", in->account.appVersion}});
    // A transport error, a status other than 200, a non-object body or a "ret" that is not true
    // all give nothing.
    return heldAddress(ImHttp::jsonObjectReply(clientOf(*in->context).send(ImHttp::get(url))));
}

std::optional<std::string> upload(const char* endpoint, const std::string& bytes, const std::string& name,
                                  const std::string& fileKey) {
    auto in = signedIn();
    if (!in) return std::nullopt;
    base::HttpRequest request;
    request.method = "POST";
    request.url = in->fileRoot + "/" + endpoint + "?" +
                  ImHttp::query({{"name", name},
                                 {"p", "mac"},
                                 {"u", in->account.userName},
                                 {"k", in->account.remoteKey},
                                 {"v", in->account.appVersion},
                                 {"key", fileKey},
                                 {"size", std::to_string(FileMessageManager::sizeInMebibytes(
                                              static_cast<int64_t>(bytes.size())))}});
    request.timeout = ImHttp::kDefaultTimeout;
    // The bytes go as the request's only part, labelled "file", with `name` beside them.
    request.parts = {{"file", bytes, name, "", ""}};
    return heldAddress(ImHttp::jsonObjectReply(clientOf(*in->context).send(request)));
}

Value smsCall(const char* path, const ImHttp::Pairs& fields) {
    auto context = currentContext();
    // With no context or no service addresses the result is a null Value, the same as for a failed
    // reply.
    if (!context || !context->addresses) return Value();
    const std::string url = ImServiceAddresses::join(context->addresses().smsTokenService, path);
    // Sent as a form POST whose body is the query text of the fields.
    auto reply = ImHttp::jsonObjectReply(clientOf(*context).send(ImHttp::postForm(url, ImHttp::query(fields))));
    return reply ? *reply : Value();
}

uint32_t littleEndian(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    // Reads four bytes from `at`, the last one highest: bytes 01 02 00 00 give 0x0201 = 513.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

void ImHttpApi::setContext(std::weak_ptr<const ImServiceContext> context) {
    std::lock_guard<std::mutex> lock(contextMutex());
    // Replacing the weak pointer under the lock keeps a concurrent call from reading it
    // half-written.
    chosenContext() = std::move(context);
}

std::optional<std::string> ImHttpApi::checkFileKeyForFile(const std::string& fileKey, int64_t length,
                                                          const std::string& pathExtension) {
    return existence("file/v2/inspection/file", fileKey, length, pathExtension);
}

std::optional<std::string> ImHttpApi::checkFileKey(const std::string& fileKey, int64_t length,
                                                   const std::string& pathExtension) {
    return existence("file/v2/inspection/img", fileKey, length, pathExtension);
}

std::string ImHttpApi::getFileDataMD5WithPath(const std::string& bytes) {
    return FileMD5HashCreateWithData(bytes.data(), bytes.size());
}

std::optional<std::string> ImHttpApi::getFileMD5WithPath(const std::string& path) {
    return FileMD5HashCreateWithPath(path, FileMessageManager::kDigestChunk);
}

std::optional<std::string> ImHttpApi::updateLoadImage(const std::string& bytes, const std::string& fileKey, int32_t,
                                                      const std::string& pathExtension) {
    return upload("file/v2/upload/img", bytes, "file." + pathExtension, fileKey);
}

std::optional<std::string> ImHttpApi::updateLoadFile(const std::string& bytes, const std::string&, int32_t msgType,
                                                     const std::string& pathExtension) {
    const std::string key = getFileDataMD5WithPath(bytes);
    // The MD5 of the bytes is the file key; when the server already holds that key, its address is
    // returned and nothing is uploaded.
    if (auto held = checkFileKey(key, static_cast<int64_t>(bytes.size()), pathExtension)) return held;
    // Otherwise the bytes go to the image upload under the same key.
    return updateLoadImage(bytes, key, msgType, pathExtension);
}

std::optional<std::string> ImHttpApi::updateLoadVoiceFile_New(const std::string& bytes, const std::string&,
                                                              const std::string& fileKey) {
    // Stored under the key, with ".amr" added to make its name.
    return upload("file/v2/upload/file", bytes, fileKey + ".amr", fileKey);
}

std::optional<std::string> ImHttpApi::updateLoadVoiceFile(const std::string& bytes, const std::string& filePath) {
    const std::string key = getFileDataMD5WithPath(bytes);
    // This existence test uses the file endpoint, not the image one, with the extension "amr".
    if (auto held = checkFileKeyForFile(key, static_cast<int64_t>(bytes.size()), "amr")) return held;
    return updateLoadVoiceFile_New(bytes, filePath, key);
}

std::optional<std::string> ImHttpApi::updateMyPhoto(const std::string& bytes) {
    auto in = signedIn();
    if (!in) return std::nullopt;
    base::HttpRequest request;
    request.method = "POST";
    request.url = in->fileRoot + "/cgi-bin/file_upload.pl?" +
                  ImHttp::query({{"img", "logo"}, {"user", in->account.userName}, {"tkey", in->account.remoteKey}});
    request.timeout = ImHttp::kDefaultTimeout;
    request.parts = {{"file", bytes, "file", "", ""}};
    const base::HttpResponse response = clientOf(*in->context).send(request);
    // Only the transport and the status are checked; the body is returned as it is, without
    // parsing.
    if (!response.error.empty() || response.status != 200) return std::nullopt;
    return response.body;
}

Value ImHttpApi::getVerifyCodeWithUserName(const std::string& userName) {
    return smsCall("api/1.0/verify_code", {{"rtx_id", userName}});
}

Value ImHttpApi::getUserTokenWithUserName(const std::string& userName, const std::string& verifyCode) {
    return smsCall("api/2.0/token", {{"rtx_id", userName}, {"verify_code", verifyCode}});
}

Value ImHttpApi::checkUserToken(const std::string& token) { return smsCall("api/1.0/token/auth", {{"token", token}}); }

void ImHttpApi::checkVersion(int64_t, const std::function<void(Value)>&) {}

std::string ImHttpApi::OriginalUUID() { return UUIDTools::OriginalUUID(); }

std::string ImHttpApi::UUID() { return UUIDTools::UUID(); }

Value ImHttpApi::deserializeAsDictionary(const std::string& bytes) {
    // The first word must be 0. The kind sits at offset 12; the words at 4 and 8 are not read.
    if (bytes.size() <= 8 || littleEndian(bytes, 0) != 0) return nullptr;
    if (bytes.size() <= 16) return nullptr;
    const uint32_t kind = littleEndian(bytes, 12);
    std::string body;
    // Kind 2 has the inflated length at 16, the deflated length at 20 and the deflated body from
    // 24. Example: a 30-byte reply with a deflated length of 6 passes, and one with 7 fails.
    if (kind == 2) {
        if (bytes.size() <= 20) return nullptr;
        const uint32_t inflated = littleEndian(bytes, 16);
        if (bytes.size() < 24) return nullptr;
        const uint32_t deflated = littleEndian(bytes, 20);
        if (static_cast<uint64_t>(deflated) > bytes.size() - 24) return nullptr;
        auto out = uncompress(bytes.substr(24, deflated), inflated);
        if (!out) return nullptr;
        // The inflated text is cut to the length the header gives.
        body = out->substr(0, inflated);
    } else {
        // Any other kind has a plain body of the length at 16, starting at 20.
        const uint32_t length = littleEndian(bytes, 16);
        if (static_cast<uint64_t>(length) > bytes.size() - 20) return nullptr;
        body = bytes.substr(20, length);
    }
    Value parsed = Value::parse(body, nullptr, false);
    // A body that parses to anything other than an object gives null.
    return parsed.is_object() ? parsed : Value();
}

std::optional<std::string> ImHttpApi::uncompress(const std::string& bytes, size_t expectedLength) {
    if (bytes.empty()) return bytes;
    return base::ZlibCodec::inflate(bytes, expectedLength);
}

std::string ImHttpApi::encrypt(const std::string& text, const std::string& key) {
    if (key.empty()) return {};
    std::string scrambled(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Key bytes cycle: with a two-byte key, bytes 0, 2, 4… take key[0] and bytes 1, 3, 5… take
        // key[1]; the sum wraps mod 256.
        const unsigned char c = static_cast<unsigned char>(text[i]) ^ kScrambleMask;
        scrambled[i] = static_cast<char>(static_cast<unsigned char>(c + static_cast<unsigned char>(key[i % key.size()])));
    }
    const uint32_t crc = base::ZlibCodec::crc32(scrambled);
    std::string framed;
    // The CRC goes first, highest byte first: a 3-byte text gives 4 + 3 = 7 bytes before the hex
    // encoding.
    for (int shift = 24; shift >= 0; shift -= 8) framed += static_cast<char>((crc >> shift) & 0xFF);
    return base::Digest::hex(framed + scrambled);
}
