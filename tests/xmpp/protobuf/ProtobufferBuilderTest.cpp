/*
 * Tests ProtobufferBuilder's frame format: three little-endian 32-bit words (magic, total length,
 * header length), then a protobuf header (ProtobufMethodRequest for requests,
 * ProtobufMethodResponse for responses), then the body. buildRequest writes request frames.
 * bodyBufferWithFullBuffer reads either kind, returns the body bytes, and for responses stores the
 * status code. The helpers build frames by hand so tests can produce trailers, wrong totals and
 * malformed headers.
 */
#include "xmpp/protobuf/MessageRootBuilders.h"
#include "xmpp/protobuf/MethodRootBuilders.h"
#include "xmpp/protobuf/ProtobufferBuilder.h"

#include "xmpp/protobuf/HexBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// Low byte first: for example, 0x01020304 becomes bytes 04 03 02 01.
std::string le32(uint32_t v) {
    std::string out;
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    return out;
}

// A frame put together by hand: magic, total length, header length, header, body.
std::string frame(uint32_t magic, const std::string& header, const std::string& body,
                  std::optional<uint32_t> totalLength = std::nullopt) {
    // By default the total is the 12 prefix bytes plus header and body; passing a value lets a
    // test write a total that disagrees with the buffer.
    uint32_t total = totalLength.value_or(static_cast<uint32_t>(12 + header.size() + body.size()));
    return le32(magic) + le32(total) + le32(static_cast<uint32_t>(header.size())) + header + body;
}

// Partial serialisation still writes when a required field such as statusDesc is left out, which
// the malformed cases rely on.
std::string responseHeader(int32_t status, int32_t bodyLength, bool withSourceId = true,
                           bool withStatusDesc = true) {
    ProtobufMethodResponse response;
    response.set_statuscode(status);
    if (withStatusDesc)
        response.set_statusdesc("ok");
    response.set_bodylength(bodyLength);
    response.set_sequenceid(3);
    if (withSourceId)
        response.set_sourceid(4);
    return response.SerializePartialAsString();
}

std::shared_ptr<const GetVelkoInfoRequest> velkoRequest(const std::string& userId) {
    GetVelkoInfoRequest_Builder builder;
    builder->set_userid(userId);
    return builder.build();
}

}  // namespace

TEST(ProtobufferBuilderTest, RequestFrameMatchesTheWorkedExampleByteForByte) {
    std::string built = ProtobufferBuilder::buildRequest(velkoRequest("abc").get(), 1, "dev", 2);
    std::string expected = hexBytes(
        "57 68 DE 3A 2A 00 00 00 19 00 00 00"
        " 0A 05 44 65 62 75 67 10 01 1A 03 64 65 76 20 02 28 9A 4E 30 05 38 00 40 00"
        " 0A 03 61 62 63");
    EXPECT_EQ(toHex(built), toHex(expected));
}

TEST(ProtobufferBuilderTest, EmptyBodyStillWritesEveryHeaderFieldAndCutsToAnEmptyBody) {
    GetMessageListResponse empty;  // no field present, complete
    std::string built = ProtobufferBuilder::buildRequest(&empty, 0, "", 0);
    // 34 bytes is the 12-byte prefix plus a 22-byte header, with no body at all.
    ASSERT_EQ(built.size(), 34u);
    EXPECT_EQ(toHex(built.substr(0, 12)), "57 68 DE 3A 22 00 00 00 16 00 00 00");

    auto header = ProtobufMethodRequest_Builder::parseFrom(std::string_view(built).substr(12, 22));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->has_method() && header->has_did() && header->has_vid() && header->has_sourceid() &&
                header->has_sequenceid() && header->has_bodylength());
    // The builder fills cid and pid itself; the caller does not pass them.
    EXPECT_EQ(header->cid(), "Debug");
    EXPECT_EQ(header->pid(), 10010);

    auto body = ProtobufferBuilder::bodyBufferWithFullBuffer(built);
    ASSERT_TRUE(body.has_value());
    // The body is present but empty, which is distinct from a failed read (nullopt).
    EXPECT_TRUE(body->empty());

    // No body message at all builds the same frame.
    EXPECT_EQ(ProtobufferBuilder::buildRequest(nullptr, 0, "", 0), built);
}

TEST(ProtobufferBuilderTest, RequestFrameRoundTripsItsBodyAndLeavesTheStatusCodeAlone) {
    GetBuddiesResponse_Builder builder;
    builder->set_version(77);
    auto* buddy = builder->add_addbuddies();
    buddy->set_userid(5);
    buddy->set_contactstype(2);
    buddy->set_domain("example.org");
    auto message = builder.build();
    ASSERT_TRUE(message);

    std::string built = ProtobufferBuilder::buildRequest(message.get(), -9, "device-1", 1234567890123LL);
    int32_t status = 4242;
    auto body = ProtobufferBuilder::bodyBufferWithFullBuffer(built, &status);
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, message->SerializeAsString());
    // For a request frame the status pointer is left untouched at 4242.
    EXPECT_EQ(status, 4242);

    auto parsed = GetBuddiesResponse_Builder::parseFrom(*body);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->addbuddies(0).domain(), "example.org");
}

