#pragma once
#include <optional>
#include <string>
#include <vector>

// The address of a user's comment page, from the "commenturl" kept in the
// user's stored information: the address with the viewed user ("t") added,
// and the signed-in user's name ("u") and key ("k") only when the page is on
// one of the service's own hosts. Values are percent-encoded. Nothing for an
// address that is not http(s).
class CardCommentUrl {
public:
    CardCommentUrl() = delete;

    // `serviceRoots`: the service's HTTP and file roots (scheme, host and
    // port are compared).
    static std::optional<std::string> build(const std::string& commentUrl, const std::string& userName,
                                            const std::string& remoteKey, const std::string& viewedUserId,
                                            const std::vector<std::string>& serviceRoots);
    // The "commenturl" of a stored user's information (a JSON object).
    static std::string commentUrlOf(const std::string& userInfo);
};
