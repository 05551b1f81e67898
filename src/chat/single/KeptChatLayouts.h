#pragma once
#include <cstddef>
#include <list>
#include <memory>
#include <string>

class TextLayoutCache;

// The laid-out texts of the one-to-one chats closed last, so that opening
// one of them again lays out only what changed since. A screen takes its
// conversation's records as it opens (from then on they are its own: no two
// screens ever hold one record) and gives them back when it goes.
//
// Bounded: the records of at most `conversations` conversations and
// `records` records in all; the conversations closed longest ago go first,
// and one that alone holds more than `records` is not kept. A record laid out
// while a picture of it was still missing is not kept either: the next open
// lays it out with the picture. Records made under another look (chat
// colours, font) are dropped by the screen that takes them. Main thread.
class KeptChatLayouts {
public:
    static constexpr size_t kConversations = 8;
    static constexpr size_t kRecords = 2000;

    explicit KeptChatLayouts(size_t conversations = kConversations, size_t records = kRecords);
    ~KeptChatLayouts();
    KeptChatLayouts(const KeptChatLayouts&) = delete;
    KeptChatLayouts& operator=(const KeptChatLayouts&) = delete;

    // Moves the records kept for `conversation` into `layouts`, which keeps
    // its own when none are kept.
    void handOut(const std::string& conversation, TextLayoutCache& layouts);
    // Takes the records of `layouts` (left empty) as those of `conversation`.
    void keep(const std::string& conversation, TextLayoutCache& layouts);
    void clear();

    size_t conversations() const { return kept_.size(); }
    size_t records() const;

private:
    struct Kept;
    void trim();

    size_t maxConversations_;
    size_t maxRecords_;
    std::list<Kept> kept_;  // the last kept first
};
