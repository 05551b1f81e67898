/*
 * Checks that Uuid::random returns distinct, upper-case, version-4-shaped strings and that
 * Uuid::randomBytes returns exactly the requested number of bytes with varying contents.
 */
#include "base/Uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

using base::Uuid;

TEST(Uuid, HasVersionFourShapeInUpperCase) {
    // The layout is 8-4-4-4-12 upper-case hex digits. The third group starts with the version
    // digit 4, and the fourth starts with 8, 9, A or B.
    const std::regex shape("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");
    for (int i = 0; i < 200; ++i) {
        const std::string id = Uuid::random();
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
    }
}

TEST(Uuid, IsUniqueAcrossManyCalls) {
    std::set<std::string> seen;
    // Any repeated value would leave the set smaller than 20000.
    for (int i = 0; i < 20000; ++i) seen.insert(Uuid::random());
    EXPECT_EQ(seen.size(), 20000u);
}

TEST(Uuid, RandomBytesHaveTheAskedLengthAndVary) {
    EXPECT_EQ(Uuid::randomBytes(0), "");
    EXPECT_EQ(Uuid::randomBytes(1).size(), 1u);
    const std::string a = Uuid::randomBytes(4096);
    const std::string b = Uuid::randomBytes(4096);
    ASSERT_EQ(a.size(), 4096u);
    EXPECT_NE(a, b);
    // In 8 KiB of random bytes every value shows up (a miss has odds near 1e-12).
    std::set<unsigned char> values(a.begin(), a.end());
    values.insert(b.begin(), b.end());
    EXPECT_EQ(values.size(), 256u);
}
