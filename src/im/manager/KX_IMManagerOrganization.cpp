// The organisation tree of a merchant account: fetched from the service,
// flattened into the user table (one row per member with its department
// path), and kept as the root of the contacts tree.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"

using base::Value;

namespace {

// Name given to the root of the contacts tree that `friendInfoDic_` keeps. Row paths start from
// the fetched tree's own "D" instead, so this name appears in no row.
constexpr const char* kLiveRootName = "PirunStaff";

// "N", or "W" when "N" is null or empty.
std::string shownName(const Value& entry) {
    const std::string name = ImPayload::text(entry, "N");
    return name.empty() ? ImPayload::text(entry, "W") : name;
}

}  // namespace

std::optional<std::string> KX_IMManager::updateOrganizationalStructure() {
    // Only merchant accounts have an organisation; any other account gets nullopt and no request
    // is sent.
    if (!isMerchant_.load()) return std::nullopt;
    const std::string user = getLastUserName().value_or("");
    const std::string form = ImHttp::query({{"strid", user}, {"u", user}, {"k", remoteKey()}});
    const std::string url = httpRootHost() + "/get_dep_info?" + ImHttp::query({{"p", "iphone"}, {"v", appVersion_}});
    const base::HttpResponse response = http_->send(ImHttp::postForm(url, form));
    // A transport error or a non-200 status leaves both the contacts tree and the user table as
    // they were.
    if (!response.error.empty() || response.status != 200) return std::nullopt;
    // Parsed without exceptions, so a malformed body fails `is_object` and the cache is still
    // replaced by a root holding only "D".
    const Value tree = Value::parse(response.body, nullptr, false);
    Value root{{"D", kLiveRootName}};
    if (tree.is_object()) {
        updatePirunUserList(tree);
        // Only the top-level "SD" list goes into the contacts tree; members in the top node's own
        // "UL" reach the user table only.
        if (tree.contains("SD")) root["SD"] = tree["SD"];
    }
    {
        std::lock_guard<std::mutex> lock(cacheMutex_);
        // The tree is swapped in under `cacheMutex_`, so readers see either the old tree or the
        // new one whole.
        friendInfoDic_ = std::move(root);
    }
    return response.body;
}

void KX_IMManager::updatePirunUserList(const Value& tree) {
    Value rows = Value::array();
    decodeTreeWithDic(tree, rows, "");
    // An empty roster writes nothing, so the rows already in the table stay.
    if (rows.empty()) return;
    if (auto db = store()) db->bulkInsertUserInfos(rows);
}

void KX_IMManager::decodeTreeWithDic(const Value& tree, Value& rosterList, const std::string& descInfo) {
    if (!tree.is_object()) return;
    // The path grows depth-first. A root "A" with a sub-department "B" gives "A/" to root members
    // and "A/B/" to members of "B". A node without "D" adds just "/".
    const std::string path = descInfo + ImPayload::text(tree, "D") + "/";
    auto users = tree.find("UL");
    if (users != tree.end() && users->is_array()) {
        for (const auto& entry : *users) {
            const std::string user = ImPayload::text(entry, "U");
            // Entries without a "U" are dropped.
            if (user.empty()) continue;
            rosterList.push_back(Value{{"U", user}, {"N", shownName(entry)}, {"D", path}});
        }
    }
    auto departments = tree.find("SD");
    if (departments != tree.end() && departments->is_array()) {
        for (const auto& department : *departments) decodeTreeWithDic(department, rosterList, path);
    }
}
