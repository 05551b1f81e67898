/*
 * Keeps the list of favourite stickers, their image files in a folder under the documents
 * directory, and a copy in cloud settings. The list loads lazily from the user cache under a
 * recursive mutex, and each change is stored back. Changes to uploaded entries produce a numbered
 * push, sent outside the lock, with older pushes dropped. Roamed lists replace or add entries by
 * URL and start downloads of missing files. After the user agrees, local stickers are uploaded one
 * at a time on a serial queue. A shared alive flag and a transfer count let background work stop,
 * and let the destructor wait.
 */
#include "input/stickers/CollectionFaceManager.h"
#include "input/stickers/UploadQuestionAlert.h"
#include "general/categories/NSStringUtility.h"

#include "base/AppHome.h"
#include "base/AtomicFile.h"
#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/SerialQueue.h"
#include "general/platform/LocalizedStrings.h"
#include "im/service/ImHttp.h"
#include "input/common/PathText.h"
#include "input/common/PlainFileName.h"
#include "input/services/CloudSettings.h"
#include "input/services/IMManagerCloudSettings.h"
#include "input/services/ServiceSession.h"
#include "store/UUIDTools.h"
#include "store/ZarvoUserCacheManager.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Returns the string at the key, or nothing for a non-object, a missing key or a non-string value.
std::optional<std::string> text(const base::Value& entry, const char* key)
{
    if (!entry.is_object()) return std::nullopt;
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool hasUrl(const base::Value& entry)
{
    // A present but null httpUrl counts as not uploaded.
    return entry.is_object() && entry.contains("httpUrl") && !entry["httpUrl"].is_null();
}

// A plain-text entry, or a dictionary without "httpUrl": not uploaded yet.
bool isLocal(const base::Value& entry)
{
    return entry.is_string() || (entry.is_object() && !hasUrl(entry));
}

// The file name an entry names: the text itself or its "imageName".
std::optional<std::string> fileNameOf(const base::Value& entry)
{
    // A plain-text entry is the file name itself.
    if (entry.is_string()) return entry.get<std::string>();
    return text(entry, "imageName");
}

bool isGifName(const std::string& name)
{
    // The suffix test is case-sensitive: "a.GIF" is not a GIF here.
    return name.size() >= 4 && name.compare(name.size() - 4, 4, ".gif") == 0;
}

}  // namespace

CollectionFaceManager& CollectionFaceManager::shareInstance()
{
    // The process's stickers roam through the IM manager's cloud settings.
    static CollectionFaceManager* manager = [] {
        Config config;
        config.cloud = std::make_shared<IMManagerCloudSettings>();
        auto* shared = new CollectionFaceManager(std::move(config));
        // Its upload question is an alert of the window.
        shared->setUploadAsker(UploadQuestionAlert::asker());
        return shared;
    }();
    return *manager;
}

CollectionFaceManager::CollectionFaceManager() : CollectionFaceManager(Config{}) {}

CollectionFaceManager::CollectionFaceManager(Config config)
    : config_(std::move(config)),
      settings_(config_.settings ? *config_.settings : ZarvoUserCacheManager::shareInstance()),
      center_(config_.center ? *config_.center : base::NotificationCenter::defaultCenter())
{
    // An empty documents directory falls back to the app's own; the folder path is fixed from then
    // on.
    if (config_.documentsDirectory.empty()) config_.documentsDirectory = base::AppHome::documents();
    folder_ = config_.documentsDirectory + "/" + kResourceFolder;
}

CollectionFaceManager::~CollectionFaceManager()
{
    // Clearing the flag first stops queued callbacks from posting or saving; the wait then gives
    // running transfers up to 60 seconds.
    alive_->store(false);
    waitForTransfers(60);
}

std::shared_ptr<ServiceSession> CollectionFaceManager::session() const
{
    // An injected session wins over the shared one.
    return config_.session ? config_.session : ServiceSession::shared();
}

void CollectionFaceManager::postUpdateOnMain()
{
    auto alive = alive_;
    base::NotificationCenter* center = &center_;
    // The notification is posted on the main queue, and skipped if the manager has been destroyed
    // by then.
    base::MainQueue::shared()->async([alive, center] {
        if (alive->load()) center->post(kCollectionEmotionUpdateHandleNotification);
    });
}

void CollectionFaceManager::beginTransfer()
{
    std::lock_guard<std::mutex> lock(transferMutex_);
    ++transfers_;
}

void CollectionFaceManager::endTransfer()
{
    std::lock_guard<std::mutex> lock(transferMutex_);
    // The last transfer to end wakes any waiters.
    if (--transfers_ == 0) transfersDone_.notify_all();
}