TEST(ProtobufferBuilderTest, InternalVersionTravelsAsItsLow32Bits) {
    std::string built = ProtobufferBuilder::buildRequest(nullptr, 1, "d", 4294967301LL);
    // The header length is read from byte 8 alone. That is the low byte of the little-endian word,
    // and it is enough while the header stays under 256 bytes.
    uint32_t headerLength = static_cast<uint8_t>(built[8]);
    auto header = ProtobufMethodRequest_Builder::parseFrom(std::string_view(built).substr(12, headerLength));
    ASSERT_TRUE(header);
    // 4294967301 is 2^32 + 5, so only 5 is left in the vid field.
    EXPECT_EQ(header->vid(), 5);
}

TEST(ProtobufferBuilderTest, ResponseFrameStoresTheStatusCodeAndCutsTheBody) {
    std::string body = hexBytes("0A 03 61 62 63");
    std::string withTrailer = frame(ProtobufferBuilder::kResponseMagic, responseHeader(-7, 5), body) + "junk";
    int32_t status = 0;
    auto cut = ProtobufferBuilder::bodyBufferWithFullBuffer(withTrailer, &status);
    ASSERT_TRUE(cut.has_value());
    // The body is cut at the header's bodyLength (5), so the trailing "junk" is ignored.
    EXPECT_EQ(*cut, body);
    EXPECT_EQ(status, -7);

    // A response header without its one optional field still parses; a total
    // length that disagrees with the buffer changes nothing.
    std::string noSource = frame(ProtobufferBuilder::kResponseMagic, responseHeader(3, 5, false), body, 9999);
    cut = ProtobufferBuilder::bodyBufferWithFullBuffer(noSource, &status);
    ASSERT_TRUE(cut.has_value());
    EXPECT_EQ(*cut, body);
    EXPECT_EQ(status, 3);

    // The status code is stored before the body is cut out.
    std::string bodyTooLong = frame(ProtobufferBuilder::kResponseMagic, responseHeader(11, 6), body);
    EXPECT_FALSE(ProtobufferBuilder::bodyBufferWithFullBuffer(bodyTooLong, &status).has_value());
    EXPECT_EQ(status, 11);
}

TEST(ProtobufferBuilderTest, MalformedFramesYieldNothingAndKeepTheStatusCode) {
    const std::string body = hexBytes("0A 03 61 62 63");
    const std::string goodRequest = ProtobufferBuilder::buildRequest(velkoRequest("abc").get(), 1, "dev", 2);
    ProtobufMethodRequest negative;
    negative.set_cid("Debug");
    negative.set_method(1);
    negative.set_did("");
    negative.set_vid(0);
    negative.set_pid(1);
    negative.set_bodylength(-1);
    negative.set_sourceid(0);
    negative.set_sequenceid(0);
    // The copy differs only by the cleared sequenceid; the other copy keeps all fields but has a
    // bodyLength of -1.
    ProtobufMethodRequest incomplete = negative;
    incomplete.clear_sequenceid();

    struct Case {
        const char* what;
        std::string buffer;
    } cases[] = {
        {"shorter than the frame header", goodRequest.substr(0, 11)},
        {"unknown magic", frame(0x3ADE6858, responseHeader(1, 5), body)},
        {"response with header length 0", frame(ProtobufferBuilder::kResponseMagic, "", "")},
        {"response cut inside its header",
         frame(ProtobufferBuilder::kResponseMagic, responseHeader(1, 0), "").substr(0, 14)},
        {"request cut inside its header", goodRequest.substr(0, 20)},
        {"response header without statusDesc",
         frame(ProtobufferBuilder::kResponseMagic, responseHeader(1, 5, true, false), body)},
        {"response header that is no message", frame(ProtobufferBuilder::kResponseMagic, "\xFF\xFF\xFF", body)},
        {"request header missing a required field",
         frame(ProtobufferBuilder::kRequestMagic, incomplete.SerializePartialAsString(), "")},
        {"negative body length", frame(ProtobufferBuilder::kRequestMagic, negative.SerializeAsString(), body)},
        {"request body running past the end", goodRequest.substr(0, goodRequest.size() - 1)},
    };
    for (const auto& c : cases) {
        int32_t status = 99;
        // Every malformed buffer gives nullopt and leaves the status code at its starting value of
        // 99.
        EXPECT_FALSE(ProtobufferBuilder::bodyBufferWithFullBuffer(c.buffer, &status).has_value()) << c.what;
        EXPECT_EQ(status, 99) << c.what;
    }
}
