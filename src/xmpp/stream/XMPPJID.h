#pragma once
#include <optional>
#include <string>

// A Jabber identifier: user@domain/resource. Parts are kept as given
// (stringprep is applied by the stream where the protocol needs it).
class XMPPJID {
public:
    XMPPJID() = default;
    XMPPJID(std::string user, std::string domain, std::string resource = {});
    // nullopt when the text has no domain or an empty part around '@' or '/'.
    static std::optional<XMPPJID> parse(const std::string& text);

    const std::string& user() const { return user_; }
    const std::string& domain() const { return domain_; }
    const std::string& resource() const { return resource_; }
    std::string bare() const;  // user@domain (or domain)
    std::string full() const;  // bare/resource when there is a resource
    XMPPJID bareJID() const { return XMPPJID(user_, domain_); }
    bool empty() const { return domain_.empty(); }
    bool operator==(const XMPPJID& o) const = default;

private:
    std::string user_;
    std::string domain_;
    std::string resource_;
};