bool CollectionFaceManager::waitForTransfers(double seconds)
{
    std::unique_lock<std::mutex> lock(transferMutex_);
    // Returns false if transfers are still running when the time runs out.
    return transfersDone_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return transfers_ == 0; });
}

// ---------------------------------------------------------------- files

std::optional<std::string> CollectionFaceManager::getSourcePath(const std::string& name)
{
    // A name that fails PlainFileName::isValid gets no path, and callers then skip the file.
    if (!PlainFileName::isValid(name)) return std::nullopt;
    return folder_ + "/" + name;
}

std::optional<std::string> CollectionFaceManager::getResourceWithFilePathName(const std::string& path)
{
    std::string bytes;
    // An empty path or any read result other than Ok gives nothing.
    if (path.empty() || base::AtomicFile::read(path, bytes) != base::AtomicFile::ReadResult::Ok) return std::nullopt;
    return bytes;
}

int64_t CollectionFaceManager::getFileLengthWithFilePath(const std::string& path)
{
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A missing or unreadable file counts as 0 bytes.
    return ec ? 0 : int64_t(size);
}

int64_t CollectionFaceManager::uploadSizeInMegabytes(int64_t bytes)
{
    constexpr int64_t mib = 1024 * 1024;
    // Rounds up to whole MiB: 1 byte gives 1, 1048577 bytes give 2, and 0 or less gives 0.
    return bytes <= 0 ? 0 : (bytes + mib - 1) / mib;
}

void CollectionFaceManager::delCollectionFaceImageWithFileName(const std::string& name)
{
    if (const auto path = getSourcePath(name)) {
        std::error_code ec;
        // Removal errors are ignored.
        fs::remove(*path, ec);
    }
}

// ---------------------------------------------------------------- the list

void CollectionFaceManager::storeList()
{
    // Callers hold mutex_, and the list is already loaded.
    settings_.setAppObject(*collectionFaceList_, kCollectionCacheKey);
}

void CollectionFaceManager::ensureLoaded()
{
    std::optional<Push> push;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Loads once; later calls return here without downloading again.
        if (collectionFaceList_) return;
        const base::Value stored = settings_.appObjectForKey(kCollectionCacheKey);
        // A missing or non-array stored value starts an empty list.
        collectionFaceList_ = stored.is_array() ? stored : base::Value::array();
        push = fixErrorData();
    }
    // The push and the downloads run after the lock is released; downloads start here only on the
    // first load.
    sendPush(push);
    downloadRoamingCollectionFace();
}

base::Value CollectionFaceManager::getCollectionFaceList()
{
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Returns a copy, so callers get a snapshot.
    return *collectionFaceList_;
}

std::optional<CollectionFaceManager::Push> CollectionFaceManager::fixErrorData()
{
    bool changed = false;
    for (auto& entry : *collectionFaceList_) {
        // String entries that hold a path are cut to their last component: "a/b/c.png" becomes
        // "c.png".
        if (entry.is_string() && entry.get<std::string>().find('/') != std::string::npos) {
            entry = PathText::lastPathComponent(entry.get<std::string>());
            changed = true;
        }
    }
    if (!changed) return std::nullopt;
    storeList();
    // Repairs are stored, and pushed only if some entry has been uploaded.
    return updateConfig(false);
}

void CollectionFaceManager::saveCollectionFaceWithImageData(const std::optional<std::string>& data, bool isGif,
                                                           const base::Value& info)
{
    if (!data) return;
    // A fresh UUID names each file; GIFs get the .gif suffix and others get none.
    const std::string name = UUIDTools::UUID() + (isGif ? ".gif" : "");
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // The file is written before the entry is added to the list.
    base::AtomicFile::write(folder_ + "/" + name, *data, 0644);
    base::Value entry = info.is_object() ? info : base::Value::object();
    // The fields of info are kept, with imageName and isGif set over them.
    entry["imageName"] = name;
    entry["isGif"] = isGif;
    ensureLoaded();
    std::optional<Push> push;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Inserted under the lock; the push is sent after the lock is released.
        push = insertCollectionItems(base::Value::array({entry}));
    }
    sendPush(push);
}

