// The numbers of the drawn parts that the IM layer keeps: the recording
// overlay's level thresholds, states and frames, and the tiles of the group
// head image.
#include "im/model/GroupHeadImageLayout.h"
#include "im/overlays/VoiceOverlayLayout.h"
#include "im/overlays/VoiceRecordingModel.h"

#include <gtest/gtest.h>

namespace layout_models_test {

TEST(VoiceRecordingModelTest, ThePowerPicksTheFirstThresholdItReaches) {
    // Each pair is a power and its expected level, checked on both sides of several boundaries:
    // 114.9 gives 1 and 115 gives 2, 144.9 gives 6 and 145 gives 7, and 160 stays at 7.
    const std::pair<float, int> cases[] = {{0, 1},     {114.9f, 1}, {115, 2}, {124.9f, 2}, {125, 3}, {130, 4},
                                           {134.9f, 4}, {135, 5},   {140, 6}, {144.9f, 6}, {145, 7}, {160, 7}};
    for (const auto& [power, level] : cases) {
        EXPECT_EQ(VoiceRecordingModel::levelForPower(power), level) << power;
    }
    EXPECT_EQ(VoiceRecordingModel::imageForLevel(7), "voiceRecording7.png");
}

TEST(VoiceRecordingModelTest, CancellingAndBackRestoresTheLevelShownBefore) {
    VoiceRecordingModel model;
    // There is no level image before recording begins; beginDoRecord starts at level 1.
    EXPECT_EQ(model.levelImage(), "");
    model.beginDoRecord();
    EXPECT_EQ(model.levelImage(), "voiceRecording1.png");
    // A power of 137 maps to level 5, which stays remembered while the cancel state hides the
    // level image.
    model.doImageUpdateWithVoicePower(137);
    model.voiceMaybeCancelWithState(true);
    EXPECT_TRUE(model.cancelVisible());
    EXPECT_FALSE(model.levelVisible());
    EXPECT_STREQ(model.hint(), "松开手指  取消发送");
    // Leaving the cancel state shows level 5 again instead of falling back to level 1.
    model.voiceMaybeCancelWithState(false);
    EXPECT_TRUE(model.levelVisible());
    EXPECT_EQ(model.levelImage(), "voiceRecording5.png");
    EXPECT_STREQ(model.hint(), "手指上滑  取消发送");
}

TEST(VoiceOverlayLayoutTest, FramesFollowTheSizeAtCreation) {
    using F = VoiceOverlayLayout::Frame;
    // At 150×150 the level image is centred, (150 − 60) / 2 = 45, as is the cancel icon, (150 −
    // 34) / 2 = 58. The hint label spans the full width at 150 − 45 = 105.
    EXPECT_EQ(VoiceOverlayLayout::levelImage(150, 150), (F{45, 30, 60, 90}));
    EXPECT_EQ(VoiceOverlayLayout::cancelIcon(150, 150), (F{58, 53, 34, 34}));
    EXPECT_EQ(VoiceOverlayLayout::hintLabel(150, 150), (F{0, 105, 150, 35}));
    EXPECT_EQ(VoiceOverlayLayout::tooShortIcon(150, 150), (F{45, 20, 60, 60}));
    EXPECT_EQ(VoiceOverlayLayout::tooShortLabel(150, 150), (F{0, 100, 150, 50}));
    // A zero size lays the parts out from nothing.
    EXPECT_EQ(VoiceOverlayLayout::levelImage(0, 0), (F{-30, 30, 60, 90}));
    EXPECT_EQ(VoiceOverlayLayout::hintLabel(0, 0), (F{0, -45, 0, 35}));
}

// There are 2 columns of 60 below 9 members (0 included) and 3 columns of 40 from 9 members up to
// 40. The gap follows the scale truncated (2.6 gives 2). The canvas is columns·side + (columns −
// 1)·gap, for example 3·40 + 2·2 = 124. The last tile sits at (columns − 1)·(side + gap), for
// example 2·(40 + 2) = 84.
TEST(GroupHeadImageLayoutTest, MemberCountAndScalePickTheTiles) {
    struct Case {
        int64_t members;
        double scale;
        int columns;
        double side, canvas;
        GroupHeadImageLayout::Rect last;
    } cases[] = {
        {0, 2, 2, 60, 122, {62, 62, 60, 60}},
        {8, 2, 2, 60, 122, {62, 62, 60, 60}},
        {8, 3, 2, 60, 123, {63, 63, 60, 60}},
        {9, 2, 3, 40, 124, {84, 84, 40, 40}},
        {40, 1, 3, 40, 122, {82, 82, 40, 40}},
        {3, 2.6, 2, 60, 122, {62, 62, 60, 60}},
    };
    for (const auto& c : cases) {
        const GroupHeadImageLayout layout(c.members, c.scale);
        SCOPED_TRACE(std::to_string(c.members) + " members at scale " + std::to_string(c.scale));
        EXPECT_EQ(layout.columns(), c.columns);
        EXPECT_EQ(layout.tiles(), c.columns * c.columns);
        EXPECT_EQ(layout.tileSide(), c.side);
        EXPECT_EQ(layout.canvasSide(), c.canvas);
        EXPECT_EQ(layout.tile(0), (GroupHeadImageLayout::Rect{0, 0, c.side, c.side}));
        EXPECT_EQ(layout.tile(layout.tiles() - 1), c.last);
    }
    // Tile 1 is the second tile of the first row: x = 60 + 2 = 62, y = 0.
    EXPECT_EQ(GroupHeadImageLayout(4, 2).tile(1), (GroupHeadImageLayout::Rect{62, 0, 60, 60}));
}

}  // namespace layout_models_test
