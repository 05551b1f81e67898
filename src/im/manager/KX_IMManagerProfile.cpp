// Profiles (the signature of every user, the customer-edition profile with
// its head image) and the customer-service helpers: web name, service
// ticket, opening, closing and handing over chats, product notes, the push
// ids of the customer side, and two local lookups.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/BuildSettings.h"
#include "store/IMDataManager.h"
#include "store/UUIDTools.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/GlobalQueue.h"
#include "base/Keychain.h"

using base::Value;

namespace {

// Settings key of the cached profiles: an object keyed by full jid.
constexpr const char* kUsersVCardInfo = "kUsersVCardInfo";
// The service ticket is a credential: it lives in the keychain.
constexpr const char* kMZPCookie = "kMZPCookie";

// Bypasses any response cache on the way.
base::HttpRequest uncached(base::HttpRequest request) {
    request.headers.push_back({"Cache-Control", "no-cache"});
    return request;
}

}  // namespace

// --- web name and signatures

void KX_IMManager::updateUserInfoWithWebName(const std::string& webName) {
    const std::string user = getLastUserName().value_or("");
    // The last user name is sent as both "strid" and "u".
    const std::string form = ImHttp::query({{"webname", webName}, {"strid", user}, {"u", user}, {"k", remoteKey()}});
    const std::string url = httpRootHost() + "/set_personal_info?" + ImHttp::query({{"v", appVersion_}, {"p", "iphone"}});
    // The reply is not read, so the caller learns nothing of a failure.
    http_->send(ImHttp::postForm(url, form));
}

void KX_IMManager::updateUserInfoForPirun(const Value& info) {
    updateUserInfoWithWebName(ImPayload::text(info, "webname"));
}

bool KX_IMManager::updateUserSignatureForUser(const std::string& jid, const std::string& signature) {
    Value cache = settings_->appObjectForKey(kUsersVCardInfo);
    if (!cache.is_object()) cache = Value::object();
    Value entry = cache.contains(jid) && cache[jid].is_object() ? cache[jid]
                                                                : Value{{"U", ImPayload::userPart(jid)}, {"V", "0"}};
    entry["M"] = signature;
    const std::string url = httpRootHost() + "/set_user_profile?" +
                            ImHttp::query({{"u", getLastUserName().value_or("")}, {"k", remoteKey()}});
    const base::HttpResponse response = http_->send(
        uncached(ImHttp::postJson(url, Value{{"user", ImPayload::text(entry, "U")}, {"mood", signature}})));
    if (!response.error.empty() || response.status != 200) return false;
    const Value reply = Value::parse(response.body, nullptr, false);
    if (!reply.is_object()) return false;
    const Value data = reply.value("data", Value());
    // "V" only moves forward: it takes the server's version only when that is higher than the
    // cached one.
    if (data.is_object() && ImPayload::integer(entry, "V") < ImPayload::integer(data, "version")) {
        entry["V"] = data["version"];
    }
    // The entry is saved only after "ret" succeeds, so a failed reply leaves the stored cache
    // untouched even though the version was compared first.
    if (!ImHttp::retSucceeded(reply)) return false;
    cache[jid] = entry;
    settings_->setAppObject(cache, kUsersVCardInfo);
    return true;
}

std::optional<Value> KX_IMManager::getUserProfileForUserIds(const std::vector<std::string>& jids) {
    Value cache = settings_->appObjectForKey(kUsersVCardInfo);
    if (!cache.is_object()) cache = Value::object();
    Value body = Value::array();
    for (const auto& jid : jids) {
        if (cache.contains(jid) && cache[jid].is_object()) {
            const Value& entry = cache[jid];
            const std::string version = ImPayload::text(entry, "V");
            // Each user is sent with its cached version, and an empty version is sent as "0".
            body.push_back(Value{{"user", ImPayload::text(entry, "U")}, {"version", version.empty() ? "0" : version}});
        } else {
            body.push_back(Value{{"user", ImPayload::userPart(jid)}, {"version", "0"}});
        }
    }
    const std::string url = httpRootHost() + "/get_user_profile?" +
                            ImHttp::query({{"u", getLastUserName().value_or("")}, {"k", remoteKey()}});
    const base::HttpResponse response = http_->send(uncached(ImHttp::postJson(url, body)));
    if (!response.error.empty() || response.status != 200) return std::nullopt;
    const Value reply = Value::parse(response.body, nullptr, false);
    const Value data = reply.is_object() ? reply.value("data", Value()) : Value();
    if (data.is_array() && !data.empty()) {
        const std::string domain = getDomain();
        for (const auto& row : data) {
            // Rows are keyed by "U" plus the current domain, whatever domain the requested jid
            // had.
            if (row.is_object()) cache[ImPayload::text(row, "U") + "@" + domain] = row;
        }
        settings_->setAppObject(cache, kUsersVCardInfo);
    }
    // The whole cache comes back, not just the requested jids, even when the reply carried no
    // data.
    return cache;
}

