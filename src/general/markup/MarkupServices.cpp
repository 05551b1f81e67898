/*
 * Keeps the three shared services in one registry guarded by a mutex. Each getter hands out a copy
 * of the shared_ptr under the lock, so a caller keeps the service it got even if a setter replaces
 * it meanwhile. A setter given null puts back the default: NoEmotions, DataControllerResources or
 * NoSession. reset() calls the three setters in turn, each taking the lock on its own, so a reader
 * running between them may see old and new services mixed.
 */
#include "general/markup/MarkupServices.h"

#include "general/markup/DataControllerResources.h"

#include <mutex>

namespace {

// Answers every shortcut with nothing, ignores download requests and reports an empty folder, so
// callers find no emoticons.
class NoEmotions : public EmotionLookup {
public:
    std::optional<std::string> getEmotionImagePathForShortCut(const std::string&,
                                                              const std::optional<std::string>&) override
    {
        return std::nullopt;
    }
    void getEmotionImageFromHttpForPkId(const std::optional<std::string>&, const std::string&,
                                        const std::string&) override
    {
    }
    std::string emotionResourcePath() const override { return {}; }
};

// Reports nobody signed in: no user name or nickname, an empty key, jid and file root, and a null
// user row.
class NoSession : public SessionFacts {
public:
    std::optional<std::string> getLastUserName() override { return std::nullopt; }
    std::string myRemotelogginKey() override { return {}; }
    std::string getLastJid() override { return {}; }
    std::optional<std::string> myNickname() override { return std::nullopt; }
    std::string innerFileHttpHost() override { return {}; }
    base::Value getUserInfoByUserId(const std::string&) override { return nullptr; }
};

struct Registry {
    std::mutex mutex;
    std::shared_ptr<EmotionLookup> emotions = std::make_shared<NoEmotions>();
    std::shared_ptr<ResourceCache> resources = std::make_shared<DataControllerResources>();
    std::shared_ptr<SessionFacts> session = std::make_shared<NoSession>();
};

// A function-local static, so the registry and its defaults are built on first use, and the
// language makes that first construction thread-safe.
Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

std::shared_ptr<EmotionLookup> MarkupServices::emotions()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().emotions;
}

std::shared_ptr<ResourceCache> MarkupServices::resources()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().resources;
}

std::shared_ptr<SessionFacts> MarkupServices::session()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return registry().session;
}

void MarkupServices::setEmotions(std::shared_ptr<EmotionLookup> service)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().emotions = service ? std::move(service) : std::make_shared<NoEmotions>();
}

void MarkupServices::setResources(std::shared_ptr<ResourceCache> service)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().resources = service ? std::move(service) : std::make_shared<DataControllerResources>();
}

void MarkupServices::setSession(std::shared_ptr<SessionFacts> service)
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    registry().session = service ? std::move(service) : std::make_shared<NoSession>();
}

void MarkupServices::reset()
{
    setEmotions(nullptr);
    setResources(nullptr);
    setSession(nullptr);
}
