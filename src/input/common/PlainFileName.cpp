/*
 * Hands the input layer's file-name check on to SafeFileName.
 */
#include "input/common/PlainFileName.h"

#include "im/file/SafeFileName.h"

bool PlainFileName::isValid(std::string_view name)
{
    return SafeFileName::isValid(name);
}
