#pragma once
#include "general/markup/LinkResult.h"

#include <QString>

#include <cstdint>
#include <vector>

// Finds links (web addresses, bare domains, mail addresses) and phone
// numbers in a text, in text order, with their ranges in UTF-16 units.
// A link without a scheme gets "http://", a mail address "mailto:".
class DataDetector {
public:
    explicit DataDetector(uint64_t types) : types_(types) {}

    uint64_t types() const { return types_; }
    std::vector<LinkResult> matchesInString(const QString& text) const;

private:
    uint64_t types_;
};
