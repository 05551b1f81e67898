/*
 * Lower-cases UTF-8 text in three ICU steps: UTF-8 to UTF-16, full Unicode lower-casing in the
 * root locale, then back to UTF-8. If any step fails, only the ASCII letters of the original bytes
 * are lowered.
 */
#include "base/TextCase.h"

#include <unicode/ustring.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace base {

namespace {

// Each byte goes to std::tolower as unsigned char, because a negative char argument is undefined.
// The copy taken by value is edited in place.
std::string asciiLowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::string TextCase::lowercase(const std::string& utf8) {
    if (utf8.empty()) return utf8;
    const auto length = static_cast<int32_t>(utf8.size());
    // UTF-16 needs at most one unit per byte of UTF-8.
    std::vector<UChar> wide(utf8.size());
    int32_t wideLength = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8(wide.data(), static_cast<int32_t>(wide.size()), &wideLength, utf8.data(), length, &status);
    if (U_FAILURE(status)) return asciiLowercase(utf8);  // not UTF-8: keep the bytes

    // Full lower-casing can lengthen the text (İ becomes i and a dot).
    std::vector<UChar> lower(wide.size() + 16);
    int32_t lowerLength = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        status = U_ZERO_ERROR;
        lowerLength = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), wide.data(), wideLength,
                                   "", &status);
        // On overflow ICU reports the needed length in lowerLength, so the buffer is resized to
        // exactly that and the second attempt fits. Any other status ends the loop.
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        lower.resize(static_cast<size_t>(lowerLength));
    }
    if (U_FAILURE(status)) return asciiLowercase(utf8);

    // One UTF-16 unit becomes at most three UTF-8 bytes, and a surrogate pair's two units become
    // four, so three bytes per unit always suffices.
    std::string out(static_cast<size_t>(lowerLength) * 3, '\0');
    int32_t outLength = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &outLength, lower.data(), lowerLength, &status);
    if (U_FAILURE(status)) return asciiLowercase(utf8);
    out.resize(static_cast<size_t>(outLength));
    return out;
}

}  // namespace base
