#include "input/common/PlainFileName.h"

bool PlainFileName::isValid(std::string_view name)
{
    if (name.empty() || name.front() == '.') {
        return false;
    }
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}
