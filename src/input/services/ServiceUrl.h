#pragma once
#include <optional>
#include <string>

// Small pieces of the service's URLs.
class ServiceUrl {
public:
    ServiceUrl() = delete;

    // `url` followed by "?u=<user>&k=<key>", or "&u=..." when it already holds
    // a "?"; values percent-encoded as the IM manager's calls write them, so a
    // "+", "&" or "=" in a key arrives intact.
    static std::string withCredentials(const std::string& url, const std::optional<std::string>& user,
                                       const std::optional<std::string>& key);
    // True when `url` lies on `root` (scheme, host and port equal, case aside,
    // and the path inside the root's path); false for an empty root.
    static bool isOnRoot(const std::string& url, const std::string& root);
};
