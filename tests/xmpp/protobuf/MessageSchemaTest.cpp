/*
 * Checks the generated message types and their _Builder wrappers. Each kCases entry builds a
 * message with every field set, compares its wire bytes with a written-out hex string, parses them
 * back and re-serialises them. The remaining tests use the builders: parseFrom with missing,
 * unknown and repeated fields, build against buildPartial, optional fields left unset or set to
 * defaults, and merge, clone and clear.
 */
#include "xmpp/protobuf/MessageRootBuilders.h"

#include "xmpp/protobuf/HexBytes.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using google::protobuf::Message;
using google::protobuf::util::MessageDifferencer;

namespace {

// The domain is set only when one is passed, so cases can leave that optional field absent.
ImBuddyEntity buddy(int64_t userId, int32_t contactsType, const char* domain = nullptr) {
    ImBuddyEntity b;
    b.set_userid(userId);
    b.set_contactstype(contactsType);
    if (domain)
        b.set_domain(domain);
    return b;
}

// The same entity is used on its own and nested in GetMessageListResponse, so both expected byte
// strings contain its encoding.
MessageEntity entity() {
    MessageEntity e;
    e.set_direction(1);
    e.set_type("t");
    e.set_message("m");
    e.set_version(5);
    return e;
}

struct SchemaCase {
    const char* name;
    std::function<std::unique_ptr<Message>()> make;  // every field set
    const char* bytes;
};

// Wraps a typed fill lambda into a factory that makes a fresh M each call and returns it as a
// Message, which lets one array hold cases of different types.
template <class M>
std::function<std::unique_ptr<Message>()> filled(std::function<void(M&)> fill) {
    return [fill] {
        auto m = std::make_unique<M>();
        fill(*m);
        return std::unique_ptr<Message>(std::move(m));
    };
}

const SchemaCase kCases[] = {
    {"GetMessageListRequest", filled<GetMessageListRequest>([](auto& m) {
         m.set_fromid(1);
         m.set_toid(2);
         m.set_version(3);
         m.set_limits(4);
         m.set_hashtoken("h");
     }),
     "08 01 10 02 18 03 20 04 2A 01 68"},
    {"GetMessageListResponse", filled<GetMessageListResponse>([](auto& m) { *m.add_message() = entity(); }),
     "0A 0A 08 01 12 01 74 1A 01 6D 20 05"},
    {"MessageEntity", filled<MessageEntity>([](auto& m) { m = entity(); }), "08 01 12 01 74 1A 01 6D 20 05"},
    {"GetBuddiesRequest", filled<GetBuddiesRequest>([](auto& m) {
         m.set_fromid(1);
         m.set_version(2);
         // Zero is set explicitly, so it is present and written like any other value.
         m.set_limits(0);
         m.set_hashtoken("h");
     }),
     "08 01 10 02 18 00 22 01 68"},
    {"GetBuddiesResponse", filled<GetBuddiesResponse>([](auto& m) {
         m.set_version(9);
         *m.add_addbuddies() = buddy(7, 1, "d");
         *m.add_removebuddies() = buddy(8, 2);
     }),
     "08 09 12 07 08 07 10 01 1A 01 64 1A 04 08 08 10 02"},
    {"SyncBuddiesRequest", filled<SyncBuddiesRequest>([](auto& m) {
         m.set_fromid(1);
         *m.add_addbuddies() = buddy(2, 0);
         // An empty string is still a present field and is written with length zero.
         m.set_hashtoken("");
     }),
     "08 01 12 04 08 02 10 00 22 00"},
    {"SyncBuddiesResponse", filled<SyncBuddiesResponse>([](auto& m) { m.set_buddiescount(3); }), "08 03"},
    {"ImBuddyEntity", filled<ImBuddyEntity>([](auto& m) { m = buddy(7, 1, "d"); }), "08 07 10 01 1A 01 64"},
    {"UploadFileRequest", filled<UploadFileRequest>([](auto& m) {
         m.set_key("k");
         m.set_filesuffix("s");
         m.set_filetype(2);
         m.set_filebytes(std::string("\x01\x00", 2));
     }),
     "0A 01 6B 12 01 73 18 02 22 02 01 00"},
    {"UploadFileResponse", filled<UploadFileResponse>([](auto& m) { m.set_httpfileurl("u"); }), "0A 01 75"},
    {"LoadFileRequest", filled<LoadFileRequest>([](auto& m) {
         m.set_key("k");
         m.set_filetype(2);
         m.set_width(3);
         m.set_height(4);
     }),
     "0A 01 6B 10 02 18 03 20 04"},
    {"LoadFileResponse", filled<LoadFileResponse>([](auto& m) {
         m.set_filelength(6);
         m.set_httpfileurl("u");
     }),
     "08 06 12 01 75"},
    {"GetVelkoInfoRequest", filled<GetVelkoInfoRequest>([](auto& m) { m.set_userid("abc"); }), "0A 03 61 62 63"},
    {"GetVelkoInfoResponse", filled<GetVelkoInfoResponse>([](auto& m) {
         m.set_username("n");
         m.set_token("t");
         m.set_address("a");
         m.set_expiredtime(8);
     }),
     "0A 01 6E 12 01 74 1A 01 61 20 08"},
};

}  // namespace

