#pragma once
#include <cstdint>
#include <string>

// The short size texts shown for pictures and videos before they are sent.
class StringTransformTools {
public:
    // The byte count scaled by 1024 while it is above 1000 (at most four
    // times) with two decimals and its unit: "1.50KB", "1000.00B", "-1.00B".
    static std::string CapacityTransformStrWithSize(int64_t size);
    // The same with at most `length` characters (0: no limit).
    static std::string CapacityTransformStrWithSizeWithStrLenght(int64_t size, uint64_t length);
};
