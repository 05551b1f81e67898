#pragma once
#include "im/service/ImServiceAddresses.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace base {
class HttpClient;
}
class ImGraphics;
class Message;
class ZarvoUserCacheManager;

// What the file transfers (FileMessageManager, FileRequest) and the service
// calls (ImHttpApi) need of the signed-in side: the HTTP client, who is
// signed in and where the file server is, the download folder, the service's
// addresses, the corrected clock, the pictures, the user's settings and the
// sending of a message whose file was just stored. The IM manager makes one
// for itself (its serviceContext()); a test may build its own.
//
// A context is not changed once made; its members are read from any thread.
// `account` and `fileRoot` give nothing once the side that made the context
// is gone, and a transfer then ends without a request.
class ImServiceContext {
public:
    // The account the file server knows: its query parameters "u", "k" and
    // the version.
    struct Account {
        std::string userName;   // empty when nobody is signed in
        std::string remoteKey;
        std::string appVersion;
    };
    // Sends `message` (to `jid`) once its file is stored: `toPublicNumber`
    // with `publicText` as the public-account message; `done` (main queue,
    // may be empty) learns whether the stanza was written.
    using UploadedMessageSender =
        std::function<void(const std::shared_ptr<Message>& message, const std::string& jid, bool toPublicNumber,
                           const std::string& publicText, std::function<void(bool written)> done)>;

    base::HttpClient* http = nullptr;
    ZarvoUserCacheManager* settings = nullptr;
    std::shared_ptr<ImGraphics> graphics;
    std::function<std::optional<Account>()> account;
    // The file server's root address ("http://host:port/file").
    std::function<std::optional<std::string>()> fileRoot;
    // Where downloads go; empty when there is no such folder.
    std::function<std::string()> downloadFolder;
    std::function<ImServiceAddresses()> addresses;
    // Seconds since the epoch, corrected by the server's time.
    std::function<int64_t()> now;
    UploadedMessageSender sendUploadedMessage;

    // The process's context, used where no other is handed in (the shared
    // FileMessageManager, ImHttpApi); the process's IM manager installs its
    // own when it is made. Nothing before that.
    static void setShared(std::shared_ptr<const ImServiceContext> context);
    static std::shared_ptr<const ImServiceContext> shared();
};
