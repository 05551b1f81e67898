#pragma once
#include "store/DeploymentAddresses.h"
#include "base/Clock.h"
#include "base/NotificationCenter.h"
#include "base/Value.h"

#include <QImage>
#include <QSizeF>

#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ServiceSession;
class ZarvoUserCacheManager;

// The keeper of emoticon packs on the device: where packs live, the record of
// each pack, the packs the keyboard shows and their order, the built-in pack,
// pack archives and their index, the queries over the store, the exchanges
// with the emoticon service and the text conversions around emoticons.
//
// Everything lives in the folder "emotionResource" of the caches folder:
//   kEmotionDispPkIdListFileName.info  the displayed pack ids (XML plist)
//   kEmotionAllPkIdListFileName        all installed ids (read when present)
//   <pack id>.info                     the pack's record (XML plist)
//   <pack id>/                         the archive, its contents, single images
//   noPkId/                            single images of mark-up naming no pack
//
// Pack ids, shortcuts and image names that come from the service or from
// messages must be plain file names (PlainFileName); others are refused.
// One lock serialises parses and every change of the lists and records;
// network transfers run outside it.
class EmotionManager {
public:
    // Fixed pack ids.
    static constexpr const char* kBuiltInPackId = "EmojiOne";
    static constexpr const char* kCollectionPackId = "kEmotionCollectionPKId";
    static constexpr const char* kNoPackFolder = "noPkId";
    // Files and folders of the store.
    static constexpr const char* kResourceFolder = "emotionResource";
    static constexpr const char* kDisplayListName = "kEmotionDispPkIdListFileName";
    static constexpr const char* kAllListName = "kEmotionAllPkIdListFileName";
    // Keys of a pack record.
    static constexpr const char* kImagePathForShortcutKey = "KEmotionImagePathForShortcutKey";
    static constexpr const char* kShortcutForImagePathKey = "KEmotionShortcutForImagePathKey";
    static constexpr const char* kShortcutForNameKey = "KEmotionShortcutForNameKey";
    static constexpr const char* kTipNameForShortCutKey = "KEmotionTipNameForShortCutKey";
    static constexpr const char* kImagePathListKey = "KEmotionImagePathListKey";
    static constexpr const char* kPackageNameKey = "KEmotionPackageNameKey";
    static constexpr const char* kSupportGraphicMixedKey = "KEmotionPackageSupportGraphicMixedKey";
    static constexpr const char* kPackageVersionKey = "KEmotionPackageVersionKey";
    // Settings (application scope) and the user default of the catalogue check.
    static constexpr const char* kMigrationKey = "emotionUpdateKey220";
    static constexpr const char* kNewAppVersionKey = "newAppVersion";
    static constexpr const char* kEmotionCheckKey = "emotion_check";
    static constexpr const char* kServiceBaseUrlKey = DeploymentAddresses::kEmoticonService;
    static constexpr const char* kUploadBaseUrlKey = "kEmotionUploadBaseUrl";
    // Where versions before the migration unpacked archives (caches folder).
    static constexpr const char* kOldUnpackFolder = "EmotionUnpack";
    // Notifications, posted on the main queue.
    static constexpr const char* kEmotionListUpdateNotification = "kEmotionListUpdateNotification";
    static constexpr const char* kNotificationEmotionImageDidLoad = "kNotificationEmotionImageDidLoad";
    // The placeholder of an emoticon that has no image or no name here.
    static constexpr const char* kEmoticonPlaceholder = "[表情]";

    struct Config {
        std::string cachesDirectory;     // default: the application's caches folder
        std::string resourcePath;        // the bundle's resources (default: bundleResourcePath())
        ZarvoUserCacheManager* settings = nullptr;  // default: the shared settings store
        std::shared_ptr<ServiceSession> session;    // default: the shared session
        base::NotificationCenter* center = nullptr; // default: the default centre
        base::ClockPtr clock;                        // default: the shared clock
        // Runs last in the start-up job: the input bar preloads one keyboard
        // per displayed pack.
        std::function<void()> preloadKeyboards;
    };

