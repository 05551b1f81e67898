#pragma once
#include <string>
#include <string_view>
#include <vector>

// Makes stream text fit for the log: the content of SASL exchanges
// (auth, challenge, response, success) and of any element whose name speaks
// of a key, password, digest, secret or token, and the value of any
// attribute named that way, are replaced by base::Logger::redact. It keeps
// its place across chunks of one stream (a tag or secret may be cut between
// two reads); reset() starts a new stream.
class XMPPLogRedactor {
public:
    std::string redact(std::string_view chunk);
    void reset();

    // One-shot form for a complete piece of XML.
    static std::string redactText(std::string_view xml);

    static bool isSensitiveName(std::string_view localName);

private:
    std::string rewriteTag(const std::string& tag);

    std::vector<bool> sensitive_;  // per open element: its text is secret
    std::string pendingTag_;       // a tag cut at the end of the last chunk
    bool inTag_ = false;
    char quote_ = 0;
};
