// The exchanges with the emoticon service: the catalogue of packs, pack
// downloads, single images named by messages, and the pack upload.
#include "input/emotion/EmotionManager.h"

#include "base/AtomicFile.h"
#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/SerialQueue.h"
#include "input/common/PlainFileName.h"
#include "im/service/ImHttp.h"
#include "input/services/ServiceSession.h"
#include "store/ZarvoUserCacheManager.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Passed as the timeout of every request in this file.
constexpr double kTimeout = 60;

// Trailing slashes are stripped so that the paths appended with a leading "/" do not double it; a
// missing or non-string setting gives an empty string.
std::string textSetting(ZarvoUserCacheManager& settings, const char* key)
{
    const base::Value value = settings.appObjectForKey(key);
    std::string text = value.is_string() ? value.get<std::string>() : std::string();
    while (!text.empty() && text.back() == '/') text.pop_back();
    return text;
}

// Gives an already-fulfilled future, so refusals can return at once through the same type that the
// background tasks use.
std::shared_future<bool> settled(bool value)
{
    std::promise<bool> promise;
    promise.set_value(value);
    return promise.get_future().share();
}

}  // namespace

std::string EmotionManager::serviceBaseUrl()
{
    return textSetting(settings_, kServiceBaseUrlKey);
}

void EmotionManager::setServiceBaseUrl(const std::string& url)
{
    // The URL is stored as given; trailing slashes are trimmed only when it is read.
    settings_.setAppObject(url, kServiceBaseUrlKey);
}

std::string EmotionManager::uploadBaseUrl()
{
    return textSetting(settings_, kUploadBaseUrlKey);
}

void EmotionManager::setUploadBaseUrl(const std::string& url)
{
    settings_.setAppObject(url, kUploadBaseUrlKey);
}

std::string EmotionManager::credentialsQuery()
{
    // A session set in config_ takes precedence over the shared one; a missing user name or key is
    // sent as an empty value.
    auto session = config_.session ? config_.session : ServiceSession::shared();
    return ImHttp::query({{"u", session->getLastUserName().value_or("")},
                          {"k", session->myRemotelogginKey().value_or("")}});
}

// Drops one leading "/", then percent-encodes each code point (a surrogate pair counts as one) by
// its UTF-8 bytes in upper-case hex. For example, "a" gives "%61" and "é" gives "%C3%A9", while a
// combining mark is copied as raw UTF-8.
std::string EmotionManager::encodedShortcut(const std::string& shortcut)
{
    static const char hex[] = "0123456789ABCDEF";
    const std::string bare = !shortcut.empty() && shortcut.front() == '/' ? shortcut.substr(1) : shortcut;
    const QString text = QString::fromStdString(bare);
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        char32_t code = text[i].unicode();
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            units = 2;
        }
        const std::string utf8 = QString(text.constData() + i, units).toStdString();
        if (QChar::isMark(code)) {
            out += utf8;  // combining marks stay as they are
        } else {
            for (unsigned char c : utf8) {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        i += units;
    }
    return out;
}

void EmotionManager::getAndCheckEmotionsInfoFromHttp()
{
    // This is a blocking request on the calling thread.
    const std::string url = serviceBaseUrl() + "/get_emotions.php?p=pirun";
    const base::HttpResponse response = base::HttpClient::shared().get(url, kTimeout);
    // A failure records its time, so that catalogueForLookup waits kCatalogueRetryDelay before it
    // tries again; catalogueFetched_ stays false.
    if (!response.error.empty() || response.status != 200) {
        BLOG(Info, "emoticon catalogue not fetched, status " << response.status);
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        catalogueFailedAt_ = config_.clock->now();
        return;
    }
    const base::Value parsed = base::Value::parse(response.body, nullptr, false);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A reply that is no JSON array leaves the catalogue empty.
    httpEmotions_ = base::Value::array();
    if (parsed.is_array()) {
        for (const auto& entry : parsed) {
            // Entries that are not objects are dropped.
            if (entry.is_object()) httpEmotions_.push_back(entry);
        }
    }
    // Once this is set, even after an empty reply, catalogueForLookup and getHttpEmotions return
    // the stored list without asking again.
    catalogueFetched_ = true;
}

