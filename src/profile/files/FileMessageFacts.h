#pragma once
#include "im/model/Message.h"

#include <optional>
#include <string>

// What the my-files screen reads of a file message (type 5): the body's
// display name, size text and file address, where its downloaded copy lies
// (the download folder and the last "/"-separated part of the address,
// which must be a plain file name: not empty, ".", "..", and free of "/",
// "\" and NUL), and the line saying where it came from or went.
struct FileMessageFacts {
    std::string name;      // "common_old_file" text for an old message without a name
    std::string size;      // the body's size text, "0.00B" for an old message
    std::string httpUrl;
    std::optional<std::string> localPath;  // none: the address names no usable file

    static FileMessageFacts of(const Message& message, const std::optional<std::string>& downloadFolder);
    // Whether the copy exists (a regular file, or a link to one).
    bool isDownloaded() const;
    // Removes the copy when it is a regular file (never a folder or a link);
    // true when something was removed.
    bool removeLocalCopy() const;
    // "common_from<sender>" for a received file; for one of mine
    // "common_issue<name>" of the group card or of the user (the user part
    // of the receiver when the user is not stored), "" for a group whose
    // card is not stored.
    static std::string partyText(const Message& message);
    // The day a message belongs to in the list: its date text up to the
    // first blank.
    static std::string dayKey(int64_t date);
};
