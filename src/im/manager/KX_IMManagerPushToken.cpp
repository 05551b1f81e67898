// The device's push token registered with the service (once, until logout
// or an outdated login clears the mark), joining every room after login,
// and reconciling the stored groups with the rooms the service lists.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"
#include "im/manager/ImSettingsKeys.h"
#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/GlobalQueue.h"

#include <set>

using base::Value;
namespace keys = ImSettingsKeys;

namespace {

constexpr const char* kMyToken = "myToken";

// The reply reads as a success: status 200 and a JSON reply that does not
// say it failed ("ret" false or an "errcode" other than 0).
bool tokenAccepted(const base::HttpResponse& response) {
    auto reply = ImHttp::jsonReply(response);
    if (!reply) return false;
    if (reply->is_object()) {
        if (reply->contains("ret") && !ImHttp::retSucceeded(*reply)) return false;
        if (reply->contains("errcode") && !ImHttp::errcodeSucceeded(*reply)) return false;
    }
    return true;
}

}  // namespace

void KX_IMManager::sendPushtokenWithKey(const std::string& key) {
    const Value token = settings_->appObjectForKey(kMyToken);
    const Value saved = settings_->appObjectForKey(keys::kTokenSaved);
    if (saved.is_boolean() && saved.get<bool>()) return;
    const std::string text = token.is_string() ? token.get<std::string>() : std::string();
    if (key.empty() || text.empty()) return;
    sendServer(text, getLastJid(), getLastJid(), key);
}

void KX_IMManager::sendServer(const std::optional<std::string>& token, const std::string& userName,
                              const std::string&, const std::string& paramK) {
    const std::string user = ImPayload::userPart(userName);
    const auto at = userName.find('@');
    const std::string domain = at == std::string::npos ? std::string() : userName.substr(at + 1);
    const std::string url = httpRootHost() + "/person/setuserkey?" +
                            ImHttp::query({{"username", user},
                                           {"domain", domain},
                                           {"mackey", token.value_or("(null)")},
                                           {"u", user},
                                           {"k", paramK},
                                           {"os", "ios"},
                                           {"version", appVersion_}});
    const bool accepted = tokenAccepted(http_->send(ImHttp::get(url)));
    // Only a registration the service took counts: a failed one is tried
    // again at the next first sync.
    if (token && accepted) settings_->setAppObject(true, keys::kTokenSaved);
}

void KX_IMManager::quickLoginAllGroup() { xmpp_->quickJoinAllGroup(); }

void KX_IMManager::updateMyGroupList() {
    const Value rooms = xmpp_->queryAllRegisterdRooms();
    if (!rooms.is_array() || rooms.empty()) return;
    checkGroupList(rooms);
    Value rows = Value::array();
    std::vector<std::string> ids;
    for (const auto& room : rooms) {
        const std::string id = ImPayload::text(room, "groupId");
        if (id.empty()) continue;
        ids.push_back(id);
        rows.push_back(Value::array({id, ImPayload::userPart(id), 0}));
    }
    if (auto db = store()) db->bulkinsertGroups(rows);
    if (hooks_.updateMyGroupListCards) {
        base::GlobalQueue::shared()->async(guarded([ids](KX_IMManager& self) {
            if (self.hooks_.updateMyGroupListCards) self.hooks_.updateMyGroupListCards(ids);
        }));
    }
}

void KX_IMManager::checkGroupList(const Value& rooms) {
    auto db = store();
    if (!db || !rooms.is_array()) return;
    std::set<std::string> listed;
    for (const auto& room : rooms) listed.insert(ImPayload::text(room, "groupId"));
    const Value groups = db->getGroupList();
    if (!groups.is_array()) return;
    for (const auto& group : groups) {
        const std::string id = ImPayload::text(group, "GroupId");
        if (id.empty() || listed.count(id)) continue;
        db->deleteGroup(id);
        removeSessionById(id);
        db->removeRecentContact(id);
        db->deleteGroupMemberWithGroupId(id);
    }
}
