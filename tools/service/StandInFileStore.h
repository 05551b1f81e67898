#pragma once
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>

class StandInService;

// The service's file server on a stand-in: files are known by the MD5 of
// their content (the file key).
//
// - GET file/v2/inspection/img and .../file ("key"): for known content
//   {"ret": heldRet, "data": its address}, else {"ret": false, "data": null}.
//   The message uploads count a reply with "ret" false and an address as
//   held, the synchronous upload helpers one with "ret" true: tests choose
//   with setHeldRet().
// - POST file/v2/upload/img and .../file (multipart part "file", name from
//   the query "name"): stores the content and answers {"ret": true, "data":
//   address}; the address is "<root>/f/<md5>/<name>?name=<name>" with the
//   name percent-encoded, so its path with the file root in front names the
//   file, which is then served (ranges honoured) at "<file root>/f/<md5>/<name>".
// - POST cgi-bin/file_upload.pl: stores the head image, answers its address
//   as text.
// Content is never held in memory beyond what the service keeps of small
// parts: large uploads stay in the service's spool files.
class StandInFileStore {
public:
    // `fileRoot`: the prefix the client's file root points at.
    StandInFileStore(StandInService& service, std::string fileRoot);
    ~StandInFileStore();
    StandInFileStore(const StandInFileStore&) = delete;
    StandInFileStore& operator=(const StandInFileStore&) = delete;

    // Registers the endpoints (again after a test replaced them).
    void install();
    void setHeldRet(bool ret);
    // Known content, as if uploaded under `name`; its absolute address.
    std::string add(const std::string& name, const std::string& bytes);
    // A file on disk served under `name` (not copied); its absolute address.
    std::string addFile(const std::string& name, const std::string& path, const std::string& md5);
    std::optional<std::string> addressOf(const std::string& md5) const;
    size_t fileCount() const;
    // Where a stored file is served ("<file root>/f/<md5>/<name>").
    std::string servedPath(const std::string& md5, const std::string& name) const;

private:
    std::string store(const std::string& md5, const std::string& name, const std::string& path);

    StandInService& service_;
    std::string fileRoot_;
    std::string folder_;
    mutable std::mutex mutex_;
    bool heldRet_ = false;
    std::map<std::string, std::string> addresses_;  // md5 -> absolute address
    unsigned long written_ = 0;
};
