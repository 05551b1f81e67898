// The pack store: start-up, the list and record files, the built-in pack,
// downloaded archives and removal.
#include "input/emotion/EmotionManager.h"

#include "toolkit/platform/ResourceFolder.h"

#include "base/AppHome.h"
#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/UserDefaults.h"
#include "input/common/PathText.h"
#include "input/common/PlainFileName.h"
#include "input/emotion/PackArchive.h"
#include "input/emotion/PropertyList.h"
#include "input/services/ServiceSession.h"
#include "store/BuildSettings.h"
#include "store/ZarvoUserCacheManager.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Compares only the last tail.size() characters: "a/b.xml" against ".xml" starts at offset 3 and
// matches, and a text shorter than the tail is false without any comparison.
bool endsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads in binary mode, so bytes come back unchanged; nullopt only when the file cannot be opened,
// and an empty file gives an empty string.
std::optional<std::string> readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A missing value or a non-array gives an empty list, and non-string items are dropped, so a
// damaged list file reads as no list at all.
std::vector<std::string> stringList(const std::optional<base::Value>& value)
{
    std::vector<std::string> out;
    if (!value || !value->is_array()) return out;
    for (const auto& item : *value) {
        if (item.is_string()) out.push_back(item.get<std::string>());
    }
    return out;
}

void putCollectionFirst(std::vector<std::string>& list)
{
    // Inserts only when the front is not already the collection id: {"EmojiOne"} becomes
    // {kCollectionPackId, "EmojiOne"}, and a second call leaves it as it is.
    if (list.empty() || list.front() != EmotionManager::kCollectionPackId) {
        list.insert(list.begin(), EmotionManager::kCollectionPackId);
    }
}

}  // namespace

namespace {

std::function<void()>& sharedPreloadKeyboards()
{
    // A function-local static, so a preload set before shareInstance's first call is there when
    // the manager copies it into its Config; later sets do not reach a manager already made.
    static std::function<void()> preload;
    return preload;
}

}  // namespace

void EmotionManager::setSharedPreloadKeyboards(std::function<void()> preload)
{
    sharedPreloadKeyboards() = std::move(preload);
}

EmotionManager& EmotionManager::shareInstance()
{
    // The static's initialiser runs once even with concurrent first callers, so the process
    // manager queues its start-up job exactly once.
    static EmotionManager* manager = [] {
        Config config;
        config.preloadKeyboards = sharedPreloadKeyboards();
        auto* m = new EmotionManager(std::move(config));
        m->startStartupJob();
        return m;
    }();
    return *manager;
}

std::string EmotionManager::bundleResourcePath()
{
    // Beside an installed program, or in the build tree (made at build time).
    return toolkit::ResourceFolder::path(QStringLiteral("emoticons")).toStdString();
}

EmotionManager::EmotionManager() : EmotionManager(Config{}) {}

// config_ is declared before settings_ and center_, so it is already moved in when their
// initialisers read it; null pointers fall back to the shared store and the default centre.
EmotionManager::EmotionManager(Config config)
    : config_(std::move(config)),
      settings_(config_.settings ? *config_.settings : ZarvoUserCacheManager::shareInstance()),
      center_(config_.center ? *config_.center : base::NotificationCenter::defaultCenter())
{
    // Each default fills only a field the caller left empty.
    if (config_.cachesDirectory.empty()) config_.cachesDirectory = base::AppHome::caches();
    if (config_.resourcePath.empty()) config_.resourcePath = bundleResourcePath();
    if (!config_.clock) config_.clock = base::Clock::shared();
    // resourceRoot_ is fixed here and every store path is built from it.
    resourceRoot_ = PathText::appendingPathComponent(config_.cachesDirectory, kResourceFolder);
    // Writes the build's bundle version under kNewAppVersionKey on every construction.
    settings_.setAppObject(BuildSettings::kBundleVersion, kNewAppVersionKey);
}

EmotionManager::~EmotionManager()
{
    // Cleared first so main-queue notifications already queued by postOnMain post nothing once
    // destruction has begun.
    alive_->store(false);
    // Each wait is bounded by 60 seconds: first the start-up job, then the transfer count reaching
    // zero.
    waitForStartup(60);
    std::unique_lock<std::mutex> lock(transferMutex_);
    transfersDone_.wait_for(lock, std::chrono::seconds(60), [this] { return transfers_ == 0; });
}

void EmotionManager::beginTransfer()
{
    std::lock_guard<std::mutex> lock(transferMutex_);
    // Each beginTransfer must be matched by one endTransfer, or the destructor and
    // waitForTransfers wait out their time.
    ++transfers_;
}

