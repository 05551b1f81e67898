/*
 * Tests the UserDefaults store, which keeps a dictionary of Value entries in a CBOR file in the
 * preferences directory. Each test writes through standard(), then calls restarted() and reads
 * back. restarted() yields a separate instance (the tests check the addresses differ), so the
 * reads come from the file rather than from the writer's memory. A sink on the shared Logger
 * collects Warn-and-above lines, so tests can assert how many warnings a load or a failed write
 * produced. The failure tests plant leftover temporary files, a blocked temporary path and corrupt
 * file contents.
 */
#include "base/UserDefaults.h"

#include "base/AppHome.h"
#include "base/Logger.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using base::Bytes;
using base::UserDefaults;
using base::Value;

namespace {

// A missing file gives an empty string, because the failed stream makes the iterator range empty.
// Binary mode keeps bytes such as \xFF and embedded zeros unchanged.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating makes the new contents replace a longer earlier file completely, which the
// corrupt-file cases need because they rewrite the same path with shorter data.
void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

class UserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only Warn and higher are kept, which relies on LogLevel ordering Warn above the lower
        // levels. The lock is needed because ConcurrentWritersLoseNothing calls into the store
        // from four threads at once.
        base::Logger::shared().setSink([this](base::LogLevel level, const std::string& line) {
            if (level < base::LogLevel::Warn) return;
            std::lock_guard<std::mutex> lock(logMutex_);
            warnings_.push_back(line);
        });
    }
    // Removes the sink, so the shared Logger no longer holds a lambda that points at this fixture
    // once it is destroyed.
    void TearDown() override { base::Logger::shared().setSink(nullptr); }

    // Returns a copy made under the lock, so the caller can inspect it while other threads go on
    // logging.
    std::vector<std::string> warnings() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return warnings_;
    }
    void clearWarnings() {
        std::lock_guard<std::mutex> lock(logMutex_);
        warnings_.clear();
    }
    // What a fresh process would read.
    UserDefaults& restarted() {
        UserDefaults::resetStandard();
        return UserDefaults::standard();
    }
    // The file name every test expects the standard instance to use; the corrupt-file test also
    // looks for this path inside the warning text.
    std::string path() const { return base::AppHome::preferences() + "/defaults.cbor"; }

    TempHome home_;
    std::mutex logMutex_;
    std::vector<std::string> warnings_;
};

TEST_F(UserDefaultsTest, StandardLivesInPreferences) {
    // A single setObject is enough to create the file, with no explicit synchronize, so every set
    // writes through to disk.
    EXPECT_EQ(UserDefaults::standard().path(), path());
    UserDefaults::standard().setObject("k", "v");
    EXPECT_TRUE(fs::exists(path()));
}

TEST_F(UserDefaultsTest, EveryKindOfValueSurvivesARestartWithItsType) {
    // The cases cover each Value kind and its edge: empty text, zero, a negative number, 1 << 53
    // (9007199254740992), a whole-valued double, empty bytes, and nested containers. The
    // dictionary deliberately puts "z" before "a" so that a store which re-sorted keys would be
    // caught.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"text", "h\xC3\xA9llo"},
        {"empty text", ""},
        {"zero", 0},
        {"one", 1},
        {"negative", -42},
        {"large", int64_t{1} << 53},
        {"fraction", 2.5},
        {"whole double", 1.0},
        {"true", true},
        {"false", false},
        {"bytes", Value::binary({0x00, 0x01, 0xFF, 0x00})},
        {"no bytes", Value::binary({})},
        {"list", Value::array({1, "two", false, Value::binary({7})})},
        {"dict", Value{{"z", 1}, {"a", Value{{"nested", true}}}, {"m", nullptr}}},
    };
    auto& defaults = UserDefaults::standard();
    for (const auto& [key, value] : cases) defaults.setObject(key, value);

    auto& reread = restarted();
    // A different address shows that the reads below come from a freshly loaded instance, not from
    // the one that was written to.
    ASSERT_NE(&reread, &defaults);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE(key);
        Value got = reread.objectForKey(key);
        EXPECT_EQ(got, value);
        // For example, "one" is set as a signed 1 and reads back as number_unsigned, while
        // "negative" (-42) keeps number_integer. The EXPECT_EQ above passes anyway because the
        // Value comparison treats both integer kinds as numbers.
        EXPECT_EQ(got.type(), value.type() == Value::value_t::number_integer && value >= 0
                                  ? Value::value_t::number_unsigned  // CBOR keeps no sign for >= 0
                                  : value.type());
        // Comparing the dumped text also checks member order inside nested dictionaries and the
        // exact kind of each element, which == alone would not show.
        EXPECT_EQ(got.dump(), value.dump());  // nested order and kinds
    }
    // Booleans stay booleans and numbers stay numbers.
    EXPECT_TRUE(reread.objectForKey("true").is_boolean());
    EXPECT_FALSE(reread.objectForKey("one").is_boolean());
    // The stored 1.0 must not come back as the integer 1.
    EXPECT_TRUE(reread.objectForKey("whole double").is_number_float());
    EXPECT_EQ(reread.dataForKey("bytes"), Bytes({0x00, 0x01, 0xFF, 0x00}));

    // Keys keep the order they were first set in.
    std::vector<std::string> keys;
    // The order must match the cases table, which is insertion order, not sorted order; sorted
    // order would put "bytes" first.
    const Value all = reread.dictionaryRepresentation();
    for (auto it = all.begin(); it != all.end(); ++it) keys.push_back(it.key());
    std::vector<std::string> expected;
    for (const auto& c : cases) expected.push_back(c.first);
    EXPECT_EQ(keys, expected);
}

