#pragma once
#include <string>

// The stored form of an uploaded file's address, written after a successful
// upload and read by every cell that fetches the file: the reply URL's path
// without its leading "/", then "?file=file/<name>&FileName=file/<name>
// &name=<the reply's name parameter>&msgid=<message id>", <name> being the
// path's last component.
class FileUrl {
public:
    FileUrl() = delete;

    static std::string fromUploadReply(const std::string& replyUrl, const std::string& messageId);
    // Absolute: the file host, "/" and the stored form, unless the stored
    // form already begins with "http".
    static std::string absolute(const std::string& fileHost, const std::string& stored);
};
