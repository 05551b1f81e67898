// The four chat colours: stored entries read as they are, a malformed or
// missing entry as its own default, the others unaffected.
#include "general/appearance/ChatColors.h"
#include "general/categories/UIColorUtility.h"

#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Entry = ChatColors::Entry;

// Replaces the whole colour dictionary under ChatColors::kChatColorInfo in the shared user cache,
// so each call drops any entry that the previous save stored and the new dictionary leaves out.
void save(const base::Value& info)
{
    ZarvoUserCacheManager::shareInstance().setAppObject(info, ChatColors::kChatColorInfo);
}

// Takes both fields as base::Value rather than numbers, so the cases can store texts, booleans,
// null and out-of-range numbers as well as valid ones.
base::Value entry(const base::Value& hex, const base::Value& alpha) { return {{"colorHex", hex}, {"alpha", alpha}}; }

// One shape for the stored my-bubble entry that ChatColors must reject; name becomes the generated
// test's name.
struct MalformedCase {
    const char* name;
    base::Value myBubble;  // what is stored under "kMyBubbleColor"
};

// Lets gtest print a failing case by its name instead of dumping the stored value.
void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedEntries : public ::testing::TestWithParam<MalformedCase> {
protected:
    // Constructed before and destroyed after each case's body, so every case saves into the same
    // fresh setup.
    TempHome home_;
};

// Only the my-bubble entry is broken, and a valid other-font entry is stored beside it, so each
// case shows the rejection stays on its own key.
TEST_P(MalformedEntries, ReadAsTheirDefaultWhileTheOtherEntriesStay)
{
    save({{"kMyBubbleColor", GetParam().myBubble}, {"kOtherFontColor", entry(0x123456, 0.5)}});
    // The my-bubble default is 0x3CC97C at full alpha, unlike the white defaults of the font and
    // other-bubble entries.
    EXPECT_EQ(ChatColors::colour(Entry::MyBubble), (ChatColors::Colour{0x3CC97C, 1}));
    // rightBallocColor follows the same fallback, splitting the 24-bit value into channel bytes:
    // 0x3CC97C gives 0x3C, 0xC9, 0x7C.
    EXPECT_EQ(UIColorUtility::rightBallocColor(), QColor(0x3C, 0xC9, 0x7C));
    // The valid neighbour reads back exactly as saved, alpha 0.5 included.
    EXPECT_EQ(ChatColors::colour(Entry::OtherFont), (ChatColors::Colour{0x123456, 0.5}));
    // Entries not stored at all are their defaults too.
    EXPECT_EQ(ChatColors::colour(Entry::MyFont), (ChatColors::Colour{0xFFFFFF, 1}));
    EXPECT_EQ(ChatColors::colour(Entry::OtherBubble), (ChatColors::Colour{0xFFFFFF, 1}));
}

// Each case breaks one rule: not an object, a missing field, a colour outside 0 to 0xFFFFFF
// (0x1000000 is one past the top), negative or fractional, a colour given as words or a boolean,
// or alpha outside 0 to 1 or null; the lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedEntries,
    ::testing::Values(MalformedCase{"NotAnObject", base::Value("red")},
                      MalformedCase{"EmptyObject", base::Value::object()},
                      MalformedCase{"NoAlpha", base::Value{{"colorHex", 0xFF0000}}},
                      MalformedCase{"NoColour", base::Value{{"alpha", 1}}},
                      MalformedCase{"ColourTooLarge", entry(0x1000000, 1)},
                      MalformedCase{"NegativeColour", entry(-1, 1)},
                      MalformedCase{"FractionalColour", entry(12.5, 1)},
                      MalformedCase{"ColourIsWords", entry("red", 1)},
                      MalformedCase{"ColourIsBoolean", entry(true, 1)},
                      MalformedCase{"AlphaAboveOne", entry(0xFF0000, 2)},
                      MalformedCase{"AlphaBelowZero", entry(0xFF0000, -0.5)},
                      MalformedCase{"AlphaIsNull", entry(0xFF0000, nullptr)}),
    [](const auto& info) { return std::string(info.param.name); });

// Numeric texts count as numbers here: "1118481" is 0x111111 and "1" is alpha 1; 2236962.0 is
// 0x222222, and colour 0 and alpha 0 sit on the lower bounds and are accepted.
TEST(ChatColorsTest, WellFormedEntriesReadAsStoredNumericTextsIncluded)
{
    TempHome home;
    save({{"kMyBubbleColor", entry(0x5C6C96, 0.5)},
          {"kMyFontColor", entry("1118481", "1")},
          {"kOtherBubbleColor", entry(2236962.0, 0)},
          {"kOtherFontColor", entry(0, 1)}});
    EXPECT_EQ(ChatColors::colour(Entry::MyBubble), (ChatColors::Colour{0x5C6C96, 0.5}));
    EXPECT_EQ(ChatColors::colour(Entry::MyFont), (ChatColors::Colour{0x111111, 1}));
    EXPECT_EQ(ChatColors::colour(Entry::OtherBubble), (ChatColors::Colour{0x222222, 0}));
    EXPECT_EQ(ChatColors::colour(Entry::OtherFont), (ChatColors::Colour{0, 1}));
    // myBubbleColor builds its QColor from float channels, so the expectation divides each byte by
    // 255 the same way: 0x5C/255, 0x6C/255, 0x96/255 at alpha 0.5.
    EXPECT_EQ(ChatColors::myBubbleColor(), QColor::fromRgbF(0x5C / 255.0f, 0x6C / 255.0f, 0x96 / 255.0f, 0.5f));
}

// normalized returns a dictionary with all four colour keys, keeping valid entries, replacing
// malformed or absent ones with defaults, and passing unknown keys through.
TEST(ChatColorsTest, NormalizedReplacesOnlyTheMalformedEntries)
{
    const base::Value stored = {{"kMyBubbleColor", entry(0xABCDEF, 0.25)}, {"kMyFontColor", "x"}, {"extra", 1}};
    const base::Value normal = ChatColors::normalized(stored);
    EXPECT_EQ(normal["kMyBubbleColor"], entry(0xABCDEF, 0.25));
    // The text "x" is no object, so it becomes the default, with alpha written as 1.0.
    EXPECT_EQ(normal["kMyFontColor"], entry(0xFFFFFF, 1.0));
    EXPECT_EQ(normal["kOtherBubbleColor"], entry(0xFFFFFF, 1.0));
    // The absent other-font entry is filled with black (0), its own default, not white.
    EXPECT_EQ(normal["kOtherFontColor"], entry(0, 1.0));
    EXPECT_EQ(normal["extra"], 1);
    // A null input has nothing to keep, so the result is exactly defaults().
    EXPECT_EQ(ChatColors::normalized(nullptr), ChatColors::defaults());
}

}  // namespace
