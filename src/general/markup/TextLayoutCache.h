#pragma once
#include "general/markup/MessageFacts.h"
#include "general/markup/TextCellCache.h"

#include <QFont>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

// A screen's store of laid-out messages: one record per message id, kept
// for the body, direction, font and width it was made for. A request that
// differs in any of these (the user changed the chat font, the table became
// wider, the message was withdrawn) lays the message out again and replaces
// the record, so a stale size is never answered. Main thread.
class TextLayoutCache {
public:
    using Builder = std::function<TextCellCachePtr(const MessageFacts&, const QFont&, double width)>;

    // `builder` makes a record (a text cell's own rules); TextCellCache::build by default.
    explicit TextLayoutCache(Builder builder = nullptr);

    // The kept record when it was made for exactly this, else a new one.
    TextCellCachePtr cacheFor(const MessageFacts& message, const QFont& font, double width);
    // The kept record for exactly this, or null; never lays out.
    TextCellCachePtr find(const MessageFacts& message, const QFont& font, double width) const;
    // Keeps a record (one given a framesetter by its label, say) for exactly this.
    void updateTextCache(const MessageFacts& message, const QFont& font, double width, TextCellCachePtr record);

    // Forgets a message (an emoticon or picture of it arrived).
    void removeMessage(const std::string& messageId);
    // Forgets the messages laid out while a picture of theirs was missing.
    void removeRecordsMissingPictures();
    void clear();

    // What every record depends on besides its message, font and width
    // (the chat colours, say): setting another look drops the records.
    void setLook(const QString& look);
    const QString& look() const { return look_; }

    // Takes the records of `other` and their look (`other` is left empty);
    // the records this cache had go. Records move between a screen and
    // whoever keeps them while no screen shows them.
    void takeRecordsFrom(TextLayoutCache& other);
    size_t size() const { return entries_.size(); }
    // Records made so far (how often a message was laid out).
    size_t layoutCount() const { return layouts_; }

private:
    struct Entry {
        std::string body;
        int32_t direction = 0;
        QFont font;
        int width = 0;  // in 1/64 point
        TextCellCachePtr record;
    };
    static int widthKey(double width);
    static const std::string& idOf(const MessageFacts& message);
    bool matches(const Entry& entry, const MessageFacts& message, const QFont& font, double width) const;

    Builder builder_;
    std::unordered_map<std::string, Entry> entries_;
    QString look_;
    size_t layouts_ = 0;
};