// --- customer profiles

Value KX_IMManager::getPirunUserInfoForUser(const std::string& userOrJid) {
    const std::string user = ImPayload::userPart(userOrJid);
    const std::string form =
        ImHttp::query({{"u", getLastUserName().value_or("")}, {"k", remoteKey()}, {"strid", user}});
    const std::string url = httpRootHost() + "/get_user_vcard_info?" + ImHttp::query({{"v", appVersion_}, {"p", "iphone"}});
    auto reply = ImHttp::jsonObjectReply(http_->send(uncached(ImHttp::postForm(url, form))));
    // A failed request or an unusable reply gives a null Value.
    if (!reply) return Value();
    const Value data = reply->value("data", Value());
    if (!data.is_array() || data.empty()) return Value();
    auto db = store();
    const std::string domain = getDomain();
    Value rows = Value::array();
    for (const auto& profile : data) {
        // Profiles without "imageurl" are skipped entirely and produce no row.
        if (!profile.is_object() || !profile.contains("imageurl")) continue;
        const std::string username = ImPayload::text(profile, "username");
        const std::string rowUser = user;
        // A head image is written only for the user asked for.
        const bool asked = username.empty() || username == user;
        // The head file name is looked up by the given id, then by user@domain when a bare name
        // was given, and finally falls back to user + ".jpg": "alice" with nothing stored gives
        // "alice.jpg".
        std::string name = db ? db->getUserHeaderSrcByUserId(userOrJid).value_or("") : std::string();
        if (name.empty() && db && userOrJid.find('@') == std::string::npos) {
            name = db->getUserHeaderSrcByUserId(user + "@" + domain).value_or("");
        }
        if (name.empty()) name = (username.empty() ? user : username) + ".jpg";
        const std::string imageUrl = ImPayload::text(profile, "imageurl");
        // An image is downloaded only under a name that passes `isSafeFileName`; a failed download
        // leaves any earlier file in place.
        if (asked && !imageUrl.empty() && isSafeFileName(name)) {
            const base::HttpResponse image = http_->send(ImHttp::get(ImHttp::escapeUrl(imageUrl)));
            if (image.error.empty() && image.status == 200 && !image.body.empty()) writeImageCacheFile(name, image.body);
        }
        if (!asked) continue;
        const std::string webName = ImPayload::text(profile, "webname");
        // A row always carries the requested user, not the profile's "username", and takes
        // "webname" before "nickname".
        Value row{{"U", rowUser},
                  {"N", webName.empty() ? ImPayload::text(profile, "nickname") : webName},
                  {"V", reply->value("ver", Value())},
                  {"H", isSafeFileName(name) ? Value(name) : Value()},
                  {"D", ImPayload::text(profile, "suppliername")}};
        rows.push_back(std::move(row));
    }
    // The rows are written to the store before any card update is posted.
    if (!rows.empty() && db) db->InsertOrUpdateUserInfos(rows);
    for (const auto& row : rows) {
        postLaterOnMain({ImNotifications::kUpdateUserCard, ImPayload::text(row, "U") + "@" + domain, nullptr, nullptr});
    }
    // Returns the first profile of the reply, even when that profile was skipped above.
    return data[0];
}

Value KX_IMManager::getUserInfoForPirun() { return getPirunUserInfoForUser(getLastUserName().value_or("")); }

// --- the service ticket

Value KX_IMManager::getMZPForPirun() {
    auto& keychain = base::Keychain::shared();
    // A cached ticket is returned when it parses; an unparseable one falls through to a new fetch.
    if (auto cached = keychain.get(BuildSettings::kKeychainService, kMZPCookie)) {
        Value ticket = Value::parse(*cached, nullptr, false);
        if (!ticket.is_discarded()) return ticket;
    }
    const auto text = xmpp_->getMZPForPirun();
    if (!text) return Value();
    Value ticket = Value::parse(*text, nullptr, false);
    // A failed fetch stores nothing, so the next call asks again.
    if (ticket.is_discarded() || ticket.is_null()) return Value();
    keychain.set(BuildSettings::kKeychainService, kMZPCookie, ticket.dump());
    return ticket;
}

