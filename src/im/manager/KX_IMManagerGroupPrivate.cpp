// The head image of a group, composed from its members' head images in
// tiles, and the two offered history calls (one page of one-to-one or group
// history as the service sends it).
#include "im/manager/KX_IMManager.h"

#include "im/file/SafeFileName.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/ImPayload.h"
#include "im/model/GroupHeadImageLayout.h"
#include "im/platform/ImGraphics.h"
#include "im/service/ImHttp.h"

#include "store/IMDataManager.h"

#include "base/AtomicFile.h"
#include "base/SerialQueue.h"

#include <filesystem>
#include <limits>

using base::Value;

// Rebuilds a group's head image on the serial queue kGroupImageQueue. The queue is created once
// under queueMutex_ and kept in queues_, so rebuilds run one at a time.
void KX_IMManager::updateGroupImageByGroupId(const std::string& groupId) {
    base::QueuePtr queue;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        auto& made = queues_[kGroupImageQueue];
        if (!made) made = base::SerialQueue::create(kGroupImageQueue);
        queue = made;
    }
    queue->async(guarded([groupId](KX_IMManager& self) {
        auto db = self.store();
        // Without a store or a database instance, nothing is drawn, written or announced.
        if (!db || !db->dbInstance()) return;
        Value members = db->getGroupMember(groupId);
        if (!members.is_array()) members = Value::array();

        // The layout derives the tile count, each tile's rectangle and the canvas side from the
        // member count and the screen scale.
        const GroupHeadImageLayout layout(static_cast<int64_t>(members.size()), self.graphics_->screenScale());
        std::vector<ImGraphics::Tile> tiles;
        const std::string folder = self.imageCachePath();
        for (const auto& member : members) {
            // Reading stops once every tile is filled, so members beyond the tile count are never
            // looked up.
            if (static_cast<int>(tiles.size()) == layout.tiles()) break;
            const Value user = db->selectUserByIndex(ImPayload::text(member, "name"));
            const auto path = SafeFileName::inFolder(folder, ImPayload::text(user, "HeaderScr"));
            std::string bytes;
            // A member whose file name does not resolve inside the cache folder, or whose file
            // cannot be read or decoded, is skipped. The next member then fills the same tile.
            if (!path || base::AtomicFile::read(*path, bytes) != base::AtomicFile::ReadResult::Ok) continue;
            ImImagePtr picture = self.graphics_->decode(bytes);
            if (!picture) continue;
            const auto r = layout.tile(static_cast<int>(tiles.size()));
            tiles.push_back({{r.x, r.y, r.width, r.height}, picture});
        }
        const ImImagePtr fallback = self.defaultHeaderImage();
        // Empty tiles get the default head image. For example, with 4 tiles and 2 decoded
        // pictures, tiles 2 and 3 use the fallback.
        while (static_cast<int>(tiles.size()) < layout.tiles()) {
            const auto r = layout.tile(static_cast<int>(tiles.size()));
            tiles.push_back({{r.x, r.y, r.width, r.height}, fallback});
        }
        ImImagePtr image = self.graphics_->compose(layout.canvasSide(), self.graphics_->screenScale(), tiles);
        const std::string path = self.groupImagePath(groupId);
        if (!path.empty()) {
            std::error_code ec;
            // The old file is removed first and errors are ignored. If jpegData yields nothing, no
            // file is left, but the cache and the notification below still happen.
            std::filesystem::remove(path, ec);
            if (auto jpeg = self.graphics_->jpegData(image, 1.0)) base::AtomicFile::write(path, *jpeg, 0644);
        }
        {
            std::lock_guard<std::mutex> lock(self.cacheMutex_);
            // The cache is updated under cacheMutex_ before the update notification is posted.
            self.groupHeaderImageDic_[groupId] = image;
        }
        self.postLaterOnMain({ImNotifications::kGroupHeaderImageUpdate, groupId, nullptr, nullptr});
    }));
}

Value KX_IMManager::userChatlogWithFrom(const std::string& from, const std::string& to, int64_t version,
                                        int32_t count, int32_t direction) {
    // A version below 1 becomes now times 1000 in whole seconds: now 1700000000.5 gives
    // 1700000000000. A reply that is not an array gives a null Value.
    if (version < 1) version = static_cast<int64_t>(clock_->now()) * 1000;
    const std::string url = httpRootHost() + "/getcmsginfo?" +
                            ImHttp::query({{"server", getDomain()},
                                           {"c", "zarvo"},
                                           {"from", from},
                                           {"to", to},
                                           {"timestamp", std::to_string(version)},
                                           {"limitnum", std::to_string(count)},
                                           {"direction", std::to_string(direction)},
                                           {"u", getLastUserName().value_or("")},
                                           {"k", remoteKey()},
                                           {"p", "iphone"},
                                           {"v", appVersion_}});
    auto reply = ImHttp::jsonReply(http_->send(ImHttp::get(url)));
    return reply && reply->is_array() ? *reply : Value();
}

Value KX_IMManager::grouplogWithGroupName(const std::optional<std::string>& groupName, int64_t version,
                                          int32_t count, int32_t direction) {
    // Without a group name the result is null and no request is made.
    if (!groupName) return nullptr;
    // Here a version below 1 becomes now in whole seconds, with no factor of 1000.
    if (version < 1) version = static_cast<int64_t>(clock_->now());
    const std::string url = httpRootHost() + "/getmucmsg?" +
                            ImHttp::query({{"u", getLastUserName().value_or("")},
                                           {"k", remoteKey()},
                                           {"p", "iphone"},
                                           {"v", appVersion_}});
    const Value body{{"muc_name", *groupName},
                     {"timestamp", std::to_string(version)},
                     {"limitnum", std::to_string(count)},
                     {"direction", std::to_string(direction)},
                     {"client_type", "zarvo"}};
    auto reply = ImHttp::jsonObjectReply(http_->send(ImHttp::postJson(url, body)));
    // The result is null unless the reply carries an errcode equal to 0. Otherwise it is data, or
    // a null Value when data is absent.
    if (!reply || ImPayload::integer(*reply, "errcode") != 0 || !reply->contains("errcode")) return nullptr;
    return reply->contains("data") ? (*reply)["data"] : Value();
}
