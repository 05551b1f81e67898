#pragma once
#include "general/markup/EmotionLookup.h"

class EmotionManager;

// The emoticon store as the message mark-up asks it: the image file of a
// shortcut, the fetch of one the device lacks (announced with the message id
// as sign key), and the store's folder. The application installs it with
// MarkupServices::setEmotions at start-up.
class EmotionMarkupLookup : public EmotionLookup {
public:
    // `manager` must outlive this (the shared manager does).
    explicit EmotionMarkupLookup(EmotionManager& manager);

    std::optional<std::string> getEmotionImagePathForShortCut(const std::string& shortcut,
                                                              const std::optional<std::string>& pkId) override;
    void getEmotionImageFromHttpForPkId(const std::optional<std::string>& pkId, const std::string& shortcut,
                                        const std::string& signKey) override;
    std::string emotionResourcePath() const override;

private:
    EmotionManager& manager_;
};
