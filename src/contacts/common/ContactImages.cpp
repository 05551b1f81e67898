#include "contacts/common/ContactImages.h"

#include "contacts/common/ContactsIm.h"

#include "general/categories/UIImageBrom.h"
#include "general/categories/UIImageRotate.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"

#include <QDateTime>
#include <QFileInfo>

#include <map>
#include <mutex>

QImage ContactImages::named(const std::string& name) { return UIImageBrom::imageWithName(name); }

namespace {

// Head images in the manager's image cache, decoded once per file version.
QImage cachedHeadImage(const std::string& path) {
    static std::mutex mutex;
    static std::map<std::string, std::pair<QDateTime, QImage>> cache;
    const QFileInfo file(QString::fromStdString(path));
    if (!file.isFile()) return {};
    const QDateTime stamp = file.lastModified();
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(path);
    if (it != cache.end() && it->second.first == stamp) return it->second.second;
    QImage image(file.filePath());
    if (cache.size() > 512) cache.clear();
    cache[path] = {stamp, image};
    return image;
}

}  // namespace

QImage ContactImages::userHead(const std::string& jid) {
    auto manager = ContactsIm::manager();
    if (!manager || jid.empty()) return named("default_header");
    // The user's row is read once.
    return userHeadWithFile(jid, PayloadJson::text(manager->getUserInfoByUserId(jid), "HeaderScr"));
}

QImage ContactImages::userHeadWithFile(const std::string& jid, const std::string& file) {
    QImage image;
    auto manager = ContactsIm::manager();
    if (manager && !jid.empty()) {
        // A head image kept as a file is read from the image cache; a user
        // with none shows the manager's default picture, and only a file the
        // cache cannot read goes back to the manager (which draws or decodes
        // its own pictures).
        std::string folder = manager->imageCachePath();
        if (!folder.empty() && folder.back() != '/') folder += '/';
        if (!KX_IMManager::isSafeFileName(file)) {
            image = QtImGraphics::imageOf(manager->defaultHeaderImage());
        } else {
            if (!folder.empty()) image = cachedHeadImage(folder + file);
            if (image.isNull()) image = QtImGraphics::imageOf(manager->getUserHeaderImageByUserId(jid));
        }
    }
    return image.isNull() ? named("default_header") : image;
}

namespace {

// The grey of a picture shown for users who are away, made once per picture
// (most rows share the default head).
QImage cachedGreyImage(const QImage& image) {
    static std::mutex mutex;
    static std::map<qint64, QImage> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(image.cacheKey());
    if (it != cache.end()) return it->second;
    if (cache.size() > 256) cache.clear();
    QImage grey = UIImageRotate::grayImage(image);
    cache[image.cacheKey()] = grey;
    return grey;
}

}  // namespace

namespace {

QImage showingPresence(const std::string& jid, const QImage& image) {
    auto manager = ContactsIm::manager();
    const bool online = manager && !jid.empty() && manager->isUserOnline(jid);
    return online ? image : cachedGreyImage(image);
}

}  // namespace

QImage ContactImages::userHeadShowingPresence(const std::string& jid) { return showingPresence(jid, userHead(jid)); }

QImage ContactImages::userHeadShowingPresence(const std::string& jid, const std::string& headFile) {
    return showingPresence(jid, userHeadWithFile(jid, headFile));
}

QImage ContactImages::groupHead(const std::string& groupId) {
    QImage image;
    if (auto manager = ContactsIm::manager(); manager && !groupId.empty())
        image = QtImGraphics::imageOf(manager->getGroupImageByGroupId(groupId));
    return image.isNull() ? named("default_group") : image;
}

QImage ContactImages::presenceMark(int32_t presence) {
    if (presence == 1) return named("Header+Search_Busy_Normal.png");
    if (presence == 0) return named("Header+Search_Away_Normal.png");
    return {};
}

int32_t ContactImages::presenceOf(const std::string& jid) {
    auto manager = ContactsIm::manager();
    return manager && !jid.empty() ? manager->getUserPrecenseStatus(jid) : 2;
}
