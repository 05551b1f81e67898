/*
 * Converts UTF-8 text through one lazily built ICU transliterator shared by all threads and
 * guarded by its mutex; if the transliterator cannot be created, the text is only lower-cased.
 * Every ASCII byte that is not a letter or digit is then dropped, while bytes 0x80 and above pass
 * through, so non-ASCII characters stay whole.
 */
#include "base/PinyinConverter.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace base {

namespace {

// ICU transliterators are not safe for concurrent use: one, under a lock.
struct Shared {
    std::mutex mutex;
    std::unique_ptr<icu::Transliterator> transliterator;
    Shared() {
        UErrorCode status = U_ZERO_ERROR;
        transliterator.reset(icu::Transliterator::createInstance(
            "Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
        // On failure the pointer is left null, and toPinyin falls back to toLower.
        if (U_FAILURE(status)) transliterator.reset();
    }
};

Shared& shared() {
    static Shared s;
    return s;
}

}  // namespace

std::string PinyinConverter::toPinyin(const std::string& utf8) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    Shared& s = shared();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.transliterator) s.transliterator->transliterate(text);
        else text.toLower();
    }
    std::string converted;
    text.toUTF8String(converted);
    // Syllables run together: blanks, apostrophes and marks go.
    std::string out;
    for (size_t i = 0; i < converted.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(converted[i]);
        // For example, "zhang wei" becomes "zhangwei".
        if (c >= 0x80 || std::isalnum(c)) out += static_cast<char>(c);
    }
    return out;
}

}  // namespace base
