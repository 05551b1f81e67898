#pragma once
#include <QObject>

#include <functional>
#include <string>

// A file a cell or viewer shows (a video's thumbnail, a picture at full
// size) fetched through the IM manager's file transfers: into the download
// folder under the transfer's own name for the address, and into the
// resource cache. `done` gets the local path on the main queue once the
// file is whole (at once when it is already there). Nothing is fetched
// while no user is signed in, or when the address names no plain file
// (a name with a leading dot, say); a failed download calls nothing. The
// call is forgotten when `owner` goes first.
class FileTransferDownload {
public:
    FileTransferDownload() = delete;

    // `key`: an id of the caller's (a message id) that names the transfer.
    // True when a file is (or will be) fetched.
    static bool fetch(QObject* owner, const std::string& url, const std::string& key,
                      std::function<void(const std::string& path)> done);
};
