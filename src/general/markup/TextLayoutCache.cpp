/*
 * Keeps one laid-out record per message, keyed by the message id, or by the body when the id is
 * empty. A record is returned only when the body, direction, font and width key it was stored with
 * all match the request. On a miss, cacheFor runs the builder, counts the layout and stores the
 * result in place of the old entry. clear and setLook drop every record, removeMessage drops one,
 * and takeRecordsFrom moves a whole set of records from one cache to another.
 */
#include "general/markup/TextLayoutCache.h"

#include "toolkit/core/GuiThread.h"

#include <cmath>

// With no builder given, TextCellCache::build is used, so builder_ is never empty when cacheFor
// calls it.
TextLayoutCache::TextLayoutCache(Builder builder) : builder_(builder ? std::move(builder) : Builder(TextCellCache::build))
{
}

int TextLayoutCache::widthKey(double width)
{
    // Rounds to the nearest 1/64 point after clamping negatives to 0. For example, 300.004 × 64 =
    // 19200.256 rounds to 19200, the same key as 300.0, so widths closer than 1/128 point share a
    // record. A width of -5 keys as 0.
    return static_cast<int>(std::lround(std::max(width, 0.0) * 64));
}

// The returned reference points into `message`, so it is only valid while that message lives.
const std::string& TextLayoutCache::idOf(const MessageFacts& message)
{
    // A message without an id is known by its body.
    return message.messageId.empty() ? message.message : message.messageId;
}

bool TextLayoutCache::matches(const Entry& entry, const MessageFacts& message, const QFont& font, double width) const
{
    // The body is compared too, so an entry under the same id whose text has changed misses and is
    // laid out again.
    return entry.width == widthKey(width) && entry.direction == message.messageDirection &&
           entry.body == message.message && entry.font == font;
}

TextCellCachePtr TextLayoutCache::find(const MessageFacts& message, const QFont& font, double width) const
{
    // There is only one entry per id, so a record made at another width is replaced rather than
    // kept alongside.
    auto it = entries_.find(idOf(message));
    if (it == entries_.end() || !matches(it->second, message, font, width)) {
        return nullptr;
    }
    return it->second.record;
}

TextCellCachePtr TextLayoutCache::cacheFor(const MessageFacts& message, const QFont& font, double width)
{
    TK_REQUIRE_GUI_THREAD();
    if (TextCellCachePtr kept = find(message, font, width)) {
        return kept;
    }
    // The builder may return null. It is still counted in layouts_, but updateTextCache stores
    // nothing, so the next request builds again.
    TextCellCachePtr record = builder_(message, font, width);
    ++layouts_;
    updateTextCache(message, font, width, record);
    return record;
}

void TextLayoutCache::updateTextCache(const MessageFacts& message, const QFont& font, double width,
                                      TextCellCachePtr record)
{
    if (!record) {
        return;
    }
    // Assigning by id overwrites any earlier entry for the same message.
    entries_[idOf(message)] = Entry{message.message, message.messageDirection, font, widthKey(width), std::move(record)};
}

void TextLayoutCache::removeMessage(const std::string& messageId)
{
    entries_.erase(messageId);
}

void TextLayoutCache::removeRecordsMissingPictures()
{
    // This dereferences each record without a check. That holds because updateTextCache never
    // stores a null record.
    std::erase_if(entries_, [](const auto& entry) { return entry.second.record->missingPictures; });
}

void TextLayoutCache::clear()
{
    entries_.clear();
}

void TextLayoutCache::setLook(const QString& look)
{
    // Setting the same look again keeps the records; any other look drops them all.
    if (look == look_) {
        return;
    }
    look_ = look;
    entries_.clear();
}

void TextLayoutCache::takeRecordsFrom(TextLayoutCache& other)
{
    // Without this guard, moving the map into itself would leave this cache empty.
    if (&other == this) {
        return;
    }
    entries_ = std::move(other.entries_);
    // A moved-from map has a valid but unspecified state, so it is cleared explicitly to leave
    // `other` empty.
    other.entries_.clear();
    // The look travels with the records it was made under. layouts_ is not moved, so each cache
    // keeps its own count.
    look_ = other.look_;
}