void KX_IMManager::removeMZPForPirun() { base::Keychain::shared().remove(BuildSettings::kKeychainService, kMZPCookie); }

// --- customer-service chats

std::optional<std::string> KX_IMManager::beginChatWithStrId(const std::string& strId, const std::string& pid,
                                                            const std::string& ip, const std::string& line,
                                                            const std::string& type, const std::string& seatId) {
    auto chatId = xmpp_->beginChatWithStrId(strId, pid, ip, line, type, seatId);
    // An empty chat id counts as failure and is not saved.
    if (!chatId || chatId->empty()) return std::nullopt;
    // Kept against `strId`; `sendNoteToUserId` later looks up the chat id by the user it sends to.
    saveChatId(*chatId, strId);
    return chatId;
}

void KX_IMManager::endChatByChatId(const std::string& chatId, const std::string& userId) {
    xmpp_->endChatByChatId(chatId, userId);
}

void KX_IMManager::chatTransferTo(const std::string& jid, const std::string& text, const std::string& chatId) {
    xmpp_->chatTransferTo(jid, text, chatId);
}

void KX_IMManager::chatTransferFrom(const std::string& from, const std::string& to, const std::string& user,
                                    const std::string& reason, const std::string& chatId, const std::string& msgId) {
    xmpp_->chatTransferFrom(from, to, user, reason, chatId, msgId);
}

MessagePtr KX_IMManager::sendNoteToUserId(const std::string& jid, const std::optional<std::string>& line,
                                          const std::optional<std::string>& type,
                                          const std::optional<std::string>& url, const std::optional<std::string>& ip,
                                          const Value& productInfo) {
    Value note = Value::object();
    // Only the fields given are added: a line and a type alone give {"bu":…,"type":…}.
    if (line) note["bu"] = *line;
    if (type) note["type"] = *type;
    if (url) note["url"] = *url;
    if (ip) note["ip"] = *ip;
    if (!productInfo.is_null()) note["data"] = productInfo;
    const std::string json = note.dump();
    // One fresh id is shared by the note sent and the message stored.
    const std::string msgId = UUIDTools::UUID();
    // With no chat id known, an empty string is sent.
    xmpp_->sendNoteToUserId(jid, msgId, json, getChatIdByUserId(jid).value_or(""));
    auto message = std::make_shared<Message>();
    message->setMessageId(msgId);
    message->from = getLastJid();
    message->to = jid;
    message->messageType = -11;
    message->message = json;
    message->messageDirection = Message::kMine;
    message->messageState = Message::kSent;
    message->messageDate = correctedNow();
    saveMsg(*message, jid);
    return message;
}

void KX_IMManager::sendBigClientPushWithStrid(
    const std::optional<std::string>& strid, const std::optional<std::string>& merchant,
    const std::optional<std::string>& uid, const std::optional<std::string>& gid, const std::optional<std::string>& pid,
    const std::optional<std::string>& vid, const std::optional<std::string>& clientVersion) {
    // Any missing field is sent as an empty string.
    const std::string form = ImHttp::query({{"pid", pid.value_or("")},
                                            {"uid", uid.value_or("")},
                                            {"vid", vid.value_or("")},
                                            {"gid", gid.value_or("")},
                                            {"strid", strid.value_or("")},
                                            {"cliVer", clientVersion.value_or("")},
                                            {"merchant", merchant.value_or("")}});
    const std::string url = platformQueryUrl("/setids");
    base::HttpRequest request = ImHttp::postForm(url, form);
    // Replaces every header `postForm` set with this one content type.
    request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
    // The reply is not read: sent on a background queue.
    base::GlobalQueue::shared()->async(guarded([request](KX_IMManager& self) { self.http_->send(request); }));
}

// --- local lookups

Value KX_IMManager::getUserInfoByName(const std::string& text) {
    auto db = store();
    Value row = db ? db->selectUserByIndex(text) : Value();
    // Anything but an object row becomes a null Value.
    return row.is_object() ? row : Value();
}
