#pragma once
#include "general/markup/EmotionLookup.h"
#include "general/markup/ResourceCache.h"
#include "general/markup/SessionFacts.h"

#include <memory>

// Where the text and bubble views reach the services of other layers: the
// emoticon service, the resource cache and the session. The resource cache
// is the IM layer's from the start; the application installs the emoticon
// service and the session at start-up, until then they are empty (no
// emoticons, nobody signed in). Tests install stand-ins.
class MarkupServices {
public:
    static std::shared_ptr<EmotionLookup> emotions();
    static std::shared_ptr<ResourceCache> resources();
    static std::shared_ptr<SessionFacts> session();

    // Null puts the empty service back.
    static void setEmotions(std::shared_ptr<EmotionLookup> service);
    static void setResources(std::shared_ptr<ResourceCache> service);
    static void setSession(std::shared_ptr<SessionFacts> service);
    static void reset();
};
