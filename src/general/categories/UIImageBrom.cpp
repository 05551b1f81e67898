#include "general/categories/UIImageBrom.h"

#include "base/Logger.h"
#include "general/platform/MainScreen.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Bundle {
    std::mutex mutex;
    std::string path;
    std::map<std::string, QImage> cache;
};

Bundle& bundle()
{
    static Bundle shared;
    return shared;
}

std::string defaultPath()
{
    if (const char* root = std::getenv("ZARVO_RESOURCES"); root && *root) {
        return std::string(root) + "/images";
    }
    return std::string(ZARVO_RESOURCE_DIR) + "/images";
}

struct Candidate {
    std::string file;
    double scale;
};

// The files that may hold the picture, best first.
std::vector<Candidate> candidates(const std::string& name)
{
    std::string stem = name;
    std::string extension = ".png";
    if (size_t dot = name.rfind('.'); dot != std::string::npos && name.find('/', dot) == std::string::npos) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    for (int scale : {2, 3}) {
        std::string suffix = "@" + std::to_string(scale) + "x";
        if (stem.size() >= suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return {{stem + extension, static_cast<double>(scale)}};
        }
    }
    const int screenScale = static_cast<int>(std::lround(MainScreen::scale()));
    std::vector<Candidate> list;
    if (screenScale > 1) {
        list.push_back({stem + "@" + std::to_string(screenScale) + "x" + extension, double(screenScale)});
    }
    list.push_back({stem + extension, 1});
    for (int scale : {3, 2}) {
        if (scale != screenScale) {
            list.push_back({stem + "@" + std::to_string(scale) + "x" + extension, double(scale)});
        }
    }
    return list;
}

}  // namespace

QImage UIImageBrom::imageWithName(const std::string& name)
{
    if (name.empty()) {
        return QImage();
    }
    Bundle& shared = bundle();
    std::lock_guard<std::mutex> guard(shared.mutex);
    if (auto it = shared.cache.find(name); it != shared.cache.end()) {
        return it->second;
    }
    const std::string folder = shared.path.empty() ? defaultPath() : shared.path;
    for (const Candidate& candidate : candidates(name)) {
        QImage image(QString::fromStdString(folder + "/" + candidate.file));
        if (!image.isNull()) {
            image.setDevicePixelRatio(candidate.scale);
            shared.cache.emplace(name, image);
            return image;
        }
    }
    BLOG(Warn, "no picture named " << name << " in " << folder);
    return QImage();
}

void UIImageBrom::setBundlePath(const std::string& path)
{
    Bundle& shared = bundle();
    std::lock_guard<std::mutex> guard(shared.mutex);
    shared.path = path;
    shared.cache.clear();
}

std::string UIImageBrom::bundlePath()
{
    Bundle& shared = bundle();
    std::lock_guard<std::mutex> guard(shared.mutex);
    return shared.path.empty() ? defaultPath() : shared.path;
}
