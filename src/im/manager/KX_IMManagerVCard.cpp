// User and group cards asked of the service by version and written into the
// store, head images kept as 120-point thumbnails in the user's image cache,
// the addresses of the large head images, my own card and head image, and the
// user search of the service.
//
// The user name and the key go only to addresses on the service's file root;
// head-image files get plain names inside the image cache (never a path that
// leaves it), and a download is written only under the name of the user it
// was asked for.
#include "im/manager/KX_IMManager.h"

#include "im/file/SafeFileName.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/platform/ImGraphics.h"
#include "im/service/PictureDownloadLimit.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"
#include "store/StoreArchive.h"
#include "store/UUIDTools.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/AppHome.h"
#include "base/AtomicFile.h"
#include "base/Logger.h"

#include <filesystem>
#include <map>

using base::Value;

namespace {

constexpr const char* kMyHeaderImageSrc = "kMyHeaderImageSrc";

std::string hostOf(const std::string& jid) {
    const auto at = jid.rfind('@');
    return at == std::string::npos ? jid : jid.substr(at + 1);
}

std::string withQuery(const std::string& url) { return url + (url.find('?') == std::string::npos ? "?" : "&"); }

// Requests grouped by domain, in input order within each: [{"domain", <key>: [...]}].
Value groupedByDomain(const std::vector<std::pair<std::string, Value>>& entries, const char* listKey) {
    std::map<std::string, Value> byDomain;
    for (const auto& [domain, entry] : entries) {
        Value& list = byDomain[domain];
        if (list.is_null()) list = Value::array();
        list.push_back(entry);
    }
    Value body = Value::array();
    for (auto& [domain, list] : byDomain) body.push_back(Value{{"domain", domain}, {listKey, std::move(list)}});
    return body;
}

std::string versionText(const Value& row, const char* key) {
    if (!row.is_object()) return "0";
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return "0";
    const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    return text.empty() ? "0" : text;
}

}  // namespace

// --- files of the image cache

bool KX_IMManager::isSafeFileName(const std::string& name) { return SafeFileName::isValid(name); }

std::string KX_IMManager::imageCacheFolder() {
    std::string folder = imageCachePath();
    if (folder.empty()) folder = base::AppHome::documents() + "/" + getLastJid() + "/imageCache/";
    return folder;
}

bool KX_IMManager::writeImageCacheFile(const std::string& name, const std::string& bytes) {
    if (!isSafeFileName(name)) {
        BLOG(Warn, "head image not written: the name is no plain file name");
        return false;
    }
    const std::string folder = imageCacheFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::filesystem::remove(folder + name, ec);
    return base::AtomicFile::write(folder + name, bytes, 0644);
}

// --- user cards

std::optional<Value> KX_IMManager::readCardReply(const base::HttpResponse& response, bool withType) {
    auto reply = ImHttp::jsonObjectReply(response);
    if (!reply || !ImHttp::retSucceeded(*reply)) return std::nullopt;
    Value rows = Value::array();
    auto data = reply->find("data");
    if (data != reply->end() && data->is_array()) {
        for (const auto& element : *data) {
            const std::string domain = ImPayload::text(element, "domain");
            auto users = element.find("users");
            if (users == element.end() || !users->is_array()) continue;
            for (const auto& card : *users) {
                if (!card.is_object()) continue;
                const std::string user = ImPayload::text(card, "username");
                const std::string webName = ImPayload::text(card, "webname");
                Value row{{"U", user}, {"X", user + "@" + domain}};
                row["N"] = card.contains("webname") && !card["webname"].is_null() ? webName
                                                                                   : ImPayload::text(card, "nickname");
                if (card.contains("imageurl")) row["H"] = card["imageurl"];
                row["I"] = StoreArchive::archive(card);
                row["V"] = versionText(card, "V");
                if (withType) row["type"] = card.contains("type") ? card["type"] : Value();
                rows.push_back(std::move(row));
            }
        }
    }
    if (!rows.empty()) {
        if (auto db = store()) db->bulkUpdateUserCardsV2(rows);
    }
    return rows;
}

std::optional<Value> KX_IMManager::postCardRequest(const Value& body, bool withType) {
    const std::string url = platformQueryUrl("/domain/get_vcard_info");
    return readCardReply(http_->send(ImHttp::postJson(url, body)), withType);
}