TEST(MessageSchemaTest, EveryMessageWritesItsFieldNumbersAndRoundTrips) {
    for (const auto& c : kCases) {
        auto original = c.make();
        ASSERT_TRUE(original->IsInitialized()) << c.name;
        std::string bytes = original->SerializeAsString();
        // Both sides go through toHex so a mismatch prints as readable bytes.
        EXPECT_EQ(toHex(bytes), toHex(hexBytes(c.bytes))) << c.name;

        // New() yields an empty instance of the same concrete type for parsing into.
        std::unique_ptr<Message> parsed(original->New());
        ASSERT_TRUE(parsed->ParseFromString(bytes)) << c.name;
        EXPECT_TRUE(MessageDifferencer::Equals(*original, *parsed)) << c.name;
        EXPECT_EQ(parsed->SerializeAsString(), bytes) << c.name;
        // The descriptor's name must equal the case name, so the names in kCases also check that
        // each factory built the intended type.
        EXPECT_EQ(parsed->GetDescriptor()->name(), c.name);
    }
}

TEST(MessageSchemaTest, ParsingChecksCompletenessAndCarriesUnknownFields) {
    // A velko request missing its only field does not parse.
    EXPECT_FALSE(GetVelkoInfoRequest_Builder::parseFrom(""));
    // An unknown field 9 (varint 1) survives parse and is written after the known ones.
    std::string withUnknown = hexBytes("48 01 0A 03 61 62 63");
    auto parsed = GetVelkoInfoRequest_Builder::parseFrom(withUnknown);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->userid(), "abc");
    EXPECT_EQ(toHex(parsed->SerializeAsString()), "0A 03 61 62 63 48 01");
    // A field that occurs twice holds the later value.
    auto twice = GetVelkoInfoRequest_Builder::parseFrom(hexBytes("0A 01 61 0A 01 62"));
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->userid(), "b");
}

TEST(MessageSchemaTest, BuildChecksNestedCompletenessWhileBuildPartialDoesNot) {
    ImBuddyEntity_Builder noDomain;
    noDomain->set_userid(1);
    noDomain->set_contactstype(0);
    // The domain is optional: user id and contacts type alone are enough to build.
    EXPECT_TRUE(noDomain.build());

    GetBuddiesResponse_Builder response;
    response->set_version(1);
    auto* incomplete = response->add_addbuddies();
    incomplete->set_userid(2);  // contactsType missing
    EXPECT_FALSE(incomplete->IsInitialized());
    // One incomplete nested entry makes the whole build fail, while buildPartial still hands the
    // message out.
    EXPECT_FALSE(response.build());
    auto partial = response.buildPartial();
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->addbuddies_size(), 1);
    // Both hand-overs leave the builder empty.
    EXPECT_FALSE(response->has_version());
    EXPECT_EQ(response->addbuddies_size(), 0);

    // An empty history page is complete and writes nothing.
    GetMessageListResponse_Builder page;
    // A page with no entries has no required fields missing, so it builds and serialises to zero
    // bytes.
    auto empty = page.build();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->SerializeAsString().empty());
}

TEST(MessageSchemaTest, OptionalFieldsReadTheirDefaultsAndStayOffTheWire) {
    LoadFileRequest_Builder load;
    load->set_key("k");
    load->set_filetype(1);
    auto built = load.build();
    ASSERT_TRUE(built);
    // Unset optional fields read as zero and are left out of the bytes.
    EXPECT_EQ(built->width(), 0);
    EXPECT_EQ(built->height(), 0);
    EXPECT_EQ(toHex(built->SerializeAsString()), "0A 01 6B 10 01");

    // Setting a field to its default marks it present; clearing removes it.
    GetBuddiesRequest_Builder request;
    request->set_fromid(1);
    request->set_version(2);
    request->set_limits(0);
    request->set_hashtoken("h");
    // The explicitly set zero limit appears in the output.
    EXPECT_NE(request->SerializeAsString().find(hexBytes("18 00")), std::string::npos);
    request->clear_limits();
    // Limits is required here, so clearing it makes the request incomplete and build fails.
    EXPECT_FALSE(request.isInitialized());
    EXPECT_FALSE(request.build());
}

TEST(MessageSchemaTest, MergeOverwritesPresentFieldsAndAppendsLists) {
    GetBuddiesResponse base;
    base.set_version(1);
    *base.add_addbuddies() = buddy(1, 1);
    GetBuddiesResponse other;
    other.set_version(2);
    *other.add_addbuddies() = buddy(2, 2);
    *other.add_removebuddies() = buddy(3, 3);

    // The builder starts as a copy of base; merging overwrites version and appends both repeated
    // lists in order.
    auto builder = GetBuddiesResponse_Builder::builderWithPrototype(base);
    builder.mergeFrom(other);
    EXPECT_EQ(builder->version(), 2);
    ASSERT_EQ(builder->addbuddies_size(), 2);
    EXPECT_EQ(builder->addbuddies(0).userid(), 1);
    EXPECT_EQ(builder->addbuddies(1).userid(), 2);
    EXPECT_EQ(builder->removebuddies_size(), 1);

    // Merging the default instance changes nothing; a clone is independent.
    auto before = builder->SerializeAsString();
    // The default instance has no present fields, so merging it leaves the bytes unchanged.
    builder.mergeFrom(GetBuddiesResponse_Builder::defaultInstance());
    EXPECT_EQ(builder->SerializeAsString(), before);
    // The clone is a separate message: changing it, or clearing the builder, does not affect the
    // other.
    auto copy = builder.clone();
    copy->set_version(5);
    EXPECT_EQ(builder->version(), 2);
    builder.clear();
    EXPECT_FALSE(builder->has_version());
    EXPECT_EQ(copy->version(), 5);
}
