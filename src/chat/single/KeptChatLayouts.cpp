/*
 * Keeps laid-out text per conversation in a list with the latest kept first. keep replaces any
 * earlier entry for that conversation, drops records missing pictures, turns away empty or
 * oversized sets and then trims from the oldest end; handOut moves an entry's records into the
 * opening screen's cache and forgets the entry.
 */
#include "chat/single/KeptChatLayouts.h"

#include "general/markup/TextLayoutCache.h"
#include "toolkit/core/GuiThread.h"

#include <QCoreApplication>

#include <algorithm>

struct KeptChatLayouts::Kept {
    std::string conversation;
    std::unique_ptr<TextLayoutCache> layouts;
};

KeptChatLayouts::KeptChatLayouts(size_t conversations, size_t records)
    : maxConversations_(conversations), maxRecords_(records) {}

KeptChatLayouts::~KeptChatLayouts() {
    // Laid-out text goes only while the application is there; after it,
    // nothing is left to clean.
    if (!QCoreApplication::instance())
        for (Kept& kept : kept_) (void)kept.layouts.release();
}

void KeptChatLayouts::handOut(const std::string& conversation, TextLayoutCache& layouts) {
    TK_REQUIRE_GUI_THREAD();
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.conversation == conversation; });
    if (it == kept_.end()) return;
    layouts.takeRecordsFrom(*it->layouts);
    // The entry goes once handed out, so a second handOut for the same conversation leaves the
    // cache unchanged.
    kept_.erase(it);
}

void KeptChatLayouts::keep(const std::string& conversation, TextLayoutCache& layouts) {
    TK_REQUIRE_GUI_THREAD();
    auto it = std::find_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return k.conversation == conversation; });
    if (it != kept_.end()) kept_.erase(it);
    auto taken = std::make_unique<TextLayoutCache>();
    taken->takeRecordsFrom(layouts);
    taken->removeRecordsMissingPictures();
    // With the default limit of 2000, a conversation holding 2500 records is not kept, and its
    // records are destroyed with taken.
    if (taken->size() == 0 || taken->size() > maxRecords_) return;
    kept_.push_front(Kept{conversation, std::move(taken)});
    trim();
}

void KeptChatLayouts::clear() { kept_.clear(); }

size_t KeptChatLayouts::records() const {
    size_t total = 0;
    for (const Kept& kept : kept_) total += kept.layouts->size();
    return total;
}

void KeptChatLayouts::trim() {
    while (!kept_.empty() && (kept_.size() > maxConversations_ || records() > maxRecords_)) kept_.pop_back();
}
