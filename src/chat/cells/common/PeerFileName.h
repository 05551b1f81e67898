#pragma once
#include <optional>
#include <string>

// File names a peer writes into a message ("FileName", "ThumbName", the last
// component of a file link) name files in the user's download folder only
// when they are one plain path component: not empty, no "/" or "\", no NUL
// and no leading dot (so neither "." nor ".." nor a hidden file). Any other
// name is replaced by one made from the message id, so nothing a peer sends
// reaches outside the folder.
class PeerFileName {
public:
    PeerFileName() = delete;

    static bool isPlain(const std::string& name);
    // `name` when it is plain, else the message id (letters, digits, "-" and
    // "_" kept; "file" when none is left) followed by `fallbackSuffix`.
    static std::string localName(const std::string& name, const std::string& messageId,
                                 const std::string& fallbackSuffix = {});
    // `folder` joined with localName(); nothing without a folder.
    static std::optional<std::string> inFolder(const std::optional<std::string>& folder, const std::string& name,
                                               const std::string& messageId, const std::string& fallbackSuffix = {});
    // The name a downloaded file link is kept under: the last component of
    // its "file" query parameter, else the last component of its path.
    static std::string ofLink(const std::string& link);
    // ".ext" of a plain name whose extension is 1 to 8 letters or digits, else empty.
    static std::string plainExtension(const std::string& name);
};
