// The chat font size as the screens read it: the stored size held between
// 10 and 40 for layout, the stored value itself for the slider, and the
// name's default.
#include "general/appearance/ZRCommon.h"
#include "general/markup/ChatFontSize.h"

#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// store and stored write and read the font dictionary under ZRCommon::kCurrentFontInfo, the key
// the ZRCommon methods read from and write to.
class ZRCommonTest : public ::testing::Test {
protected:
    static void store(const base::Value& info)
    {
        ZarvoUserCacheManager::shareInstance().setAppObject(info, ZRCommon::kCurrentFontInfo);
    }
    // Returns the dictionary as written, so a test can check that a setter kept or dropped the
    // other keys.
    static base::Value stored() { return ZarvoUserCacheManager::shareInstance().appObjectForKey(ZRCommon::kCurrentFontInfo); }

    // Declared before common_, so members initialise in that order and the TempHome exists before
    // sharedInstance() is fetched.
    TempHome home_;
    ZRCommon& common_ = ZRCommon::sharedInstance();
};

// stored is what storedFontSize returns, the raw number; layout is what currentFontSize returns
// after clamping.
struct StoredSizeCase {
    const char* name;
    base::Value info;  // null: nothing stored
    float stored;
    float layout;
};

void PrintTo(const StoredSizeCase& c, std::ostream* os) { *os << c.name; }

// Mixing WithParamInterface into the fixture gives the parameterised cases the same store helpers
// and members.
class ZRCommonSizes : public ZRCommonTest, public ::testing::WithParamInterface<StoredSizeCase> {};

TEST_P(ZRCommonSizes, LayoutReadsTheStoredSizeHeldBetween10And40)
{
    const StoredSizeCase& c = GetParam();
    // A null info stores nothing, so the case reads whatever the fresh setup holds.
    if (!c.info.is_null()) store(c.info);
    // EXPECT_FLOAT_EQ allows a few ULPs, so 17.5f compares equal after the round trip through the
    // cache.
    EXPECT_FLOAT_EQ(common_.storedFontSize(), c.stored);
    EXPECT_FLOAT_EQ(common_.currentFontSize(), c.layout);
    // The text views read the same size.
    EXPECT_DOUBLE_EQ(ChatFontSize::currentFontSize(), c.layout);
}

// The default 18 stands in whenever there is no usable number: no dictionary, no size key, or a
// size given as text ("20" is not parsed). Numbers are kept raw, and layout clamps them: 500 gives
// 40, 2 and -30 give 10, and 17.5 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZRCommonSizes,
    ::testing::Values(StoredSizeCase{"NothingStored", nullptr, 18, 18},
                      StoredSizeCase{"NoSizeEntry", base::Value{{"kCurrentFontName", "X"}}, 18, 18},
                      StoredSizeCase{"NotADictionary", base::Value("big"), 18, 18},
                      StoredSizeCase{"SizeIsText", base::Value{{"kCurrentFontSize", "20"}}, 18, 18},
                      StoredSizeCase{"SliderSize", base::Value{{"kCurrentFontSize", 22}}, 22, 22},
                      StoredSizeCase{"OddSizeFromServer", base::Value{{"kCurrentFontSize", 17.5}}, 17.5f, 17.5f},
                      StoredSizeCase{"HugeSizeFromServer", base::Value{{"kCurrentFontSize", 500}}, 500, 40},
                      StoredSizeCase{"TinySizeFromServer", base::Value{{"kCurrentFontSize", 2}}, 2, 10},
                      StoredSizeCase{"NegativeSize", base::Value{{"kCurrentFontSize", -30}}, -30, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// setCurrentFontSize rewrites only the size key and stores the size as a double, so 24 comes back
// as 24.0.
TEST_F(ZRCommonTest, SettingTheSizeKeepsTheOtherEntries)
{
    store({{"kCurrentFontName", "Serif"}, {"kCurrentFontSize", 16}});
    common_.setCurrentFontSize(24);
    EXPECT_EQ(stored(), (base::Value{{"kCurrentFontName", "Serif"}, {"kCurrentFontSize", 24.0}}));
    EXPECT_EQ(common_.currentFontName(), "Serif");

    // A stored value that is no dictionary is replaced by one.
    store("garbage");
    // After a non-dictionary is stored, setting the size writes a new dictionary holding only that
    // size; nothing of the old value is kept.
    common_.setCurrentFontSize(20);
    EXPECT_EQ(stored(), (base::Value{{"kCurrentFontSize", 20.0}}));
}

// A missing name key and an empty name both read as the same application font name.
TEST_F(ZRCommonTest, AnEmptyOrMissingNameReadsAsTheApplicationFont)
{
    EXPECT_EQ(common_.currentFontName(), "FZLTHJW--GB1-0");
    store({{"kCurrentFontName", ""}});
    EXPECT_EQ(common_.currentFontName(), "FZLTHJW--GB1-0");
    common_.setCurrentFontName("Mono");
    EXPECT_EQ(common_.currentFontName(), "Mono");
    // Setting the size after the name keeps the name, the same merge seen from the other side.
    common_.setCurrentFontSize(16);
    EXPECT_EQ(common_.currentFontName(), "Mono");
}

}  // namespace
