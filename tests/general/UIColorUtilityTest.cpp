/*
 * Checks the colour helpers: building a colour from a hex number and an opacity, the fixed named
 * palette, and the four chat bubble colours read from a dictionary in the user cache under
 * kChatColorInfo. The bubble tests save such a dictionary through the cache manager's shared
 * instance, then call each bubble operation and compare every component with expectColour. The
 * defaults test relies on nothing having been saved when a test starts.
 */
#include "general/categories/UIColorUtility.h"

#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Channels from 0 to 255, alpha from 0 to 1.
struct Rgba {
    int red, green, blue;
    double alpha;
};

// Compares both the float and the integer form of each channel, so a colour whose integers match
// but whose floats drift still fails.
void expectColour(const QColor& colour, Rgba expected)
{
    // Components are kept as floats from 0 to 1.
    EXPECT_NEAR(colour.redF(), expected.red / 255.0, 1e-6);
    EXPECT_NEAR(colour.greenF(), expected.green / 255.0, 1e-6);
    EXPECT_NEAR(colour.blueF(), expected.blue / 255.0, 1e-6);
    EXPECT_EQ(colour.red(), expected.red);
    EXPECT_EQ(colour.green(), expected.green);
    EXPECT_EQ(colour.blue(), expected.blue);
    // Alpha is held to a looser tolerance than the colour channels.
    EXPECT_NEAR(colour.alphaF(), expected.alpha, 1e-4);
}

