#pragma once
// Small pieces shared by the input layer's tests: a session with fixed
// credentials, pack archives and pictures made on the spot, files.
#include "base/MainQueue.h"
#include "input/services/ServiceSession.h"
#include "service/DemoEmoticonPacks.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace inputtest {

// A signed-in session: user, remote key, version and file root as given.
class FixedSession : public ServiceSession {
public:
    FixedSession(std::string user, std::string key, std::string fileRoot)
        : user_(std::move(user)), key_(std::move(key)), root_(std::move(fileRoot))
    {
    }
    std::optional<std::string> getLastUserName() override { return user_; }
    std::optional<std::string> myRemotelogginKey() override { return key_; }
    std::string getAppVersion() override { return "1.0.0"; }
    std::string innerFileHttpHost() override { return root_; }

private:
    std::string user_, key_, root_;
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A zip archive holding the entries in order (a name ending in "/" is a folder).
inline std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries)
{
    return DemoEmoticonPacks::zipArchive(entries);
}

inline std::string pngBytes(QColor colour, int size = 8)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// A pack index: the pack's name and (shortcut, tip, file) per face.
inline std::string packIndex(const std::string& name,
                             const std::vector<std::tuple<std::string, std::string, std::string>>& faces)
{
    return DemoEmoticonPacks::packIndex(name, faces);
}

// Runs the main queue (this thread becomes the main thread) until `pred`
// holds or `seconds` pass.
inline bool runMainUntil(const std::function<bool()>& pred, double seconds = 10)
{
    return base::MainQueue::shared()->runUntil(pred, seconds);
}

inline void drainMain()
{
    base::MainQueue::shared()->drain();
}

}  // namespace inputtest