std::optional<Value> KX_IMManager::updateUserCard(const std::vector<std::string>& jids) {
    if (jids.empty()) return std::nullopt;
    auto db = store();
    const Value stored = db ? db->selectUsersDicByXmppIds(jids) : Value();
    std::vector<std::pair<std::string, Value>> entries;
    for (const auto& jid : jids) {
        if (jid.empty()) continue;
        const Value row = stored.is_object() && stored.contains(jid) ? stored[jid] : Value();
        if (row.is_object()) {
            entries.push_back({hostOf(jid), Value{{"user", ImPayload::userPart(ImPayload::text(row, "XmppId"))},
                                                  {"version", versionText(row, "LastUpdateTime")}}});
        } else {
            entries.push_back({hostOf(jid), Value{{"user", ImPayload::userPart(jid)}, {"version", "0"}}});
        }
    }
    return postCardRequest(groupedByDomain(entries, "users"), true);
}

std::optional<Value> KX_IMManager::updateUserCardByUserVersions(const Value& versions) {
    std::vector<std::pair<std::string, Value>> entries;
    if (versions.is_array()) {
        for (const auto& item : versions) {
            const std::string jid = ImPayload::text(item, "XmppId");
            if (jid.empty()) continue;
            entries.push_back({hostOf(jid), Value{{"user", ImPayload::userPart(jid)}, {"version", versionText(item, "version")}}});
        }
    }
    return postCardRequest(groupedByDomain(entries, "users"), false);
}

bool KX_IMManager::updateGroupCard(const std::vector<std::string>& groupIds) {
    if (groupIds.empty()) return false;
    auto db = store();
    const Value rows = db ? db->getGroupVCardByGroupIds(groupIds) : Value();
    std::vector<std::pair<std::string, Value>> entries;
    if (rows.is_array()) {
        for (const auto& row : rows) {
            const std::string id = ImPayload::text(row, "GroupId");
            const std::string host = hostOf(id);
            entries.push_back({host.size() > 11 ? host.substr(11) : std::string(),
                               Value{{"muc_name", id}, {"version", versionText(row, "LastUpdateTime")}}});
        }
    }
    const std::string url = platformQueryUrl("/domain/get_muc_vcard");
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJson(url, groupedByDomain(entries, "mucs"))));
    if (!reply || !ImHttp::retSucceeded(*reply)) return false;
    Value cards = Value::array();
    auto data = reply->find("data");
    if (data != reply->end() && data->is_array()) {
        for (const auto& element : *data) {
            auto mucs = element.find("mucs");
            if (mucs == element.end() || !mucs->is_array()) continue;
            for (const auto& card : *mucs) cards.push_back(card);
        }
    }
    if (!cards.empty() && db) db->bulkUpdateGroupCards(cards);
    return true;
}

// --- thumbnails

bool KX_IMManager::isOnFileRoot(const std::string& address) {
    const std::string root = innerFileHost();
    return !root.empty() && address.rfind(root + "/", 0) == 0;
}

std::optional<std::string> KX_IMManager::headImageThumbnailUrl(const std::string& h) {
    if (h.empty()) return std::nullopt;
    const std::string size = "w=" + std::to_string(kHeadThumbnailSide) + "&h=" + std::to_string(kHeadThumbnailSide);
    const std::string credentials = ImHttp::query({{"u", getLastUserName().value_or("")}, {"k", remoteKey()}});
    if (h.rfind("http", 0) == 0) {
        // Anyone can set such an address: the user and the key stay with the
        // service's own file root.
        return ImHttp::escapeUrl(withQuery(h) + size + (isOnFileRoot(h) ? "&" + credentials : std::string()));
    }
    return ImHttp::escapeUrl(innerFileHost() + "/" + h + "&" + size + "&" + credentials + "&" +
                             ImHttp::query({{"platform", "iphone"}, {"version", appVersion_}}));
}

std::optional<std::string> KX_IMManager::fetchHeadImageThumbnail(const std::string& h) {
    const auto url = headImageThumbnailUrl(h);
    if (!url) return std::nullopt;
    base::HttpRequest request = ImHttp::get(*url);
    // An address elsewhere than the file root names a host a user chose.
    if (h.rfind("http", 0) == 0 && !isOnFileRoot(h)) request.maxBodyBytes = PictureDownloadLimit::bytes(settings_);
    const base::HttpResponse response = http_->send(request);
    if (!response.error.empty() || response.status != 200 || response.body.empty()) return std::nullopt;
    return headThumbnailBytes(response.body);
}

std::optional<std::string> KX_IMManager::headThumbnailBytes(const std::string& bytes) {
    ImImagePtr picture = graphics_->decode(bytes);
    if (!picture || picture->width() <= kHeadThumbnailSide) return bytes;
    return graphics_->jpegData(graphics_->scaleToSize(picture, kHeadThumbnailSide, kHeadThumbnailSide), 1.0);
}

ImImagePtr KX_IMManager::imageFromFile(const std::string& path) {
    std::string bytes;
    if (path.empty() || base::AtomicFile::read(path, bytes) != base::AtomicFile::ReadResult::Ok) return nullptr;
    return graphics_->decode(bytes);
}

