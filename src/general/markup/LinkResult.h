#pragma once
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>

// Text-checking types, as a set of bits: what a link result is, and what the
// rich text label finds by itself.
namespace TextCheckingType {
constexpr uint64_t kLink = 1ull << 5;          // 32
constexpr uint64_t kPhoneNumber = 1ull << 11;  // 2048
}  // namespace TextCheckingType

// One link of a rich text: a range of UTF-16 code units of the text and what
// it points to. A link text that is no valid address has no URL.
struct LinkResult {
    uint64_t resultType = TextCheckingType::kLink;
    int location = 0;
    int length = 0;
    std::optional<QUrl> url;
    QString phoneNumber;  // phone-number results only

    bool contains(int index) const { return location <= index && index < location + length; }
    bool sameRange(const LinkResult& other) const {
        return location == other.location && length == other.length;
    }
    bool intersects(int start, int count) const {
        return location < start + count && start < location + length;
    }
};
