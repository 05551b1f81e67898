/*
 * Checks XMPPJID parsing over a parameterized table. Each case names its shape, and each valid
 * case must split into user, domain and resource, give the bare form, and print back unchanged as
 * full. The invalid shapes are an empty string, an empty user or domain around '@', an empty
 * resource after '/', and a missing domain. A final test covers bareJID, equality and empty.
 */
#include "xmpp/stream/XMPPJID.h"

#include <gtest/gtest.h>

namespace {

struct JIDCase {
    const char* name;
    const char* text;
    bool valid;
    const char* user;
    const char* domain;
    const char* resource;
    const char* bare;
};

// Lets gtest show the case's name and text in failure messages instead of the struct's raw bytes.
void PrintTo(const JIDCase& c, std::ostream* os) { *os << c.name << " \"" << c.text << "\""; }

class XMPPJIDParse : public ::testing::TestWithParam<JIDCase> {};

TEST_P(XMPPJIDParse, SplitsIntoParts) {
    const JIDCase& c = GetParam();
    auto jid = XMPPJID::parse(c.text);
    ASSERT_EQ(jid.has_value(), c.valid) << c.text;
    // The parts of invalid cases are placeholders and are never compared.
    if (!c.valid) return;
    EXPECT_EQ(jid->user(), c.user);
    EXPECT_EQ(jid->domain(), c.domain);
    EXPECT_EQ(jid->resource(), c.resource);
    EXPECT_EQ(jid->bare(), c.bare);
    EXPECT_EQ(jid->full(), c.text);  // parts are kept as given
}

// Each case's name becomes its test name, for example Shapes/XMPPJIDParse.SplitsIntoParts/Full, so
// the names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Shapes, XMPPJIDParse,
    ::testing::Values(
        JIDCase{"Full", "alice@example.com/phone", true, "alice", "example.com", "phone", "alice@example.com"},
        JIDCase{"Bare", "alice@example.com", true, "alice", "example.com", "", "alice@example.com"},
        JIDCase{"DomainOnly", "example.com", true, "", "example.com", "", "example.com"},
        JIDCase{"DomainWithResource", "example.com/service", true, "", "example.com", "service", "example.com"},
        // The resource is everything after the first slash.
        JIDCase{"ResourceHoldsAtAndSlash", "a@b/c@d/e", true, "a", "b", "c@d/e", "a@b"},
        // The session's resource shape.
        JIDCase{"SessionResource", "u@d/V[1.0]_P[IOS]_D[ios_sim]_ID[0A1B]", true, "u", "d",
                "V[1.0]_P[IOS]_D[ios_sim]_ID[0A1B]", "u@d"},
        JIDCase{"RoomMember", "room@conference.d/nick name", true, "room", "conference.d", "nick name",
                "room@conference.d"},
        JIDCase{"Empty", "", false, "", "", "", ""},
        JIDCase{"NoUser", "@example.com", false, "", "", "", ""},
        JIDCase{"NoDomain", "alice@", false, "", "", "", ""},
        JIDCase{"NoDomainButResource", "alice@/res", false, "", "", "", ""},
        JIDCase{"EmptyResource", "alice@example.com/", false, "", "", "", ""},
        JIDCase{"ResourceOnly", "/res", false, "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XMPPJID, BareDropsTheResourceAndCompares) {
    XMPPJID full("u", "d", "r");
    EXPECT_EQ(full.bareJID(), XMPPJID("u", "d"));
    // Equality includes the resource, so a full JID differs from its own bare form.
    EXPECT_NE(full, full.bareJID());
    EXPECT_TRUE(XMPPJID().empty());
    EXPECT_FALSE(full.empty());
}

}  // namespace