void KX_IMManager::updateMyCard() {
    const std::string myJid = getLastJid();
    const auto rows = updateUserCard({myJid});
    if (!rows || !rows->is_array() || rows->empty()) return;
    const Value& row = (*rows)[0];
    isMerchant_.store(ImPayload::text(row, "type") == "merchant");
    const std::string user = ImPayload::text(row, "U");
    const std::string version = ImPayload::text(row, "V");
    const std::string h = ImPayload::text(row, "H");
    if (h.empty()) return;
    const auto bytes = fetchHeadImageThumbnail(h);
    if (!bytes) return;
    auto db = store();
    std::string name = db ? db->getUserHeaderSrcByUserId(myJid).value_or("") : std::string();
    if (!isSafeFileName(name)) name = UUIDTools::UUID() + ".jpg";
    if (!writeImageCacheFile(name, *bytes)) return;
    if (db) db->updateUser(user, name, Value(version));
    updateUserBigHeaderImageUrl(h, version, user);
    postLaterOnMain({ImNotifications::kMyHeaderImgaeUpdate, nullptr, nullptr, nullptr});
}

ImImagePtr KX_IMManager::updateUserHeaderImageWithXmppId(const std::string& jid) {
    if (jid.empty()) return nullptr;
    const Value row = getUserInfoByUserId(jid);
    const auto cards = updateUserCardByUserVersions(
        Value::array({Value{{"XmppId", jid}, {"version", std::to_string(ImPayload::integer(row, "LastUpdateTime"))}}}));
    if (!cards || !cards->is_array() || cards->empty()) {
        const std::string stored = ImPayload::text(row, "HeaderScr");
        return isSafeFileName(stored) ? imageFromFile(imageCacheFolder() + stored) : nullptr;
    }
    // The card of the user asked for, whatever else the reply carried.
    const Value* card = nullptr;
    for (const auto& candidate : *cards) {
        if (ImPayload::text(candidate, "X") == jid) {
            card = &candidate;
            break;
        }
    }
    if (!card) return nullptr;
    const std::string h = ImPayload::text(*card, "H");
    const auto bytes = fetchHeadImageThumbnail(h);
    const std::string name = jid + ".jpg";
    if (!bytes || !writeImageCacheFile(name, *bytes)) return nullptr;
    const std::string user = ImPayload::text(*card, "U");
    const std::string version = ImPayload::text(*card, "V");
    if (auto db = store()) db->updateUser(user, name, Value(version));
    updateUserBigHeaderImageUrl(h, version, user);
    return graphics_->decode(*bytes);
}

// --- large head images

Value KX_IMManager::userBigHeaderDic() const {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return userBigHeaderDic_;
}

void KX_IMManager::saveUserBigHeaderDic() { storeUserCache(ImSettingsKeys::kUserBigHeaderDic, userBigHeaderDic()); }

void KX_IMManager::updateUserBigHeaderImageUrl(const std::string& url, const std::string& version,
                                               const std::string& userId) {
    if (url.empty() || userId.empty()) return;
    std::string oldFile;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        Value entry = userBigHeaderDic_.contains(userId) ? userBigHeaderDic_[userId] : Value::object();
        if (!entry.is_object()) entry = Value::object();
        if (entry.contains("Version") && ImPayload::text(entry, "Version") == version) return;
        oldFile = ImPayload::text(entry, "FileName");
        entry.erase("FileName");
        entry["Version"] = version;
        entry["Url"] = url;
        userBigHeaderDic_[userId] = std::move(entry);
    }
    if (isSafeFileName(oldFile)) {
        std::error_code ec;
        std::filesystem::remove(imageCacheFolder() + oldFile, ec);
    }
    saveUserBigHeaderDic();
}

std::optional<std::string> KX_IMManager::getUserBigHeaderImageUrlWihtUserId(const std::string& userId) {
    const Value entry = userBigHeaderDic().value(userId, Value());
    const std::string url = ImPayload::text(entry, "Url");
    if (url.empty()) return std::nullopt;
    const std::string credentials = ImHttp::query({{"user", getLastUserName().value_or("")},
                                                   {"tkey", remoteKey()},
                                                   {"platform", "iphone"},
                                                   {"version", appVersion_}});
    const std::string root = innerFileHost();
    if (url.rfind("http", 0) == 0) {
        // An absolute address: the key only for the service's file root.
        if (!root.empty() && url.rfind(root + "/", 0) == 0) return ImHttp::escapeUrl(withQuery(url) + credentials);
        return ImHttp::escapeUrl(url);
    }
    return ImHttp::escapeUrl(root + "/" + url + "&" + credentials);
}