std::optional<CollectionFaceManager::Push> CollectionFaceManager::insertCollectionItems(const base::Value& items)
{
    // Callers hold mutex_. A non-array or empty batch changes nothing and stores nothing.
    if (!items.is_array() || items.empty()) return std::nullopt;
    base::Value& list = *collectionFaceList_;
    bool appended = false;
    for (const auto& incoming : items) {
        const auto url = text(incoming, "httpUrl");
        auto same = list.end();
        // Entries without a URL are never matched and are always appended.
        if (url) {
            same = std::find_if(list.begin(), list.end(),
                                [&](const base::Value& e) { return e.is_object() && text(e, "httpUrl") == url; });
        }
        if (same == list.end()) {
            list.push_back(incoming);
            appended = true;
            continue;
        }
        const auto name = text(*same, "imageName");
        const auto path = name ? getSourcePath(*name) : std::nullopt;
        std::error_code ec;
        // A listed entry with the same URL and an existing file stays as it is. Otherwise it is
        // replaced, which is how a finished download fills in its entry.
        if (path && fs::exists(*path, ec)) continue;  // already here with its file
        *same = incoming;
    }
    storeList();
    // Only appended entries trigger a push; replacements are stored but not pushed.
    std::optional<Push> push = appended ? updateConfig(false) : std::nullopt;
    postUpdateOnMain();
    return push;
}

void CollectionFaceManager::delCollectionFaceArr(const base::Value& entries)
{
    if (!entries.is_array()) return;
    ensureLoaded();
    std::optional<Push> push;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& entry : entries) {
            // Files are removed first, named by the text entry or by its imageName.
            if (const auto name = fileNameOf(entry)) delCollectionFaceImageWithFileName(*name);
        }
        base::Value& list = *collectionFaceList_;
        bool removedUploaded = false;
        base::Value kept = base::Value::array();
        for (const auto& entry : list) {
            // Entries are matched by whole value, so an entry that changed since the caller copied
            // it stays.
            if (std::find(entries.begin(), entries.end(), entry) != entries.end()) {
                removedUploaded = removedUploaded || hasUrl(entry);
            } else {
                kept.push_back(entry);
            }
        }
        list = std::move(kept);
        storeList();
        // Removing the last uploaded sticker pushes the empty list, so that
        // the cloud does not hand it back.
        push = updateConfig(removedUploaded);
    }
    sendPush(push);
    center_.post(kCollectionEmotionUpdateHandleNotification);
}

bool CollectionFaceManager::hasLocalCollectionFace()
{
    ensureLoaded();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // True if any entry is a plain name or lacks httpUrl.
    return std::any_of(collectionFaceList_->begin(), collectionFaceList_->end(), isLocal);
}

// ---------------------------------------------------------------- pushes

std::optional<CollectionFaceManager::Push> CollectionFaceManager::updateConfig(bool evenWhenEmpty)
{
    // Only uploaded entries are pushed; local ones stay on this device.
    base::Value uploaded = base::Value::array();
    for (const auto& entry : *collectionFaceList_) {
        if (hasUrl(entry)) uploaded.push_back(entry);
    }
    // An empty result is pushed only when asked for, as after deleting uploaded stickers.
    if (uploaded.empty() && !evenWhenEmpty) return std::nullopt;
    // Callers hold mutex_ while the sequence number is taken, so the numbers follow the order of
    // the changes.
    return Push{++pushSequence_, uploaded.dump()};
}

void CollectionFaceManager::sendPush(const std::optional<Push>& push)
{
    // Nothing is sent without a push or without a cloud settings object.
    if (!push || !config_.cloud) return;
    std::lock_guard<std::mutex> lock(pushMutex_);
    // A later change has already pushed a newer list.
    if (push->sequence <= lastPushed_) return;
    lastPushed_ = push->sequence;
    config_.cloud->setConfigForKeyValues(
        base::Value::array({base::Value{{"key", kCollectionCacheKey}, {"value", push->value}}}));
}

// ---------------------------------------------------------------- roaming

void CollectionFaceManager::fetchRoamedCollectionItems()
{
    if (!config_.cloud) return;
    base::Value versions = settings_.userObjectForKey(kServiceConfigVersionKey);
    if (!versions.is_object()) versions = base::Value::object();
    // The version last stored for the key, or 0, goes with the request.
    const int64_t known = versions.value(kCollectionCacheKey, int64_t(0));
    const auto replies = config_.cloud->getConfigValuesForKeys(
        base::Value::array({base::Value{{"key", kCollectionCacheKey}, {"version", std::to_string(known)}}}));
    if (!replies || !replies->is_array() || replies->empty()) return;
    for (const auto& reply : *replies) {
        // Replies for other keys are skipped.
        if (text(reply, "key") != std::string(kCollectionCacheKey)) continue;
        if (reply.contains("version") && reply["version"].is_number()) {
            versions[kCollectionCacheKey] = reply["version"].get<int64_t>();
        }
        // The version is stored even when the reply carries no value.
        settings_.setUserObject(versions, kServiceConfigVersionKey);
        if (const auto value = text(reply, "value")) {
            const base::Value parsed = base::Value::parse(*value, nullptr, false);
            // Text that is not a JSON array is ignored.
            updateCollectionItems(parsed.is_array() ? std::optional<base::Value>(parsed) : std::nullopt);
        }
    }
}