void EmotionManager::endTransfer()
{
    std::lock_guard<std::mutex> lock(transferMutex_);
    // Wakes every waiter only when the count returns to zero.
    if (--transfers_ == 0) transfersDone_.notify_all();
}

bool EmotionManager::waitForTransfers(double seconds)
{
    std::unique_lock<std::mutex> lock(transferMutex_);
    // True as soon as no transfer runs (at once when none does); false when the time runs out
    // first.
    return transfersDone_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return transfers_ == 0; });
}

std::string EmotionManager::emotionResourcePath() const
{
    return resourceRoot_;
}

std::string EmotionManager::packFolder(const std::string& pkId) const
{
    // Plain concatenation: callers check the id with isAcceptablePackId or PlainFileName before it
    // reaches the file system.
    return resourceRoot_ + "/" + pkId;
}

bool EmotionManager::isAcceptablePackId(const std::string& pkId)
{
    static const char* const reserved[] = {kCollectionPackId, kNoPackFolder, kDisplayListName, kAllListName};
    if (!PlainFileName::isValid(pkId)) return false;
    // Records and lists are "<name>.info" beside the pack folders: a pack of
    // such a name would replace one of them with its folder.
    static const std::string kRecordSuffix = ".info";
    // The lambda lowers each character of the id and compares it with the lower-case suffix, so
    // "Cats.INFO" is refused while "info" alone, shorter than ".info", passes this test.
    if (pkId.size() >= kRecordSuffix.size() &&
        std::equal(kRecordSuffix.rbegin(), kRecordSuffix.rend(), pkId.rbegin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); })) {
        return false;
    }
    // Exact, case-sensitive match against the store's own names.
    return std::none_of(std::begin(reserved), std::end(reserved), [&](const char* r) { return pkId == r; });
}

void EmotionManager::postOnMain(const std::string& name, const base::Value& object)
{
    // The task holds copies of the shared flag and the centre pointer rather than this, so it
    // never reads the manager itself.
    auto alive = alive_;
    base::NotificationCenter* center = &center_;
    base::MainQueue::shared()->async([alive, center, name, object] {
        if (alive->load()) center->post(name, object);
    });
}

// ---------------------------------------------------------------- start-up

void EmotionManager::startStartupJob()
{
    std::lock_guard<std::mutex> lock(startupMutex_);
    // The lock plus this check make a second call a no-op once a job has been queued.
    if (startup_.valid()) return;
    auto done = std::make_shared<std::promise<void>>();
    startup_ = done->get_future().share();
    // Captures this; the destructor's waitForStartup is what keeps the manager alive until the job
    // finishes.
    base::GlobalQueue::shared()->async([this, done] {
        runStartupJob();
        done->set_value();
    });
}

bool EmotionManager::waitForStartup(double seconds)
{
    std::shared_future<void> job;
    {
        std::lock_guard<std::mutex> lock(startupMutex_);
        job = startup_;
    }
    // No job was ever queued, so there is nothing to wait for.
    if (!job.valid()) return true;
    return job.wait_for(std::chrono::duration<double>(seconds)) == std::future_status::ready;
}

void EmotionManager::runStartupJob()
{
    // The key has three states: absent becomes true, true runs the clean-up below and is set false
    // at the end, false skips it; a non-boolean counts as false.
    if (settings_.appObjectForKey(kMigrationKey).is_null()) {
        settings_.setAppObject(true, kMigrationKey);
    }
    const base::Value migrate = settings_.appObjectForKey(kMigrationKey);
    const bool migrated = migrate.is_boolean() && migrate.get<bool>();
    if (migrated) {
        for (const char* key : {"EmojiOne", "emotions", "kelpaEmotions", "yahooEmotions"}) {
            settings_.removeAppObjectForKey(key);
        }
        std::error_code ec;
        // Errors are collected in ec, so a missing folder does not stop start-up.
        fs::remove_all(PathText::appendingPathComponent(config_.cachesDirectory, kOldUnpackFolder), ec);
    }
    // The first read may build the built-in pack when no display list exists yet.
    getEmotionsFromFile();
    // Parses from here on file their set tables under number 3.
    setCurrentEmotionType(3);
    if (settings_.appUserDefaults().boolForKey(kEmotionCheckKey)) {
        // Runs synchronously on this queue, so the job waits for the catalogue only when the user
        // default is set.
        getAndCheckEmotionsInfoFromHttp();
    }
    if (migrated) settings_.setAppObject(false, kMigrationKey);
    // Writes the display list (it may have just been built in memory) and reads it back so the
    // records of every displayed pack are loaded.
    saveEmotionsToFileForFileName(kDisplayListName);
    getEmotionsFromFile();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Index 0 is skipped; when the list was built at start it holds kCollectionPackId there.
        if (emotionDispPkIdList_.size() > 1) currentPackageId_ = emotionDispPkIdList_[1];
    }
    // Last, so the preload sees the lists and records loaded above.
    if (config_.preloadKeyboards) config_.preloadKeyboards();
}