TEST(Colours, FromHexAndOpacity)
{
    struct Case {
        const char* name;
        int64_t hex;
        double alpha;
        Rgba expected;
    };
    // Only the low 24 bits count: 0x1FFFFFF and -1 (all bits set) both give white. An opacity of 3
    // is held at 1.
    const Case cases[] = {
        {"bubble green", 0x3CC97C, 1, {60, 201, 124, 1}},
        {"bits above 24 ignored", 0x1FFFFFF, 1, {255, 255, 255, 1}},
        {"negative hex keeps its low bits", -1, 1, {255, 255, 255, 1}},
        {"half opaque", 0x5C6C96, 0.5, {92, 108, 150, 0.5}},
        {"transparent black", 0, 0, {0, 0, 0, 0}},
        {"opacity above one held at one", 0x102030, 3, {16, 32, 48, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is named in the trace, so a failure shows which one.
        expectColour(UIColorUtility::colorWithHex(c.hex, c.alpha), c.expected);
    }
}

TEST(Colours, NamedPalette)
{
    struct Case {
        const char* name;
        QColor (*colour)();
        QRgb value;
    };
    const Case cases[] = {
        {"velkoBlueColor", UIColorUtility::velkoBlueColor, 0x1BA9BA},
        {"velkoRedColor", UIColorUtility::velkoRedColor, 0xFF4500},
        {"velkoGrayColor", UIColorUtility::velkoGrayColor, 0xC7CED4},
        {"spectralColorWhiteColor", UIColorUtility::spectralColorWhiteColor, 0xFFFFFF},
        {"spectralColorLightColor", UIColorUtility::spectralColorLightColor, 0xEEF2F4},
        {"spectralColorGrayDarkColor", UIColorUtility::spectralColorGrayDarkColor, 0x333333},
        {"spectralColorGrayColor", UIColorUtility::spectralColorGrayColor, 0xDBE0E6},
        {"spectralColorGrayBlueColor", UIColorUtility::spectralColorGrayBlueColor, 0x597A96},
        {"spectralColorDarkBlueColor", UIColorUtility::spectralColorDarkBlueColor, 0x275482},
        {"spectralColorBlueColor", UIColorUtility::spectralColorBlueColor, 0x29B8E7},
        {"spectralColorLightBlueColor", UIColorUtility::spectralColorLightBlueColor, 0x90D9ED},
        {"zarvoSplitLineColor", UIColorUtility::zarvoSplitLineColor, 0xD1D1D1},
        {"zarvoTableDefaultColor", UIColorUtility::zarvoTableDefaultColor, 0xF4F4F4},
        {"zarvoTextBlackColor", UIColorUtility::zarvoTextBlackColor, 0x333333},
        {"zarvoTextLightColor", UIColorUtility::zarvoTextLightColor, 0x999999},
        {"zarvoReplyUserNameColor", UIColorUtility::zarvoReplyUserNameColor, 0x5C6C96},
        {"zarvoIconNomalColor", UIColorUtility::zarvoIconNomalColor, 0xA9B7B7},
        {"zarvoIconSelectColor", UIColorUtility::zarvoIconSelectColor, 0x11CD6E},
        {"zarvoChatBgColor", UIColorUtility::zarvoChatBgColor, 0xF4F4F4},
        // Pure blue, not a platform tint.
        {"zarvoTextSelectedColor", UIColorUtility::zarvoTextSelectedColor, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QColor colour = c.colour();
        // The alpha byte is masked off from rgb() before the value is compared.
        EXPECT_EQ(colour.rgb() & 0xFFFFFF, c.value);
        // Every palette colour is fully opaque.
        EXPECT_EQ(colour.alpha(), 255);
    }
}

class BubbleColours : public ::testing::Test {
protected:
    void save(const base::Value& info)
    {
        // The whole dictionary is stored under the single key kChatColorInfo.
        ZarvoUserCacheManager::shareInstance().setAppObject(info, UIColorUtility::kChatColorInfo);
    }

    // One entry: a hex number under "colorHex" and an opacity under "alpha".
    static base::Value entry(int64_t hex, double alpha) { return {{"colorHex", hex}, {"alpha", alpha}}; }

    TempHome home_;
};

TEST_F(BubbleColours, DefaultsWhileNothingIsSaved)
{
    // The right bubble defaults to 0x3CC97C with white text; the left bubble is white with black
    // text.
    expectColour(UIColorUtility::rightBallocColor(), {0x3C, 0xC9, 0x7C, 1});
    expectColour(UIColorUtility::rightBallocFontColor(), {255, 255, 255, 1});
    expectColour(UIColorUtility::leftBallocColor(), {255, 255, 255, 1});
    expectColour(UIColorUtility::leftBallocFontColor(), {0, 0, 0, 1});
}

TEST_F(BubbleColours, EachOperationReadsItsOwnEntryOnEveryCall)
{
    // The "kMy" keys feed the right bubble and the "kOther" keys feed the left one.
    save({{"kMyBubbleColor", entry(0x5C6C96, 0.5)},
          {"kMyFontColor", entry(0x111111, 1)},
          {"kOtherBubbleColor", entry(0x222222, 0.25)},
          {"kOtherFontColor", entry(0x333333, 0.75)}});
    expectColour(UIColorUtility::rightBallocColor(), {0x5C, 0x6C, 0x96, 0.5});
    expectColour(UIColorUtility::rightBallocFontColor(), {0x11, 0x11, 0x11, 1});
    expectColour(UIColorUtility::leftBallocColor(), {0x22, 0x22, 0x22, 0.25});
    expectColour(UIColorUtility::leftBallocFontColor(), {0x33, 0x33, 0x33, 0.75});

    // Nothing is cached: the next call shows a new choice.
    save({{"kMyBubbleColor", entry(0xFF0000, 1)},
          {"kMyFontColor", entry(0x111111, 1)},
          {"kOtherBubbleColor", entry(0x222222, 0.25)},
          {"kOtherFontColor", entry(0x333333, 0.75)}});
    // Only the right bubble's entry changed, and the new colour shows at once.
    expectColour(UIColorUtility::rightBallocColor(), {255, 0, 0, 1});
}

TEST_F(BubbleColours, MalformedOrMissingEntriesOfASavedDictionaryReadAsTheirDefaults)
{
    // Numbers stored as texts still read.
    save({{"kMyBubbleColor", {{"colorHex", "6057110"}, {"alpha", "0.5"}}},
          {"kMyFontColor", {{"colorHex", 0x111111}}}});
    expectColour(UIColorUtility::rightBallocColor(), {0x5C, 0x6C, 0x96, 0.5});
    // A font entry without "alpha" falls back to the whole default, not to 0x111111.
    expectColour(UIColorUtility::rightBallocFontColor(), {255, 255, 255, 1});
    // The missing left entry reads as the default white.
    expectColour(UIColorUtility::leftBallocColor(), {255, 255, 255, 1});
}

TEST_F(BubbleColours, ASavedValueThatIsNoDictionaryGivesTheDefaults)
{
    // A plain string instead of a dictionary gives every bubble its default.
    save("green");
    expectColour(UIColorUtility::rightBallocColor(), {0x3C, 0xC9, 0x7C, 1});
    expectColour(UIColorUtility::leftBallocFontColor(), {0, 0, 0, 1});
}

}  // namespace