void CollectionFaceManager::updateCollectionItems(const std::optional<base::Value>& roamed)
{
    if (!roamed || !roamed->is_array()) return;
    // A name from another device becomes a file name here only when it is a
    // plain one; otherwise the sticker is fetched again under a name of ours.
    base::Value items = base::Value::array();
    for (auto entry : *roamed) {
        // Non-object entries are dropped.
        if (!entry.is_object()) continue;
        if (const auto name = text(entry, "imageName"); name && !PlainFileName::isValid(*name)) {
            entry.erase("imageName");
        }
        items.push_back(std::move(entry));
    }
    ensureLoaded();
    std::optional<Push> push;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Uploaded entries missing from the roamed list are removed first, then the roamed ones
        // are merged in.
        if (delCollectionItemsNotInRoamingItems(items)) postUpdateOnMain();
        push = insertCollectionItems(items);
    }
    sendPush(push);
    // The files of newly roamed entries are then fetched.
    downloadRoamingCollectionFace();
}

bool CollectionFaceManager::delCollectionItemsNotInRoamingItems(const base::Value& roamed)
{
    base::Value& list = *collectionFaceList_;
    const size_t before = list.size();
    base::Value kept = base::Value::array();
    for (const auto& entry : list) {
        // Stickers of this device not uploaded yet were never roamed: they stay.
        const bool gone = hasUrl(entry) && std::none_of(roamed.begin(), roamed.end(), [&](const base::Value& r) {
                              return r.is_object() && r.contains("httpUrl") && r["httpUrl"] == entry["httpUrl"];
                          });
        if (!gone) kept.push_back(entry);
    }
    list = std::move(kept);
    // Returns true only when an entry was removed, and stores the list only then.
    if (list.size() == before) return false;
    storeList();
    return true;
}

void CollectionFaceManager::downloadRoamingCollectionFace()
{
    std::vector<std::pair<std::string, bool>> wanted;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!collectionFaceList_) return;
        for (const auto& entry : *collectionFaceList_) {
            const auto url = text(entry, "httpUrl");
            // URLs already downloading are skipped, so a second call does not fetch them twice.
            if (!url || url->empty() || downloading_.count(*url)) continue;
            const auto name = text(entry, "imageName");
            const auto path = name && !name->empty() ? getSourcePath(*name) : std::nullopt;
            std::error_code ec;
            // Entries whose file exists need no download.
            if (path && fs::exists(*path, ec)) continue;
            // A missing or non-boolean isGif counts as not a GIF.
            const base::Value gif = entry.value("isGif", base::Value(false));
            wanted.emplace_back(*url, gif.is_boolean() && gif.get<bool>());
            downloading_.insert(*url);
        }
    }
    for (const auto& [url, isGif] : wanted) {
        beginTransfer();
        auto alive = alive_;
        // Each download runs on the global queue and is counted as a transfer, so the destructor
        // can wait for it.
        base::GlobalQueue::shared()->async([this, alive, url = url, isGif = isGif] {
            std::string address = url;
            if (!QUrl(QString::fromStdString(address), QUrl::StrictMode).isValid()) {
                // A URL that fails strict parsing is percent-escaped before the request.
                address = NSStringUtility::percentEscapedURL(address).toStdString();
            }
            const base::HttpResponse response = base::HttpClient::shared().get(address);
            // Only a whole reply is the picture: an error page is not kept.
            if (alive->load() && response.ok() && !response.body.empty()) {
                // The picture is saved under a new name along with its URL. insertCollectionItems
                // then replaces the listed entry that has the same URL but no file.
                saveCollectionFaceWithImageData(response.body, isGif, base::Value{{"httpUrl", url}});
            }
            {
                std::lock_guard<std::recursive_mutex> lock(mutex_);
                // The URL leaves the set whether or not the download worked, so a later call can
                // retry it.
                downloading_.erase(url);
            }
            endTransfer();
        });
    }
}

// ---------------------------------------------------------------- uploads

void CollectionFaceManager::setUploadAsker(UploadAsker asker)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    asker_ = std::move(asker);
}