TEST_F(UserDefaultsTest, TypedReadsOfAbsentAndOtherKinds) {
    auto& d = UserDefaults::standard();
    d.setObject("int", 7);
    d.setObject("float", 2.75);
    d.setObject("true", true);
    d.setObject("numeric text", "12");
    d.setObject("yes text", "YES");
    d.setObject("bytes", Value::binary({1, 2}));

    struct Case {
        const char* key;
        const char* text;
        int64_t integer;
        double real;
        bool flag;
        bool hasBytes;
    };
    // Each row gives the expected string, integer, double, bool and bytes reads for one key.
    // Strings come back only for text values, so "int" reads as "". "float" 2.75 reads as integer
    // 2, and as true because it is nonzero. "numeric text" parses to 12 for both numeric reads.
    // "yes text" is 0 numerically but true as a flag. Bytes answer only to dataForKey, and every
    // read of an absent key gives zero, empty or false.
    const Case cases[] = {
        {"absent", "", 0, 0, false, false},
        {"int", "", 7, 7, true, false},
        {"float", "", 2, 2.75, true, false},
        {"true", "", 1, 1, true, false},
        {"numeric text", "12", 12, 12, true, false},
        {"yes text", "YES", 0, 0, true, false},
        {"bytes", "", 0, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(d.hasKey(c.key), std::string(c.key) != "absent");
        EXPECT_EQ(d.stringForKey(c.key), c.text);
        EXPECT_EQ(d.integerForKey(c.key), c.integer);
        EXPECT_DOUBLE_EQ(d.doubleForKey(c.key), c.real);
        EXPECT_EQ(d.boolForKey(c.key), c.flag);
        EXPECT_EQ(!d.dataForKey(c.key).empty(), c.hasBytes);
    }
    // An absent key reads as a null Value, not as an exception.
    EXPECT_TRUE(d.objectForKey("absent").is_null());
}

TEST_F(UserDefaultsTest, ArrayHasStringLooksOnlyForTextInAList) {
    auto& d = UserDefaults::standard();
    d.setObject("list", Value::array({"a", 1, "b"}));
    d.setObject("text", "a");
    d.setObject("object", Value{{"a", "a"}});
    struct Case {
        const char* key;
        const char* text;
        bool found;
    };
    // Only string elements of an array count. The integer 1 does not match "1", "" is not in the
    // list, and a plain string or a dictionary holding "a" never matches even though the text is
    // there.
    const Case cases[] = {
        {"list", "a", true},     {"list", "b", true},   {"list", "1", false}, {"list", "", false},
        {"text", "a", false},    {"object", "a", false}, {"absent", "a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " / " + c.text);
        EXPECT_EQ(d.arrayHasString(c.key, c.text), c.found);
    }
}

TEST_F(UserDefaultsTest, RemovalsArePersisted) {
    auto& d = UserDefaults::standard();
    for (const char* key : {"keep", "drop_a", "drop_b", "nulled", "removed"}) d.setObject(key, key);
    // Setting null acts as a removal: after the restart "nulled" is absent rather than stored as
    // null.
    d.setObject("nulled", nullptr);
    d.removeObject("removed");
    // rfind at position 0 is a prefix test, so "drop_a" and "drop_b" go and "keep" stays.
    d.removeKeysIf([](const std::string& key) { return key.rfind("drop_", 0) == 0; });

    auto& reread = restarted();
    EXPECT_EQ(reread.dictionaryRepresentation(), (Value{{"keep", "keep"}}));
}

TEST_F(UserDefaultsTest, CrashBeforeRenameKeepsThePreviousFile) {
    UserDefaults::standard().setObject("saved", "before");
    const std::string previous = readFile(path());

    // A crash while writing the next version leaves a temporary file that is
    // garbage or a truncated copy of the new contents.
    Value next = {{"saved", "after"}, {"more", std::string(4096, 'x')}};
    auto encoded = Value::to_cbor(next);
    const std::vector<std::string> leftovers = {
        std::string(encoded.begin(), encoded.begin() + encoded.size() / 2),
        "",
        "\xFF\xFE garbage",
    };
    // For each leftover, the restart must read the main file, ignore the temporary file without
    // logging anything, and leave the main file byte-for-byte as it was.
    for (const auto& leftover : leftovers) {
        writeFile(path() + ".tmp", leftover);
        auto& reread = restarted();
        EXPECT_EQ(reread.stringForKey("saved"), "before");
        EXPECT_EQ(readFile(path()), previous);
        EXPECT_TRUE(warnings().empty());
    }
    // The next write replaces the leftover.
    UserDefaults::standard().setObject("saved", "after");
    // The successful write consumes or replaces the planted temporary file rather than leaving it
    // behind.
    EXPECT_FALSE(fs::exists(path() + ".tmp"));
    EXPECT_EQ(restarted().stringForKey("saved"), "after");
}

TEST_F(UserDefaultsTest, FailedWriteLeavesTheFileAsItWas) {
    auto& d = UserDefaults::standard();
    d.setObject("saved", "before");
    // Nothing can be created where the temporary file goes.
    fs::create_directories(path() + ".tmp/blocker");
    clearWarnings();
    d.setObject("saved", "after");
    // synchronize reports the failure with false and logs a warning, and a separate instance built
    // on the same path still reads "before" from disk.
    EXPECT_FALSE(d.synchronize());
    EXPECT_FALSE(warnings().empty());
    EXPECT_EQ(UserDefaults(path()).stringForKey("saved"), "before");

    fs::remove_all(path() + ".tmp");
    // After the blocker is removed, synchronize succeeds without a new set, so the failed change
    // stayed pending in memory and is written now.
    EXPECT_TRUE(d.synchronize());
    EXPECT_EQ(UserDefaults(path()).stringForKey("saved"), "after");
}

TEST_F(UserDefaultsTest, CorruptFileReadsAsEmptyWithOneLogLine) {
    Value good = {{"a", 1}, {"b", "text"}};
    auto encoded = Value::to_cbor(good);
    struct Case {
        const char* name;
        std::string contents;
    };
    // Each case must load as an empty store. Besides garbage, truncation and an empty file, a
    // valid CBOR array is rejected because the top level must be a dictionary, and valid data
    // followed by extra bytes is rejected too.
    const Case cases[] = {
        {"garbage", "\xFF\x00\x13 not cbor at all"},
        {"truncated", std::string(encoded.begin(), encoded.end() - 3)},
        {"empty", ""},
        {"not a dictionary", [] {
             auto a = Value::to_cbor(Value::array({1, 2}));
             return std::string(a.begin(), a.end());
         }()},
        {"trailing bytes", std::string(encoded.begin(), encoded.end()) + "xx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path(), c.contents);
        // Warnings are cleared before the restart, so the single line counted below is the one
        // produced by the load.
        clearWarnings();
        auto& d = restarted();
        EXPECT_TRUE(d.dictionaryRepresentation().empty());
        auto lines = warnings();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path()), std::string::npos) << lines[0];
        // The store goes on working and replaces the broken file.
        d.setObject("fresh", true);
        // The restart sees "fresh", so the first write after a corrupt load replaced the broken
        // file.
        EXPECT_TRUE(restarted().boolForKey("fresh"));
    }
}

TEST_F(UserDefaultsTest, ConcurrentWritersLoseNothing) {
    auto& d = UserDefaults::standard();
    // Each thread writes 20 keys that no other thread uses, so after a restart all 4 × 20 = 80
    // entries must be present; any write that overwrote another thread's file state would show up
    // as fewer.
    constexpr int kThreads = 4, kKeys = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&d, t] {
            for (int i = 0; i < kKeys; ++i) {
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i);
                d.setObject(key, i);
                // Each thread reads its own key back right away, while the other threads keep
                // writing.
                EXPECT_EQ(d.integerForKey(key), i);
            }
        });
    for (auto& t : threads) t.join();

    auto& reread = restarted();
    EXPECT_EQ(reread.dictionaryRepresentation().size(), size_t(kThreads * kKeys));
    // "t3_19" is the last key of the last thread, so it would be the one lost if a late save were
    // dropped.
    EXPECT_EQ(reread.integerForKey("t3_19"), 19);
}

}  // namespace