// Never blocks: it returns an empty array while a fetch is in flight, within the retry delay after
// a failure, and when it starts a fetch. The flag is set under the lock, so only one fetch is
// started at a time.
base::Value EmotionManager::catalogueForLookup()
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (catalogueFetched_) return httpEmotions_;
        if (catalogueFetching_) return base::Value::array();
        if (catalogueFailedAt_ && config_.clock->now() - *catalogueFailedAt_ < kCatalogueRetryDelay) {
            return base::Value::array();
        }
        catalogueFetching_ = true;
    }
    // The transfer count stays raised until the background fetch has finished and has cleared
    // catalogueFetching_.
    beginTransfer();
    base::GlobalQueue::shared()->async([this] {
        getAndCheckEmotionsInfoFromHttp();
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            catalogueFetching_ = false;
        }
        endTransfer();
    });
    return base::Value::array();
}

// Fetches synchronously when no catalogue is stored; it does not consult catalogueFetching_ or the
// retry delay.
base::Value EmotionManager::getHttpEmotions()
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (catalogueFetched_) return httpEmotions_;
    }
    getAndCheckEmotionsInfoFromHttp();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return httpEmotions_;
}

// Refuses, with an already-settled false, an empty pack id, a pack already displayed, or an id
// that isAcceptablePackId rejects. An empty `fileName` sends the pack id as the name.
std::shared_future<bool> EmotionManager::downloadEmotionForPkId(const std::string& pkId, const std::string& fileName)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        ensureDisplayLoaded();
        if (pkId.empty() ||
            std::find(emotionDispPkIdList_.begin(), emotionDispPkIdList_.end(), pkId) != emotionDispPkIdList_.end()) {
            return settled(false);
        }
    }
    if (!isAcceptablePackId(pkId)) {
        BLOG(Warn, "pack id refused: " << pkId);
        return settled(false);
    }
    const std::string name = fileName.empty() ? pkId : fileName;
    const std::string url = serviceBaseUrl() + "/file/v2/emo/d/z/" + base::HttpClient::percentEncode(pkId) + "?" +
                            ImHttp::query({{"name", name}}) + "&" + credentialsQuery();
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future().share();
    // A queue of its own per download; the task keeps it alive while it runs.
    auto queue = base::SerialQueue::create("emotionDownload.queue");
    beginTransfer();
    queue->async([this, queue, done, url, pkId] {
        const base::HttpResponse response = base::HttpClient::shared().get(url, kTimeout);
        // Only a whole reply is a pack: an error page is not installed.
        if (!response.ok() || response.body.empty()) {
            BLOG(Info, "pack " << pkId << " not downloaded, status " << response.status);
            done->set_value(false);
            endTransfer();
            return;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(mutex_);
            // Under one lock, the archive is saved and unpacked, the id is added to both lists
            // without duplicates, and the display list is persisted, so readers never see a
            // half-installed pack.
            saveEmotionDownloadData(response.body, pkId, pkId + ".zip");
            unpackEmotionPackageForPkId(pkId);
            for (auto* list : {&emotionDispPkIdList_, &emotionAllPkIdList_}) {
                if (std::find(list->begin(), list->end(), pkId) == list->end()) list->push_back(pkId);
            }
            saveEmotionsToFileForFileName(kDisplayListName);
        }
        // The notification is posted after the lock is released, and before the future is
        // fulfilled.
        postOnMain(kEmotionListUpdateNotification, pkId);
        done->set_value(true);
        endTransfer();
    });
    return result;
}