void CollectionFaceManager::checkForUploadLocalCollectionFace()
{
    if (!hasLocalCollectionFace()) return;
    UploadAsker asker;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // The asker is copied under the lock and called outside it.
        asker = asker_;
    }
    if (!asker) return;
    const UploadQuestion question{LocalizedStrings::text("common_prompt"), LocalizedStrings::text("common_roaming_tips"),
                                  LocalizedStrings::text("common_cancel"),
                                  LocalizedStrings::text("common_done_roaming")};
    auto alive = alive_;
    // The answer may come later; the alive flag drops it if the manager is gone by then.
    asker(question, [this, alive](int index) {
        if (alive->load()) alertViewClickedButtonAtIndex(index);
    });
}

void CollectionFaceManager::alertViewClickedButtonAtIndex(int buttonIndex)
{
    // Only button index 1 starts the upload; any other index does nothing.
    if (buttonIndex == 1) uploadLocalCollectionFace();
}

void CollectionFaceManager::uploadLocalCollectionFace()
{
    ensureLoaded();
    std::vector<std::string> names;
    std::shared_ptr<base::SerialQueue> queue;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (const auto& entry : *collectionFaceList_) {
            if (!isLocal(entry)) continue;
            // Names are gathered under the lock, and the uploads run later on the queue.
            if (const auto name = fileNameOf(entry); name && !name->empty()) names.push_back(*name);
        }
        // The serial queue is created on first use, so uploads run one after another.
        if (!uploadQueue_) uploadQueue_ = base::SerialQueue::create("Upload Face Queue");
        queue = uploadQueue_;
    }
    for (const auto& name : names) {
        beginTransfer();
        auto alive = alive_;
        queue->async([this, alive, name] {
            if (alive->load()) uploadOne(name);
            endTransfer();
        });
    }
}

void CollectionFaceManager::uploadOne(const std::string& name)
{
    const auto path = getSourcePath(name);
    std::error_code ec;
    // A name without a path, or a path that is not a regular file, skips the sticker.
    if (!path || !fs::is_regular_file(*path, ec)) return;
    auto current = session();
    // The query carries the file path, the account's user name and key (empty if unknown), the app
    // version, the file name and the size in MiB rounded up.
    const std::string url =
        current->innerFileHttpHost() + "/" + kUploadPath + "?" +
        ImHttp::query({{"name", *path},
                       {"p", "mac"},
                       {"u", current->getLastUserName().value_or("")},
                       {"k", current->myRemotelogginKey().value_or("")},
                       {"v", current->getAppVersion()},
                       {"key", name},
                       {"size", std::to_string(uploadSizeInMegabytes(getFileLengthWithFilePath(*path)))}});
    base::HttpPart part;
    part.name = "file";
    part.fileName = name;
    part.filePath = *path;
    // Names ending in .gif are sent as image/gif.
    part.contentType = isGifName(name) ? "image/gif" : "application/octet-stream";
    const base::HttpResponse response = base::HttpClient::shared().upload(url, {part});
    // A transport error or any status other than 200 leaves the entry local.
    if (!response.error.empty() || response.status != 200) {
        BLOG(Info, "sticker upload failed, status " << response.status);
        return;
    }
    const base::Value reply = base::Value::parse(response.body, nullptr, false);
    // The reply must be a JSON object with ret set to true and a non-null data field, which is
    // taken as the sticker's URL.
    if (!reply.is_object() || reply.value("ret", base::Value(false)) != base::Value(true) || !reply.contains("data") ||
        reply["data"].is_null()) {
        BLOG(Info, "sticker upload refused");
        return;
    }
    applyUploadResult(name, reply["data"]);
}

void CollectionFaceManager::applyUploadResult(const std::string& name, const base::Value& url)
{
    std::optional<Push> push;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        base::Value& list = *collectionFaceList_;
        // The sticker whose file went up, wherever the list has moved it.
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const base::Value& e) { return isLocal(e) && fileNameOf(e) == name; });
        if (it == list.end()) return;
        // A text entry becomes a dictionary with imageName, and with isGif taken from the suffix.
        base::Value uploaded = it->is_string() ? base::Value{{"imageName", name}, {"isGif", isGifName(name)}}
                                               : *it;
        uploaded["httpUrl"] = url;
        *it = std::move(uploaded);
        // While other local entries remain, the list is neither stored nor pushed here; the upload
        // that leaves none stores it and pushes.
        if (std::any_of(list.begin(), list.end(), isLocal)) return;
        storeList();
        push = updateConfig(false);
        postUpdateOnMain();
    }
    sendPush(push);
}