// ---------------------------------------------------------------- files

void EmotionManager::getEmotionsFromFile()
{
    // Recursive, because the built-in path below calls methods that take the same lock.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::error_code ec;
    fs::create_directory(resourceRoot_, ec);

    emotionDispPkIdList_ =
        stringList(PropertyList::readFile(resourceRoot_ + "/" + kDisplayListName + ".info"));
    // Marked loaded even when the file is missing, so ensureDisplayLoaded does not read again.
    displayLoaded_ = true;
    // An empty list (no file, unreadable or empty) installs the built-in pack and gives
    // {kCollectionPackId, kBuiltInPackId}; this list itself is written only by a later save.
    if (emotionDispPkIdList_.empty()) {
        expandNormalZipFileNamed(kBuiltInPackId);
        emotionsInfoDic_[kBuiltInPackId] = buildRecord();
        saveEmotionsToFileForFileName(kBuiltInPackId);
        emotionDispPkIdList_.push_back(kBuiltInPackId);
        emotionAllPkIdList_.push_back(kBuiltInPackId);
        putCollectionFirst(emotionDispPkIdList_);
    }
    // The all-list name carries no ".info" suffix, unlike the display list; when absent the
    // in-memory list is kept.
    const std::string allPath = resourceRoot_ + "/" + kAllListName;
    if (fs::exists(allPath, ec)) {
        emotionAllPkIdList_ = stringList(PropertyList::readFile(allPath));
        putCollectionFirst(emotionAllPkIdList_);
    }
    // Only displayed packs get their records read; invalid names, missing files and non-object
    // records are skipped, leaving any entry already held.
    for (const auto& pkId : emotionDispPkIdList_) {
        if (!PlainFileName::isValid(pkId)) continue;
        const std::string recordPath = resourceRoot_ + "/" + pkId + ".info";
        if (!fs::exists(recordPath, ec)) continue;
        auto record = PropertyList::readFile(recordPath);
        if (record && record->is_object()) emotionsInfoDic_[pkId] = *record;
    }
}

void EmotionManager::saveEmotionsToFileForFileName(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::error_code ec;
    fs::create_directory(resourceRoot_, ec);
    // The display list is written whatever its contents, even empty.
    if (name == kDisplayListName) {
        base::Value list = base::Value::array();
        for (const auto& pkId : emotionDispPkIdList_) list.push_back(pkId);
        PropertyList::writeFile(resourceRoot_ + "/" + name + ".info", list);
        return;
    }
    auto it = emotionsInfoDic_.find(name);
    // An unknown or invalid name writes nothing.
    if (it == emotionsInfoDic_.end() || !PlainFileName::isValid(name)) return;
    PropertyList::writeFile(resourceRoot_ + "/" + name + ".info", it->second);
}

void EmotionManager::expandNormalZipFileNamed(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    clearWorkingTables();
    const std::string destination = packFolder(name);
    std::error_code ec;

    // A setting left by an earlier unpack, e.g. {"xmlFilePath": "/a.xml"}, gives destination +
    // "/a.xml" and avoids unpacking the archive again.
    const base::Value stored = settings_.appObjectForKey(name);
    if (stored.is_object() && stored.value("xmlFilePath", base::Value()).is_string()) {
        const std::string xmlPath = destination + stored["xmlFilePath"].get<std::string>();
        if (fs::is_regular_file(xmlPath, ec)) {
            if (auto xml = readWhole(xmlPath)) {
                const base::Value prefix = stored.value("imagePreFix", base::Value(""));
                currentPrefixPath_ =
                    PathText::appendingPathComponent(name, prefix.is_string() ? prefix.get<std::string>() : "");
                parseXMLData(*xml);
                return;
            }
        }
    }

    std::string archive = config_.resourcePath + "/" + name + ".zip";
    // The second place is used without checking it; an unpack failure there is handled below.
    if (!fs::is_regular_file(archive, ec)) {
        archive = config_.resourcePath + "/VacationBundle.bundle/" + name + ".zip";
    }
    fs::create_directory(destination, ec);
    const auto entries = PackArchive::unpack(archive, destination);
    // Returns with the working tables cleared and the setting untouched, so the next call tries
    // the archive again.
    if (!entries || entries->empty()) {
        BLOG(Warn, "the built-in pack " << name << " could not be unpacked");
        return;
    }
    // The first archive entry is taken as the image folder.
    const std::string& first = entries->front();
    currentPrefixPath_ = PathText::appendingPathComponent(name, first);
    std::string xmlEntry;
    // The first ".xml" entry is the index; others are ignored.
    for (const auto& entry : *entries) {
        if (endsWith(entry, ".xml")) {
            xmlEntry = entry;
            break;
        }
    }
    if (!xmlEntry.empty()) {
        if (auto xml = readWhole(destination + "/" + xmlEntry)) parseXMLData(*xml);
    }
    // Stored with leading slashes so the concatenation at the top lands inside destination.
    settings_.setAppObject(base::Value{{"xmlFilePath", "/" + xmlEntry}, {"imagePreFix", "/" + first}}, name);
}