    // The process's manager; the first call starts the start-up job on the
    // global queue.
    static EmotionManager& shareInstance();
    // What the process's manager runs last in its start-up job (the input
    // bar's keyboard preload); set before its first use.
    static void setSharedPreloadKeyboards(std::function<void()> preload);
    // Where the built-in pack's archive is looked for: "emoticons" of the
    // application's shipped files (toolkit::ResourceFolder: ZARVO_RESOURCES,
    // beside the installed program, or the build's generated resources).
    static std::string bundleResourcePath();

    EmotionManager();
    explicit EmotionManager(Config config);
    ~EmotionManager();
    EmotionManager(const EmotionManager&) = delete;
    EmotionManager& operator=(const EmotionManager&) = delete;

    // Start-up: the job runs once; startStartupJob queues it on the global
    // queue, runStartupJob runs it here. waitForStartup waits for a queued job.
    void startStartupJob();
    void runStartupJob();
    bool waitForStartup(double seconds);

    // ---- The store ----
    void getEmotionsFromFile();
    // kDisplayListName writes the displayed list; a pack id writes its record.
    void saveEmotionsToFileForFileName(const std::string& name);
    void expandNormalZipFileNamed(const std::string& name);
    void parseXMLData(std::string_view data);
    void saveEmotionDownloadData(const std::string& data, const std::string& pkId, const std::string& fileName);
    void unpackEmotionPackageForPkId(const std::string& pkId);
    void removeEmotionPkgForPkId(const std::string& pkId);
    void removeEmotionPkgFileForPkId(const std::string& pkId);
    std::vector<std::string> getEmotionPackageIdList();
    std::vector<std::string> getEmotionAllPackageIdList();
    std::string currentPackageId();
    void setCurrentPackageId(const std::string& pkId);
    unsigned currentEmotionType();
    void setCurrentEmotionType(unsigned type);
    std::string emotionResourcePath() const;
    // Whether the id may name a downloaded pack: a plain file name that is
    // none of the store's own names and does not end in ".info" (the names
    // of the store's records and lists), in any letter case.
    static bool isAcceptablePackId(const std::string& pkId);

    // ---- Queries over the records ----
    std::optional<std::string> getEmotionPackageNameForPackageId(const std::string& pkId);
    bool isEmotionPackageSupportGraphicMixedForPackageId(const std::string& pkId);
    base::Value getEmotionPackageVersionForPackageId(const std::string& pkId);
    std::optional<std::string> getEmotionPackageCoverImagePathForPackageId(const std::string& pkId);
    base::Value getEmotionsInfoDicForPackageId(const std::string& pkId);
    std::optional<std::string> getEmotionTipNameForShortCut(const std::string& shortcut, const std::string& pkId);
    std::optional<std::string> getEmotionShortCutForTipName(const std::string& tip, const std::string& pkId);
    std::vector<std::string> getEmotionImagePathListForPackageId(const std::string& pkId);
    std::optional<std::string> getEmotionShortCutForImagePath(const std::string& path, const std::string& pkId);
    // The absolute image file of a shortcut, or nothing (the mark-up renderer
    // then shows its placeholder and asks for the single image).
    std::optional<std::string> getEmotionImagePathForShortCut(const std::string& shortcut,
                                                              const std::optional<std::string>& pkId);
    std::string getImageAbsolutePathForRelativePath(const std::string& path) const;
    // A thumbnail drawn once per path text at the screen's scale; the first
    // size drawn for a path wins. A null image for no path or an unreadable file.
    QImage getEmotionThumbIconWithImageStr(const std::optional<std::string>& path, QSizeF size);

    // ---- Queries over the set tables of this run's parses ----
    base::Value getEmotionsDic();
    base::Value getEmotionListForType(unsigned type);
    base::Value getEmotionDictForType(unsigned type);
    base::Value getEmotionShortCutDicForType(unsigned type);
    base::Value getEmotionNameDicForType(unsigned type);
    std::optional<std::string> getEmotionNameForKey(const std::string& shortcut);
    std::optional<std::string> getEmotionShortCutValueForKey(const std::string& tip);
    std::optional<std::string> getEmotionDictValueForKey(const std::string& shortcut);
    std::optional<std::string> getEmotionNameForShortCutStr(const std::string& imagePath);
    base::Value getDefaultEmotionList();
    base::Value getDefaultEmotionDict();
    base::Value getDefaultEmotionShortCutDic();
    base::Value getDefaultEmotionNameDic();

