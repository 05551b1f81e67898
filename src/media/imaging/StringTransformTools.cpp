/*
 * Formats byte counts as short size texts: divide by 1024 while the value is above 1000, print two
 * decimals, then optionally cut the number so number and unit fit a length.
 */
#include "media/imaging/StringTransformTools.h"

#include <cstdio>

namespace {

const char* const kSizeUnits[] = {"B", "KB", "MB", "G", "TB"};

std::string twoDecimals(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", x);
    return text;
}

}  // namespace

std::string StringTransformTools::CapacityTransformStrWithSize(int64_t size) {
    return CapacityTransformStrWithSizeWithStrLenght(size, 0);
}

std::string StringTransformTools::CapacityTransformStrWithSizeWithStrLenght(int64_t size, uint64_t length) {
    double x = static_cast<double>(size);
    int n = 0;
    // 1,500,000 divides to 1464.84 and then to 1.43, giving "1.43MB"; the cap of four divisions
    // stops at the last unit in the table.
    if (size > 1000) {
        do {
            ++n;
            x /= 1024;
        } while (n < 4 && x > 1000);
    }
    const std::string unit = kSizeUnits[n];
    std::string number = twoDecimals(x);
    // Limits of 1 or 2 are ignored; with length 5, "1.50KB" becomes "1.5KB", and with 4 the number
    // is cut to "1.", whose dot is dropped, giving "1KB".
    if (length >= 3) {
        const uint64_t room = length > unit.size() ? length - unit.size() : 0;
        if (number.size() > room) number = number.substr(0, static_cast<size_t>(room));
        if (!number.empty() && number.back() == '.') number.pop_back();
    }
    return number + unit;
}
