#pragma once
#include "base/NotificationCenter.h"
#include "base/Value.h"
#include "im/manager/ImSettingsKeys.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class CloudSettings;
class ServiceSession;
class ZarvoUserCacheManager;
namespace base {
class SerialQueue;
}

// The user's favourite stickers: an ordered list of entries, their image
// files in "collectionResource" of the documents folder, their upload to the
// file server and their roaming between the user's devices through the cloud
// settings (key "kCollectionCacheKey").
//
// An entry is a dictionary {"httpUrl" (once uploaded), "imageName", "isGif",
// and whatever else it carried}, or, from earlier versions, a plain file
// name. Only uploaded entries roam. The list is kept in the application
// scope of the settings store under kCollectionCacheKey.
//
// One lock guards the list and its stored copy; transfers and pushes run
// outside it, and pushes reach the cloud in the order of the changes.
class CollectionFaceManager {
public:
    // The same key in the settings store (kept through cache clearing) and
    // in the cloud settings.
    static constexpr const char* kCollectionCacheKey = ImSettingsKeys::kCollectionCacheKey;
    static constexpr const char* kCollectionEmotionUpdateHandleNotification =
        "kCollectionEmotionUpdateHandleNotification";
    static constexpr const char* kServiceConfigVersionKey = "kServiceConfigVersion";
    static constexpr const char* kResourceFolder = "collectionResource";
    static constexpr const char* kUploadPath = "file/v2/upload/img";

    struct Config {
        std::string documentsDirectory;             // default: the application's documents folder
        ZarvoUserCacheManager* settings = nullptr;  // default: the shared settings store
        std::shared_ptr<ServiceSession> session;    // default: the shared session
        std::shared_ptr<CloudSettings> cloud;       // where the list roams; none: nothing roams
        base::NotificationCenter* center = nullptr; // default: the default centre
    };

    // The question asked before local stickers are uploaded: title, message
    // and the two buttons' texts (cancel at index 0, upload at index 1).
    struct UploadQuestion {
        std::string title;
        std::string message;
        std::string cancelButton;
        std::string otherButton;
    };
    // Shows the question; the screen calls `answer` with the button index.
    using UploadAsker = std::function<void(const UploadQuestion&, std::function<void(int)> answer)>;

    // The process's manager: the defaults, its list roaming through the IM
    // manager's cloud settings (IMManagerCloudSettings).
    static CollectionFaceManager& shareInstance();

    CollectionFaceManager();
    explicit CollectionFaceManager(Config config);
    ~CollectionFaceManager();
    CollectionFaceManager(const CollectionFaceManager&) = delete;
    CollectionFaceManager& operator=(const CollectionFaceManager&) = delete;

    // The list; the first call loads it, rewrites old entries and fetches
    // missing files.
    base::Value getCollectionFaceList();
    // Adds a sticker: a new file and an entry merged into the list. Nothing
    // for no bytes.
    void saveCollectionFaceWithImageData(const std::optional<std::string>& data, bool isGif,
                                         const base::Value& info);
    std::optional<std::string> getResourceWithFilePathName(const std::string& path);
    // The file of a sticker name; nothing for an empty name or one that is
    // not a plain file name.
    std::optional<std::string> getSourcePath(const std::string& name);
    void delCollectionFaceArr(const base::Value& entries);
    // Applies a list roamed from the user's other devices (nothing: the
    // roamed value did not parse, and nothing changes).
    void updateCollectionItems(const std::optional<base::Value>& roamed);
    bool hasLocalCollectionFace();
    // Asks, while local stickers exist, whether to upload them.
    void checkForUploadLocalCollectionFace();
    void alertViewClickedButtonAtIndex(int buttonIndex);
    void setUploadAsker(UploadAsker asker);
    // Uploads every local sticker on "Upload Face Queue".
    void uploadLocalCollectionFace();

    // Asks the cloud settings for a list newer than the version this device
    // knows and applies it. The IM manager's fetch after login does the same
    // for all its keys.
    void fetchRoamedCollectionItems();

    // Waits until no upload or download of this manager is running.
    bool waitForTransfers(double seconds);

    static int64_t getFileLengthWithFilePath(const std::string& path);
    // The size sent with an upload: whole mebibytes, rounded up.
    static int64_t uploadSizeInMegabytes(int64_t bytes);

private:
    struct Push {
        uint64_t sequence = 0;
        std::string value;
    };

    void ensureLoaded();
    std::optional<Push> fixErrorData();
    void downloadRoamingCollectionFace();
    std::optional<Push> insertCollectionItems(const base::Value& items);
    bool delCollectionItemsNotInRoamingItems(const base::Value& roamed);
    std::optional<Push> updateConfig(bool evenWhenEmpty);
    void sendPush(const std::optional<Push>& push);
    void storeList();
    void delCollectionFaceImageWithFileName(const std::string& name);
    void uploadOne(const std::string& name);
    void applyUploadResult(const std::string& name, const base::Value& url);
    void postUpdateOnMain();
    void beginTransfer();
    void endTransfer();
    std::shared_ptr<ServiceSession> session() const;

    Config config_;
    ZarvoUserCacheManager& settings_;
    base::NotificationCenter& center_;
    std::string folder_;

    std::recursive_mutex mutex_;
    std::optional<base::Value> collectionFaceList_;
    std::set<std::string> downloading_;
    UploadAsker asker_;
    std::shared_ptr<base::SerialQueue> uploadQueue_;
    uint64_t pushSequence_ = 0;

    std::mutex pushMutex_;
    uint64_t lastPushed_ = 0;

    std::mutex transferMutex_;
    std::condition_variable transfersDone_;
    int transfers_ = 0;

    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};
