/*
 * Holds one emoticon's data and resolves its image names to the variant that fits the screen's
 * scale. The disk is checked once per name, until a setter resets it.
 */
#include "input/emotion/Emotion.h"

#include "toolkit/core/Screen.h"
#include "input/common/PathText.h"

#include <cmath>
#include <filesystem>

std::string Emotion::shortcut() const
{
    return "[" + shortcut_ + "]";
}

void Emotion::setShortcut(std::string shortcut)
{
    shortcut_ = std::move(shortcut);
}

std::string Emotion::file_org()
{
    // The resolved name overwrites the stored one, using the orgpath in effect at the first read.
    if (!fileOrgResolved_) {
        fileOrg_ = highResImageWithBaseFileName(fileOrg_, orgpath, screenFactor());
        fileOrgResolved_ = true;
    }
    return fileOrg_;
}

void Emotion::setFile_org(std::string name)
{
    fileOrg_ = std::move(name);
    fileOrgResolved_ = false;
}

std::string Emotion::file_fixed()
{
    if (!fileFixedResolved_) {
        fileFixed_ = highResImageWithBaseFileName(fileFixed_, "", screenFactor());
        fileFixedResolved_ = true;
    }
    return fileFixed_;
}

void Emotion::setFile_fixed(std::string name)
{
    fileFixed_ = std::move(name);
    fileFixedResolved_ = false;
}

std::string Emotion::highResImageWithBaseFileName(const std::string& name, const std::string& basePath, int factor)
{
    for (;;) {
        const std::string candidate = PathText::deletingPathExtension(name) + "@" + std::to_string(factor) + "x." +
                                      PathText::pathExtension(name);
        std::error_code ec;
        // The error code makes a failed check count as a missing file instead of throwing. A hit
        // returns the bare name, not the joined path.
        if (std::filesystem::is_regular_file(PathText::appendingPathComponent(basePath, candidate), ec)) {
            return candidate;
        }
        if (factor - 1 < 2) return name;
        --factor;
    }
}

int Emotion::screenFactor()
{
    // Truncates: a scale of 1.5 gives 1.
    return int(toolkit::Screen::scale());
}
