// Public accounts (robots): following and unfollowing, the list of followed
// accounts, the card sync with the cards' head images, search and
// recommendations, the stored cards for the screens, and the built-in sample
// cards. While a review account is signed in, the calls to the service are
// skipped.
#include "im/manager/KX_IMManager.h"

#include "im/file/SafeFileName.h"
#include "im/manager/ImPayload.h"
#include "im/platform/ImGraphics.h"
#include "im/platform/PinyinIndex.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"

#include "base/AtomicFile.h"
#include "base/GlobalQueue.h"
#include "base/Logger.h"

#include <algorithm>
#include <filesystem>

using base::Value;

namespace {

// The text after the last "/" (a trailing one left aside), as the store
// names the account's head image.
std::string lastPathComponent(const std::string& address) {
    // The address is copied so the caller's text stays untouched. For "a/b/c.png/" the trailing
    // slash is dropped, rfind finds the slash before "c.png", and "c.png" is returned.
    std::string path = address;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    // Text with no slash comes back whole, so "x.png" stays "x.png".
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A reply counts when it is a JSON object with at least one member whose
// "errcode" reads 0 (an absent one reads 0).
bool robotReplySucceeded(const std::optional<Value>& reply) {
    // A missing reply, a non-object such as an array, and an empty object all fail before errcode
    // is read. This is needed because the missing errcode of "{}" would otherwise read 0 and pass.
    if (!reply || !reply->is_object() || reply->empty()) return false;
    return ImPayload::integer(*reply, "errcode") == 0;
}

// Builds one menu entry of a card. For example, robotAction("Help", "sendmsg", "help") gives
// {"mainaction":"Help","actioncontent":{"action":"sendmsg","value":"help"}}.
Value robotAction(const char* title, const char* action, const char* value) {
    return Value{{"mainaction", title}, {"actioncontent", {{"action", action}, {"value", value}}}};
}

}  // namespace

// --- review accounts

bool KX_IMManager::isReservedAccount() {
    // The user name is lowered before the lock is taken, and each reserved name is lowered while
    // comparing, so "Review" matches "review". With no signed-in user the empty name makes the
    // answer false, whatever the list holds.
    const std::string user = ImPayload::lowerCased(getLastUserName().value_or(""));
    // This is the same lock that setReservedAccounts holds while it replaces the list, so the scan
    // never reads a vector that is being moved into.
    std::lock_guard<std::mutex> lock(cacheMutex_);
    return !user.empty() && std::any_of(reservedAccounts_.begin(), reservedAccounts_.end(),
                                        [&](const std::string& name) { return ImPayload::lowerCased(name) == user; });
}

// The new list replaces the old one whole; nothing is merged. It is taken by value and moved in.
void KX_IMManager::setReservedAccounts(std::vector<std::string> userNames) {
    std::lock_guard<std::mutex> lock(cacheMutex_);
    reservedAccounts_ = std::move(userNames);
}

// --- the robot endpoints

bool KX_IMManager::postPublicNumberJson(const char* endpoint, const Value& body, Value* reply) {
    // Every robot call carries the same query: the signed-in user (empty when there is none), the
    // remote key, the fixed platform "iphone" and the app version. The endpoint picks the path
    // under the HTTP root host.
    const std::string url = httpRootHost() + "/" + endpoint + "?" +
                            ImHttp::query({{"u", getLastUserName().value_or("")},
                                           {"k", remoteKey()},
                                           {"p", "iphone"},
                                           {"v", appVersion_}});
    base::HttpRequest request = ImHttp::postJson(url, body);
    // Assigning the headers replaces whatever headers the request held, leaving only the JSON
    // content type.
    request.headers = {{"content-type", "application/json"}};
    auto parsed = ImHttp::jsonReply(http_->send(request));
    // The parsed reply is handed back even when its errcode reports a failure, so a caller can
    // read an error body. Only the return value says whether the call succeeded.
    if (reply && parsed) *reply = *parsed;
    return robotReplySucceeded(parsed);
}

// Returns false without any request for a review account or an absent id. Otherwise the result is
// that of the "add" call.
bool KX_IMManager::focusOnPublicNumberId(const std::optional<std::string>& publicNumberId) {
    if (isReservedAccount() || !publicNumberId) return false;
    const double start = clock_->now();
    const bool ok = postPublicNumberJson(
        "user_robot", Value{{"user", getLastUserName().value_or("")}, {"rbt", *publicNumberId}, {"method", "add"}},
        nullptr);
    // The logged time covers the whole round trip in clock_ units. It is logged whether the call
    // succeeded or not.
    addLogEventWithDescription("AddRobotUser", 10013, 2, clock_->now() - start);
    return ok;
}

bool KX_IMManager::cancelFocusOnPublicNumberId(const std::string& publicNumberId) {
    if (isReservedAccount()) return false;
    const double start = clock_->now();
    const bool ok = postPublicNumberJson(
        "user_robot", Value{{"user", getLastUserName().value_or("")}, {"rbt", publicNumberId}, {"method", "del"}},
        nullptr);
    addLogEventWithDescription("DelRobotUser", 10014, 2, clock_->now() - start);
    // The local row is deleted only after the service accepted the "del", so a failed request
    // leaves the account in the store. Without a store the call still returns true.
    if (!ok) return false;
    if (auto db = store()) db->deletePublicNumberId(publicNumberId);
    return true;
}

// Asks the service for the followed ids with "get", hands them to the store's checkPublicNumbers,
// then queues a refresh of every card.
void KX_IMManager::updatePublicNumberList() {
    if (isReservedAccount()) return;
    const double start = clock_->now();
    Value reply;
    const bool ok = postPublicNumberJson(
        "user_robot", Value{{"user", getLastUserName().value_or("")}, {"method", "get"}}, &reply);
    addLogEventWithDescription("UpdateNumList", 10015, 2, clock_->now() - start);
    if (!ok) return;
    std::vector<std::string> ids;
    // A missing or non-array "data" leaves ids empty, and non-string entries are skipped. Even an
    // empty list still reaches checkPublicNumbers.
    if (reply.contains("data") && reply["data"].is_array()) {
        for (const auto& id : reply["data"]) {
            if (id.is_string()) ids.push_back(id.get<std::string>());
        }
    }
    if (auto db = store()) db->checkPublicNumbers(ids);
    // The card refresh is queued only after checkPublicNumbers has returned. It runs through
    // guarded on the global queue, so this method returns before any card arrives.
    base::GlobalQueue::shared()->async(guarded([](KX_IMManager& self) { self.updateAllPublicNumberCard(); }));
}

void KX_IMManager::updateAllPublicNumberCard() {
    auto db = store();
    // Without a store, or when the version list is not an array, an empty array is posted, so the
    // service is still asked.
    Value versions = db ? db->getPublicNumberVersionList() : Value();
    updatePublicNumberCardByIds(versions.is_array() ? versions : Value::array(), true);
}

// Returns null for a review account or a failed request; otherwise it returns the processed cards.
// Entries that are not an array are posted as an empty array.
Value KX_IMManager::updatePublicNumberCardByIds(const Value& entries, bool needUpdate) {
    if (isReservedAccount()) return nullptr;
    const double start = clock_->now();
    Value reply;
    const bool ok = postPublicNumberJson("get_robot", entries.is_array() ? entries : Value::array(), &reply);
    addLogEventWithDescription("UpdateNumCards", 10016, 2, clock_->now() - start);
    if (!ok) return nullptr;
    // The list is copied into a const so the background download below captures its own copy by
    // value.
    const Value data = reply.contains("data") && reply["data"].is_array() ? reply["data"] : Value::array();
    Value cards = Value::array();
    for (const auto& element : data) {
        // Elements without an object "rbt_body" are left out of the result. The download loop
        // below uses a looser check and only needs the key to exist.
        if (!element.is_object() || !element.contains("rbt_body") || !element["rbt_body"].is_object()) continue;
        Value card = element["rbt_body"];
        // The element's "rbt_ver" is copied into the card body so the version is stored with it.
        if (element.contains("rbt_ver")) card["rbt_ver"] = element["rbt_ver"];
        if (card.contains("headerurl") && card["headerurl"].is_string()) {
            // headerSrc is the same name the download below saves the image under, which lets
            // getPublicNumberHeaderImageByFileName find it. For example, an address ending in
            // "/robots/news.png" gives "news.png".
            card["headerSrc"] = lastPathComponent(card["headerurl"].get<std::string>());
        }
        if (card.contains("robotCnName") && card["robotCnName"].is_string()) {
            // The result of PinyinIndex::of for the name is kept on the card as searchIndex.
            card["searchIndex"] = PinyinIndex::of(card["robotCnName"].get<std::string>());
        }
        cards.push_back(std::move(card));
    }
    // The head images, one after another, in the background; files already
    // there are kept.
    base::GlobalQueue::shared()->async(guarded([data](KX_IMManager& self) {
        // The cache folder is read inside the task, on the global queue, not when the task is
        // queued.
        const std::string folder = self.imageCachePath();
        for (const auto& element : data) {
            if (!element.is_object() || !element.contains("rbt_body")) continue;
            const std::string address = ImPayload::text(element["rbt_body"], "headerurl");
            if (address.empty()) continue;
            // Names that SafeFileName::inFolder cannot resolve are skipped, and so are files
            // already present. A failed download writes no file, so the next sync tries that image
            // again.
            const auto target = SafeFileName::inFolder(folder, lastPathComponent(address));
            // The error_code overload keeps exists() from throwing; an error reads as false, so
            // the download is still attempted.
            std::error_code ec;
            if (!target || std::filesystem::exists(*target, ec)) continue;
            // Only the request address is escaped. The file name was taken from the raw address.
            const base::HttpResponse response = self.http_->send(ImHttp::get(ImHttp::escapedUrl(address)));
            // The body is written only for status 200 with a non-empty body and no transport
            // error, using mode 0644.
            if (response.error.empty() && response.status == 200 && !response.body.empty()) {
                base::AtomicFile::write(*target, response.body, 0644);
            }
        }
    }));
    // The cards are stored after the download task is queued, so storing them does not wait for
    // the images.
    if (needUpdate) {
        if (auto db = store()) db->bulkInsertPublicNumbers(cards);
    }
    return cards;
}

// Returns null for a review account or a failed request, and an empty Value when the reply has no
// "data". The "data" is returned as sent: no version, headerSrc or searchIndex is added.
Value KX_IMManager::searchRobotByKeyStr(const std::string& keyword) {
    if (isReservedAccount()) return nullptr;
    Value reply;
    if (!postPublicNumberJson("search_robot", Value{{"keyword", keyword}, {"type", "1"}}, &reply)) return nullptr;
    return reply.contains("data") ? reply["data"] : Value();
}

// Only each element's "rbt_body" is kept, whatever its type, and no head images are downloaded.
Value KX_IMManager::recommendRobot() {
    if (isReservedAccount()) return nullptr;
    Value reply;
    if (!postPublicNumberJson("recommend_robot", Value{{"type", "1"}}, &reply)) return nullptr;
    Value cards = Value::array();
    if (reply.contains("data") && reply["data"].is_array()) {
        for (const auto& element : reply["data"]) {
            if (element.is_object() && element.contains("rbt_body")) cards.push_back(element["rbt_body"]);
        }
    }
    return cards;
}

// Reads only the local store and makes no request. Without a store it returns an empty Value.
Value KX_IMManager::getPublicNumberCardByJid(const std::string& jid) {
    auto db = store();
    return db ? db->getPublicNumberCardByJId(jid) : Value();
}

Value KX_IMManager::getPublicNumberList() {
    auto db = store();
    return db ? db->getPublicNumberList() : Value();
}

// The file is looked up by name in the image cache folder. If the name cannot be resolved, the
// file cannot be read, or the bytes do not decode, application_->imageNamed supplies the default
// head image instead.
ImImagePtr KX_IMManager::getPublicNumberHeaderImageByFileName(const std::string& fileName) {
    if (const auto path = SafeFileName::inFolder(imageCachePath(), fileName)) {
        std::string bytes;
        if (base::AtomicFile::read(*path, bytes) == base::AtomicFile::ReadResult::Ok) {
            if (ImImagePtr image = graphics_->decode(bytes)) return image;
        }
    }
    return application_->imageNamed("robot_default_header@2x.png");
}

// This is the one robot call here that does not check isReservedAccount. The reply is read into a
// local and dropped, and the outcome is not returned.
void KX_IMManager::registerPublicNumber() {
    Value reply;
    postPublicNumberJson("register_robot", getZarvoRobotDic(), &reply);
}

// --- the built-in sample cards

Value KX_IMManager::getZarvoRobotDic() {
    // Builds a fresh card on each call. The third entry, "Tools", has no "actioncontent" of its
    // own; its two taps sit under "subactions", each with an empty value.
    return Value{{"robotEnName", "zarvo-assistant"},
                 {"robotCnName", "小助手"},
                 {"headerulr", "https://static.zarvo.example/robots/assistant.png"},
                 {"robotDesc", "Answers questions about the service."},
                 {"fromsource", "Zarvo"},
                 {"tel", "400-000-0000"},
                 {"requestUrl", "https://robots.zarvo.example/assistant"},
                 {"receiveswitch", true},
                 {"actionlist",
                  Value::array({robotAction("Help", "sendmsg", "help"),
                                robotAction("Website", "openurl", "https://www.zarvo.example"),
                                Value{{"mainaction", "Tools"},
                                      {"subactions",
                                       Value::array({Value{{"subaction", "Scan QR code"},
                                                           {"actioncontent", {{"action", "qrcode"}, {"value", ""}}}},
                                                     Value{{"subaction", "Scan bar code"},
                                                           {"actioncontent", {{"action", "barcode"}, {"value", ""}}}}})}}})}};
}

// A card with a single "sendmsg" action.
Value KX_IMManager::getNoticeRobotDic() {
    return Value{{"robotEnName", "zarvo-notice"},
                 {"robotCnName", "通知"},
                 {"headerurl", "https://static.zarvo.example/robots/notice.png"},
                 {"robotDesc", "Notices of the service."},
                 {"requestUrl", "https://robots.zarvo.example/notice"},
                 {"receiveswitch", true},
                 {"actionlist", Value::array({robotAction("Latest", "sendmsg", "latest")})}};
}

// Two actions: a "postbackcookie" one and a "barcode" one with an empty value.
Value KX_IMManager::getOrderRobotDic() {
    return Value{{"robotEnName", "zarvo-orders"},
                 {"robotCnName", "订单"},
                 {"headerurl", "https://static.zarvo.example/robots/orders.png"},
                 {"robotDesc", "Order status and deliveries."},
                 {"requestUrl", "https://robots.zarvo.example/orders"},
                 {"receiveswitch", true},
                 {"actionlist", Value::array({robotAction("My orders", "postbackcookie", "orders"),
                                              robotAction("Track", "barcode", "")})}};
}

// One "openurl" action.
Value KX_IMManager::getNewsRobotDic() {
    return Value{{"robotEnName", "zarvo-news"},
                 {"robotCnName", "新闻"},
                 {"headerurl", "https://static.zarvo.example/robots/news.png"},
                 {"robotDesc", "Company news."},
                 {"requestUrl", "https://robots.zarvo.example/news"},
                 {"receiveswitch", true},
                 {"actionlist", Value::array({robotAction("Today", "openurl", "https://news.zarvo.example")})}};
}