    // ---- The emoticon service ----
    std::string serviceBaseUrl();
    void setServiceBaseUrl(const std::string& url);
    std::string uploadBaseUrl();
    void setUploadBaseUrl(const std::string& url);
    // Fetches the catalogue (synchronously) and replaces the held one.
    void getAndCheckEmotionsInfoFromHttp();
    // The held catalogue; fetched first when no fetch has succeeded yet.
    base::Value getHttpEmotions();
    // How long a failed catalogue fetch keeps the image lookups from asking
    // again, in seconds.
    static constexpr double kCatalogueRetryDelay = 300;
    // Waits until no download, image fetch or background catalogue fetch
    // of this manager runs; false on time-out.
    bool waitForTransfers(double seconds);
    // Downloads and installs a pack on a queue of its own. The future tells
    // whether it was installed (false also when nothing was asked).
    std::shared_future<bool> downloadEmotionForPkId(const std::string& pkId, const std::string& fileName);
    // Fetches one image on the global queue and posts
    // kNotificationEmotionImageDidLoad with `signKey` once it is saved.
    std::shared_future<bool> getEmotionImageFromHttpForPkId(const std::optional<std::string>& pkId,
                                                            const std::string& shortcut, const std::string& signKey);
    bool saveEmotionImageForPkId(const std::string& folder, const std::string& shortcut, const std::string& data);
    std::shared_future<bool> uploadEmotionZIPPackageForFileName(const std::string& path);
    // The shortcut as it goes into a single-image address.
    static std::string encodedShortcut(const std::string& shortcut);

    // ---- Text conversions ----
    // Wraps every link of a typed text into a link object.
    std::string decodeHtmlUrlForText(const std::string& text);
    // The plain-text form of a mark-up body, for the clipboard.
    std::string decodeToTextByMessage(const std::string& body);

private:
    void clearWorkingTables();
    base::Value buildRecord() const;
    std::string hiResPath(const std::string& relativePath) const;
    void fileSetTables();
    std::optional<std::string> recordString(const std::string& pkId, const char* table, const std::string& key);
    void ensureDisplayLoaded();
    void ensureRecordsLoaded();
    std::optional<std::string> setTableLookup(const char* table, const std::string& key);
    std::string packFolder(const std::string& pkId) const;
    void postOnMain(const std::string& name, const base::Value& object);
    std::string credentialsQuery();
    // The held catalogue for the image lookup, without waiting: when none is
    // held a fetch starts in the background (not again while one runs, nor
    // within kCatalogueRetryDelay of a failed one) and nothing is answered.
    base::Value catalogueForLookup();

    Config config_;
    ZarvoUserCacheManager& settings_;
    base::NotificationCenter& center_;
    std::string resourceRoot_;  // the caches folder + "/emotionResource"

    mutable std::recursive_mutex mutex_;
    // Working tables of the parse.
    base::Value defaultEmotionList_ = base::Value::array();
    base::Value defaultEmotionDic_ = base::Value::object();
    base::Value shortcutForImagePathDic_ = base::Value::object();  // never cleared
    base::Value defaultEmotionNameDic_ = base::Value::object();
    base::Value defaultEmotionShorCutDic_ = base::Value::object();
    // Set tables by set number.
    std::map<unsigned, base::Value> emotionsDic_;
    // Parse state.
    bool needStore_ = false;
    std::vector<std::string> tempArray_;
    std::optional<std::string> currentEmotionName_;
    std::string currentPrefixPath_;

    std::map<std::string, QImage> emotionThumbIconDic_;
    std::vector<std::string> emotionDispPkIdList_;
    bool displayLoaded_ = false;
    std::vector<std::string> emotionAllPkIdList_;
    std::map<std::string, base::Value> emotionsInfoDic_;
    base::Value httpEmotions_ = base::Value::array();
    bool catalogueFetched_ = false;
    bool catalogueFetching_ = false;
    std::optional<double> catalogueFailedAt_;
    unsigned currentEmotionType_ = 0;
    std::string currentPackageId_;

    std::mutex startupMutex_;
    std::shared_future<void> startup_;
    // Downloads, single images and uploads under way; the destructor waits
    // for them, since they work on this manager.
    std::mutex transferMutex_;
    std::condition_variable transfersDone_;
    int transfers_ = 0;
    void beginTransfer();
    void endTransfer();
    // Set by the destructor: queued notifications then post nothing.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
