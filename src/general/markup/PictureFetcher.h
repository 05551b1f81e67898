#pragma once
#include <QString>

#include <string>

// Fetches an inline picture that the resource cache lacks, on the request
// queues (HttpRequestMonitor), stores it in the cache under its address and
// posts "refreshTableView" on the main queue so the screens lay the message
// out again. Failures leave no trace; fetches of one address are not merged.
//
// The user name and remote key go only to the service's own file server:
// an address anywhere else (a sender can write any address into a message)
// is fetched without them, and its reply is refused past the picture limit
// (PictureDownloadLimit). Addresses are never logged.
class PictureFetcher {
public:
    static constexpr const char* kRefreshTableView = "refreshTableView";

    PictureFetcher() = delete;

    // Queues one fetch and returns at once. Only http and https addresses
    // with a host are fetched.
    static void fetch(const QString& address, bool onFileRoot);

    // True when `address` lies on the file server root `root`: same scheme,
    // host and port, no user part, and a path below the root's path.
    static bool isOnFileRoot(const QString& address, const QString& root);
    // The address of the request: the picture's address, with "&u=<user>&k=<key>"
    // on the file root, escaped as a URL ("&", "=", "/", "?", ":" and
    // existing escapes kept).
    static std::string requestAddress(const QString& address, bool onFileRoot, const std::string& user,
                                      const std::string& key);
};