// Accepts only a shortcut that, without its leading "/", forms a plain "<name>.png"; the pack id
// is checked only when one is given. With a pack the request goes to /e/<pack>/<shortcut>/org, and
// without one to /oe/<shortcut>/org.
std::shared_future<bool> EmotionManager::getEmotionImageFromHttpForPkId(const std::optional<std::string>& pkId,
                                                                        const std::string& shortcut,
                                                                        const std::string& signKey)
{
    if (shortcut.empty()) return settled(false);
    const std::string bare = shortcut.front() == '/' ? shortcut.substr(1) : shortcut;
    const bool withPack = pkId && !pkId->empty();
    if (!PlainFileName::isValid(bare + ".png") || (withPack && !isAcceptablePackId(*pkId))) {
        BLOG(Warn, "emoticon image refused: " << shortcut);
        return settled(false);
    }
    const std::string root = serviceBaseUrl();
    const std::string url = withPack ? root + "/file/v2/emo/d/e/" + base::HttpClient::percentEncode(*pkId) + "/" +
                                           encodedShortcut(bare) + "/org?" + credentialsQuery()
                                     : root + "/file/v2/emo/d/oe/" + encodedShortcut(bare) + "/org?" +
                                           credentialsQuery();
    // Images without a pack go to kNoPackFolder, the folder that getEmotionImagePathForShortCut
    // checks last.
    const std::string folder = withPack ? *pkId : kNoPackFolder;
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future().share();
    beginTransfer();
    base::GlobalQueue::shared()->async([this, done, url, folder, bare, signKey] {
        const base::HttpResponse response = base::HttpClient::shared().get(url, kTimeout);
        // An error page saved as the image would stand in for it for good.
        const bool saved =
            response.ok() && !response.body.empty() && saveEmotionImageForPkId(folder, bare, response.body);
        // The sign key is announced only when the image was saved.
        if (saved) postOnMain(kNotificationEmotionImageDidLoad, signKey);
        done->set_value(saved);
        endTransfer();
    });
    return result;
}

bool EmotionManager::saveEmotionImageForPkId(const std::string& folder, const std::string& shortcut,
                                             const std::string& data)
{
    // Both names are checked again here, since this method takes the folder and shortcut directly.
    if (!PlainFileName::isValid(folder) || !PlainFileName::isValid(shortcut + ".png")) return false;
    std::error_code ec;
    // Errors from create_directory are ignored; if a folder is still missing, the write below
    // fails and false is returned.
    fs::create_directory(resourceRoot_, ec);
    fs::create_directory(packFolder(folder), ec);
    return base::AtomicFile::write(packFolder(folder) + "/" + shortcut + ".png", data, 0644);
}

std::shared_future<bool> EmotionManager::uploadEmotionZIPPackageForFileName(const std::string& path)
{
    if (path.empty()) return settled(false);
    auto session = config_.session ? config_.session : ServiceSession::shared();
    const std::string url = uploadBaseUrl() + "/file/v2/emo/u/z";
    auto done = std::make_shared<std::promise<bool>>();
    auto result = done->get_future().share();
    // The file is read and sent on the global queue; the result is known only through the future.
    base::GlobalQueue::shared()->async([done, session, url, path] {
        std::string zip;
        // An unreadable file settles false without any request being made.
        if (base::AtomicFile::read(path, zip) != base::AtomicFile::ReadResult::Ok) {
            done->set_value(false);
            return;
        }
        const auto user = session->getLastUserName();
        const auto key = session->myRemotelogginKey();
        // The body is the JSON header text followed directly by the zip bytes, with no separator;
        // the file name sent is always "emotions.zip", whatever `path` is.
        const base::Value head{{"u", user ? *user : ""}, {"k", key ? *key : ""}, {"file", "emotions.zip"}};
        const base::HttpResponse response = base::HttpClient::shared().postBytes(
            url, head.dump() + zip, "application/octet-stream", kTimeout);
        // Success means no transport error and status 200.
        done->set_value(response.error.empty() && response.status == 200);
    });
    return result;
}