void EmotionManager::saveEmotionDownloadData(const std::string& data, const std::string& pkId,
                                             const std::string& fileName)
{
    if (!isAcceptablePackId(pkId) || !PlainFileName::isValid(fileName)) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::error_code ec;
    fs::create_directory(resourceRoot_, ec);
    const std::string folder = packFolder(pkId);
    // The old folder, with any earlier archive and single images, is removed before the new file
    // is written.
    fs::remove_all(folder, ec);
    fs::create_directory(folder, ec);
    std::ofstream out(folder + "/" + fileName, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
}

void EmotionManager::unpackEmotionPackageForPkId(const std::string& pkId)
{
    if (!isAcceptablePackId(pkId)) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::string folder = packFolder(pkId);
    std::error_code ec;
    // Needs the folder saveEmotionDownloadData made; otherwise nothing changes.
    if (!fs::is_directory(folder, ec)) return;
    clearWorkingTables();
    const auto entries = PackArchive::unpack(folder + "/" + pkId + ".zip", folder);
    if (!entries) return;
    // Image paths are relative to the resource root: for "Cats" the prefix is "Cats/Cats".
    currentPrefixPath_ = pkId + "/" + pkId;
    auto xml = std::find_if(entries->begin(), entries->end(), [](const std::string& e) { return endsWith(e, ".xml"); });
    // With no index or an unreadable one the tables stay cleared and no record is made.
    if (xml == entries->end()) return;
    auto data = readWhole(folder + "/" + *xml);
    if (!data) return;
    parseXMLData(*data);
    // The record is kept in memory and written as "<pkId>.info".
    emotionsInfoDic_[pkId] = buildRecord();
    saveEmotionsToFileForFileName(pkId);
}

void EmotionManager::removeEmotionPkgForPkId(const std::string& pkId)
{
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        auto drop = [&](std::vector<std::string>& list) {
            auto it = std::find(list.begin(), list.end(), pkId);
            if (it == list.end()) return false;
            list.erase(it);
            return true;
        };
        // The all-list is changed only in memory; the display list is written only when it held
        // the id.
        drop(emotionAllPkIdList_);
        if (drop(emotionDispPkIdList_)) saveEmotionsToFileForFileName(kDisplayListName);
        emotionsInfoDic_.erase(pkId);
        removeEmotionPkgFileForPkId(pkId);
    }
    // Posted after the lock is released, with the pack id as the object.
    postOnMain(kEmotionListUpdateNotification, pkId);
}

void EmotionManager::removeEmotionPkgFileForPkId(const std::string& pkId)
{
    // The built-in pack's name passes too: its folder is removed like any other.
    if (!PlainFileName::isValid(pkId) || (!isAcceptablePackId(pkId) && pkId != kBuiltInPackId)) return;
    std::error_code ec;
    fs::remove(resourceRoot_ + "/" + pkId + ".info", ec);
    fs::remove_all(packFolder(pkId), ec);
}

std::vector<std::string> EmotionManager::getEmotionPackageIdList()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Reads the files on first use when start-up has not yet done so.
    ensureDisplayLoaded();
    return emotionDispPkIdList_;
}

std::vector<std::string> EmotionManager::getEmotionAllPackageIdList()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // No lazy read: empty until getEmotionsFromFile has run.
    return emotionAllPkIdList_;
}

std::string EmotionManager::currentPackageId()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return currentPackageId_;
}

void EmotionManager::setCurrentPackageId(const std::string& pkId)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    currentPackageId_ = pkId;
}

unsigned EmotionManager::currentEmotionType()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return currentEmotionType_;
}

void EmotionManager::setCurrentEmotionType(unsigned type)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    currentEmotionType_ = type;
}

void EmotionManager::ensureDisplayLoaded()
{
    // Callers hold mutex_, so the check and the read cannot interleave with another thread.
    if (!displayLoaded_) getEmotionsFromFile();
}

void EmotionManager::ensureRecordsLoaded()
{
    // An empty record map triggers a full reread of lists and records.
    if (emotionsInfoDic_.empty()) getEmotionsFromFile();
}
