// The roster descriptions and the organisation tree, kept in memory and in
// two cache files of the user's config folder ("rs.bin", "os.bin"),
// refreshed from their sources at most once a day.
//
// The files keep the format other clients of the account read: the payload
// DES-encrypted with a key made from the user name, then gzipped. That key
// is no secret (anyone who knows the user name can make it), so the files
// are treated as plain caches: written 0600, rebuilt from the service when
// unreadable, never the only copy of anything.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"

#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/AtomicFile.h"
#include "base/DesCipher.h"
#include "base/Logger.h"
#include "base/ZlibCodec.h"

using base::Value;

namespace {

constexpr const char* kGetRostListVersion = "kGetRostListVersion";
constexpr const char* kRosterFile = "rs.bin";
constexpr const char* kOrganizationFile = "os.bin";
constexpr const char* kCachedRootName = "Vuzarezodi";
constexpr double kRefreshInterval = 86400;
constexpr int kGzipDefaultLevel = 6;

// The 8-byte key: the first 8 bytes of the name, zero-filled when shorter.
std::string desKey(const std::string& name) {
    std::string key = name.substr(0, 8);
    key.resize(8, '\0');
    return key;
}

}  // namespace

std::optional<std::string> KX_IMManager::DESEncrypt(const std::string& data, const std::string& key) {
    return base::DesCipher::encrypt(desKey(key), data);
}

std::optional<std::string> KX_IMManager::DESDecrypt(const std::string& data, const std::string& key) {
    if (data.empty() || data.size() % 8 != 0) return std::nullopt;
    return base::DesCipher::decrypt(desKey(key), data);
}

Value KX_IMManager::friendDescDic() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return friendDescDic_;
}

void KX_IMManager::packCacheFile(const std::string& name, const std::optional<std::string>& payload) {
    const std::string folder = configPath();
    if (folder.empty()) return;
    const auto cipher = DESEncrypt(payload.value_or(""), getLastUserName().value_or(""));
    if (!cipher) return;  // the old file stays
    base::AtomicFile::write(folder + "/" + name, base::ZlibCodec::gzip(*cipher, kGzipDefaultLevel), 0600);
}

std::optional<Value> KX_IMManager::unpackCacheFile(const std::string& name) {
    const std::string folder = configPath();
    if (folder.empty()) return std::nullopt;
    std::string contents;
    if (base::AtomicFile::read(folder + "/" + name, contents) != base::AtomicFile::ReadResult::Ok ||
        contents.empty()) {
        return std::nullopt;
    }
    // zlib or gzip, told by the header.
    auto cipher = base::ZlibCodec::gunzip(contents);
    if (!cipher) cipher = base::ZlibCodec::inflate(contents);
    if (!cipher) return std::nullopt;
    const auto payload = DESDecrypt(*cipher, getLastUserName().value_or(""));
    if (!payload || payload->empty()) return std::nullopt;
    Value parsed = Value::parse(*payload, nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

void KX_IMManager::checkRosterList(bool skipRefresh) {
    std::lock_guard<std::mutex> run(rosterMutex_);
    auto refresh = [this] {
        packCacheFile(kRosterFile, updateRosterList());
        updateUserSuoXie();
        packCacheFile(kOrganizationFile, updateOrganizationalStructure());
        settings_->setAppObject(clock_->now(), kGetRostListVersion);
    };
    auto db = store();
    if (!db || !db->checkExitsUser()) {
        refresh();
        return;
    }
    const Value last = settings_->appObjectForKey(kGetRostListVersion);
    const int64_t lastTime = last.is_number() ? static_cast<int64_t>(last.get<double>()) : 0;
    if (!skipRefresh && clock_->now() - static_cast<double>(lastTime) >= kRefreshInterval) refresh();

    bool descriptionsEmpty = false;
    bool treeEmpty = false;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        descriptionsEmpty = !friendDescDic_.is_object() || friendDescDic_.empty();
        treeEmpty = !friendInfoDic_.is_object() || friendInfoDic_.empty();
    }
    if (descriptionsEmpty) {
        const auto roster = unpackCacheFile(kRosterFile);
        if (roster && roster->is_array()) {
            Value descriptions = Value::object();
            for (const auto& entry : *roster) {
                if (entry.is_object()) descriptions[ImPayload::text(entry, "U")] = ImPayload::text(entry, "D");
            }
            std::lock_guard<std::mutex> lock(cacheMutex_);
            friendDescDic_ = std::move(descriptions);
        } else {
            packCacheFile(kRosterFile, updateRosterList());
        }
    }
    if (treeEmpty) {
        const auto tree = unpackCacheFile(kOrganizationFile);
        if (tree && tree->is_object() && tree->contains("SD")) {
            Value root{{"D", kCachedRootName}, {"SD", (*tree)["SD"]}};
            std::lock_guard<std::mutex> lock(cacheMutex_);
            friendInfoDic_ = std::move(root);
        } else {
            packCacheFile(kOrganizationFile, updateOrganizationalStructure());
        }
    }
}
