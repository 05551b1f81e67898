#include "service/EmoticonEndpoints.h"

#include "service/RecordedRequest.h"
#include "service/StandInResponse.h"
#include "service/StandInService.h"

EmoticonEndpoints::EmoticonEndpoints(StandInService& service) : service_(service) {}

void EmoticonEndpoints::setCredentials(const std::string& user, const std::string& key)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->keys[user] = key;
}

std::string EmoticonEndpoints::packPath(const std::string& pkgid)
{
    return "/file/v2/emo/d/z/" + pkgid;
}

std::string EmoticonEndpoints::imagePath(const std::optional<std::string>& pkgid, const std::string& shortcut)
{
    // For example, pack "p1" and shortcut "smile" give "/file/v2/emo/d/e/p1/smile/org"; with no
    // pack they give "/file/v2/emo/d/oe/smile/org".
    return pkgid ? "/file/v2/emo/d/e/" + *pkgid + "/" + shortcut + "/org" : "/file/v2/emo/d/oe/" + shortcut + "/org";
}

bool EmoticonEndpoints::State::allowed(const RecordedRequest& request)
{
    std::lock_guard<std::mutex> lock(mutex);
    // A request without "u" is looked up under the empty user name.
    const auto known = keys.find(request.queryValue("u").value_or(""));
    // A stored empty key never authorises, and a missing "k" never matches. With keys
    // {"ann":"s1"}, "?u=ann&k=s1" passes, while "?u=ann" and "?u=ann&k=s2" fail.
    return known != keys.end() && !known->second.empty() && request.queryValue("k") == known->second;
}

StandInResponse EmoticonEndpoints::State::serveBytes(const RecordedRequest& request, const std::string& bytes,
                                                     const std::string& contentType)
{
    if (!allowed(request)) return StandInResponse::json(R"({"ret":false,"errmsg":"bad key"})", 403);
    return StandInResponse::bytes(bytes, contentType);
}

void EmoticonEndpoints::install()
{
    auto state = state_;
    // The request is ignored: every call returns the whole catalogue array as it stands.
    service_.setHandler("GET", "/get_emotions.php", [state](const RecordedRequest&) {
        std::lock_guard<std::mutex> lock(state->mutex);
        return StandInResponse::json(state->catalogue.dump());
    });
    service_.setHandler("POST", "/file/v2/emo/u/z", [state](const RecordedRequest& request) {
        // The archive starts at the zip's first local header.
        const auto split = request.body.find(std::string("PK\x03\x04", 4));
        Upload upload;
        // Without the zip signature the whole body is parsed as the head and the archive stays
        // empty.
        upload.head = base::Value::parse(request.body.substr(0, split), nullptr, false);
        upload.archive = split == std::string::npos ? std::string() : request.body.substr(split);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->uploads.push_back(std::move(upload));
        return StandInResponse::json(R"({"ret":true})");
    });
}

void EmoticonEndpoints::addPack(const std::string& pkgid, const std::string& name, const std::string& archive,
                                const std::string& desc, const std::string& thumbnail)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->catalogue.push_back({{"pkgid", pkgid},
                                     {"name", name},
                                     {"desc", desc},
                                     {"thumb", service_.url("/thumb/" + pkgid + ".png")},
                                     {"file", service_.url(packPath(pkgid))}});
    }
    auto state = state_;
    // The archive bytes are captured by value, so the handler does not depend on the caller's
    // string.
    service_.setHandler("GET", packPath(pkgid), [state, archive](const RecordedRequest& request) {
        return state->serveBytes(request, archive, "application/zip");
    });
    // The thumbnail route skips serveBytes and needs no credentials. With no thumbnail the
    // catalogue still lists a "thumb" address, but no route serves it.
    if (!thumbnail.empty()) {
        service_.setHandler("GET", "/thumb/" + pkgid + ".png", [thumbnail](const RecordedRequest&) {
            return StandInResponse::bytes(thumbnail, "image/png");
        });
    }
}

void EmoticonEndpoints::addImage(const std::optional<std::string>& pkgid, const std::string& shortcut,
                                 const std::string& bytes)
{
    auto state = state_;
    service_.setHandler("GET", imagePath(pkgid, shortcut), [state, bytes](const RecordedRequest& request) {
        return state->serveBytes(request, bytes, "image/png");
    });
}

base::Value EmoticonEndpoints::catalogue() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Returns a copy taken under the lock, so callers never touch the shared array.
    return state_->catalogue;
}

std::vector<EmoticonEndpoints::Upload> EmoticonEndpoints::uploads() const
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->uploads;
}
