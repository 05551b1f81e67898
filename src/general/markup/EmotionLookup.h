#pragma once
#include <optional>
#include <string>

// What the mark-up parser asks of the emoticon service: the image file of a
// shortcut, a background fetch of a missing one (announced with the sign key
// once stored), and the folder all emoticon images live in. The emoticon
// service implements it; until one is installed no emoticon is found.
class EmotionLookup {
public:
    virtual ~EmotionLookup() = default;

    // Absolute path of the emoticon's image file, or nothing.
    virtual std::optional<std::string> getEmotionImagePathForShortCut(const std::string& shortcut,
                                                                      const std::optional<std::string>& pkId) = 0;
    virtual void getEmotionImageFromHttpForPkId(const std::optional<std::string>& pkId, const std::string& shortcut,
                                                const std::string& signKey) = 0;
    // The emoticon store; images outside it are never read.
    virtual std::string emotionResourcePath() const = 0;
};
