/*
 * Turns text into its search index through one process-wide ICU transliterator, built on first use
 * and shared by every call under one mutex.
 */
#include "im/platform/PinyinIndex.h"

#include "base/Logger.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace {

// Transliterators are not thread-safe: one, used under a lock.
std::mutex& converterMutex() {
    static std::mutex mutex;
    return mutex;
}

icu::Transliterator* converter() {
    // Built once even when several threads make the first call together; a failed build is logged
    // that one time and the null is kept, so every later index is empty.
    static std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
            "Han-Latin; Latin-ASCII; Lower; [^a-z0-9] Remove", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            BLOG(Warn, "no pinyin converter: " << u_errorName(status));
            return std::unique_ptr<icu::Transliterator>();
        }
        return made;
    }();
    return instance.get();
}

}  // namespace

std::string PinyinIndex::of(const std::string& text) {
    // The lock is held across the transliteration, since every call shares the one converter.
    std::lock_guard<std::mutex> lock(converterMutex());
    icu::Transliterator* t = converter();
    if (!t) return {};
    // Text goes in as UTF-8, is rewritten in place by the rules, and comes back as UTF-8.
    icu::UnicodeString value = icu::UnicodeString::fromUTF8(text);
    t->transliterate(value);
    std::string out;
    value.toUTF8String(out);
    return out;
}
