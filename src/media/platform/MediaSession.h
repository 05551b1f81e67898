#pragma once
#include <memory>
#include <optional>
#include <string>

class KX_IMManager;

// The IM manager the media screens use: the shared one, unless a test or a
// host installs another. Gives the download folder and the file host.
class MediaSession {
public:
    static std::shared_ptr<KX_IMManager> manager();
    static void setManager(std::shared_ptr<KX_IMManager> manager);
    // The per-user download folder, made when missing; none before login.
    // A host that keeps its files elsewhere (a test, a demonstration) sets
    // its own folder and file host.
    static std::optional<std::string> downloadFolder();
    static void setDownloadFolder(const std::string& folder);
    // The file server's root address.
    static std::string fileHost();
    static void setFileHost(const std::string& host);
};
