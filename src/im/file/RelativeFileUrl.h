#pragma once
#include <optional>
#include <string>

// The form in which message bodies name a file on the file server, made
// from the absolute address the server returns: the address's path without
// its leading "/", then "?file=file/<last>&FileName=file/<last>" and, for a
// message upload, "&name=<name>&msgid=<message id>".
class RelativeFileUrl {
public:
    // The short form (the synchronous upload helpers); none when the path
    // has no "/" before its last character.
    static std::optional<std::string> shortForm(const std::string& address);
    // The message form: the short form, "&name=" with the address's "name"
    // query value (the last path component when it has none; percent-encoded
    // so the mark-up stays one word), and "&msgid=" with the id.
    static std::optional<std::string> messageForm(const std::string& address, const std::string& msgId);
    // The absolute address of a relative one: `fileRoot`, "/" and it.
    static std::string absolute(const std::string& fileRoot, const std::string& relative);
    // The path of an address as written (after scheme and host, before "?"
    // or "#").
    static std::string pathOf(const std::string& address);
    // The first value of a query parameter, decoded ("+" as a blank); pairs
    // without "=" are passed over.
    static std::optional<std::string> queryValue(const std::string& address, const std::string& name);
};
