/*
 * Forwards each of the three EmotionLookup calls unchanged to the referenced EmotionManager. The
 * image fetch drops the future that the manager returns, so the caller learns of the result only
 * through the image-loaded notification.
 */
#include "input/emotion/EmotionMarkupLookup.h"

#include "input/emotion/EmotionManager.h"

EmotionMarkupLookup::EmotionMarkupLookup(EmotionManager& manager) : manager_(manager) {}

std::optional<std::string> EmotionMarkupLookup::getEmotionImagePathForShortCut(const std::string& shortcut,
                                                                              const std::optional<std::string>& pkId)
{
    return manager_.getEmotionImagePathForShortCut(shortcut, pkId);
}

void EmotionMarkupLookup::getEmotionImageFromHttpForPkId(const std::optional<std::string>& pkId,
                                                         const std::string& shortcut, const std::string& signKey)
{
    // Runs in the background; the notification tells the cell.
    manager_.getEmotionImageFromHttpForPkId(pkId, shortcut, signKey);
}

std::string EmotionMarkupLookup::emotionResourcePath() const
{
    return manager_.emotionResourcePath();
}