std::optional<std::string> KX_IMManager::getUserBigHeaderImageSrcWihtUserId(const std::string& userId) {
    const Value entry = userBigHeaderDic().value(userId, Value());
    if (!entry.is_object()) return std::nullopt;
    const std::string file = ImPayload::text(entry, "FileName");
    if (isSafeFileName(file)) return imageCacheFolder() + file;
    const auto url = getUserBigHeaderImageUrlWihtUserId(userId);
    if (!url) return std::nullopt;
    const base::HttpResponse response = http_->send(ImHttp::get(*url));
    if (!response.error.empty() || response.status != 200 || response.body.empty()) return std::nullopt;
    const std::string name = UUIDTools::UUID() + ".tiff";
    if (!writeImageCacheFile(name, response.body)) return std::nullopt;
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        if (userBigHeaderDic_.contains(userId) && userBigHeaderDic_[userId].is_object()) {
            userBigHeaderDic_[userId]["FileName"] = name;
        }
    }
    saveUserBigHeaderDic();
    return imageCacheFolder() + name;
}

// --- my name and head image

std::string KX_IMManager::myNickname() { return getName(); }

ImImagePtr KX_IMManager::myHeaderImage() {
    auto db = store();
    const std::string name = db ? db->getUserHeaderSrcByUserId(getLastJid()).value_or("") : std::string();
    if (name.empty()) {
        settings_->removeAppObjectForKey(kMyHeaderImageSrc);
        return nullptr;
    }
    settings_->setAppObject(name, kMyHeaderImageSrc);
    return isSafeFileName(name) ? imageFromFile(imageCacheFolder() + name) : nullptr;
}

ImImagePtr KX_IMManager::myLastHeaderImage() {
    const Value stored = settings_->appObjectForKey(kMyHeaderImageSrc);
    const std::string name = stored.is_string() ? stored.get<std::string>() : std::string();
    if (!isSafeFileName(name)) return nullptr;
    // Built here, so it works before the first sync has set the cache path.
    return imageFromFile(base::AppHome::documents() + "/" + getLastJid() + "/imageCache/" + name);
}

bool KX_IMManager::updateMyPhoto(const std::string& jpeg) {
    const std::string user = getLastUserName().value_or("");
    if (jpeg.empty() || user.empty()) return false;
    // The head-image upload of the file root: the reply is the stored
    // image's address.
    base::HttpRequest upload;
    upload.method = "POST";
    upload.url = innerFileHost() + "/cgi-bin/file_upload.pl?" +
                 ImHttp::query({{"img", "logo"}, {"user", user}, {"tkey", remoteKey()}});
    upload.parts.push_back({"file", jpeg, "file", "", "application/octet-stream"});
    const base::HttpResponse uploaded = http_->send(upload);
    if (!uploaded.error.empty() || uploaded.status != 200 || uploaded.body.empty()) return false;
    const std::string address = uploaded.body;

    const std::string url = platformQueryUrl("/setvcardinfo");
    auto reply = ImHttp::jsonReply(
        http_->send(ImHttp::postJsonPlain(url, Value::array({Value{{"user", user}, {"url", address}}}))));
    // A reply that says it refused the address ("ret" false) is a failure.
    if (!reply || reply->is_null() || reply->empty() || !ImHttp::retSucceeded(*reply)) return false;
    auto db = store();
    std::string name = db ? db->getUserHeaderSrcByUserId(getLastJid()).value_or("") : std::string();
    if (name.empty()) name = user + ".jpg";
    if (!writeImageCacheFile(name, jpeg)) return false;
    Value version = "0";
    auto data = reply->find("data");
    if (data != reply->end() && data->is_array() && !data->empty() && (*data)[0].is_object() &&
        (*data)[0].contains("version")) {
        version = (*data)[0]["version"];
    }
    if (db) db->updateUser(user, name, version);
    postLaterOnMain({ImNotifications::kMyHeaderImgaeUpdate, nullptr, nullptr, nullptr});
    return true;
}

std::optional<Value> KX_IMManager::searchVelkoUserBySearchStr(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const std::string url = httpRootHost() + "/domain/search_vcard?" +
                            ImHttp::query({{"keyword", text},
                                           {"server", getDomain()},
                                           {"c", "zarvo"},
                                           {"u", getLastUserName().value_or("")},
                                           {"k", remoteKey()},
                                           {"p", "iphone"},
                                           {"v", appVersion_}});
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::get(url)));
    if (!reply || !ImHttp::retSucceeded(*reply)) return std::nullopt;
    auto data = reply->find("data");
    return data != reply->end() ? *data : Value();
}
