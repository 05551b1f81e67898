// The synchronous HTTP helpers against the stand-in's file server and SMS
// service: de-duplicated voice and image uploads (the existence test read
// with "ret" true), the head image, the SMS calls, ids, framed replies,
// inflation and the scrambler.
#include "ImSignedInFixture.h"

#include "im/service/ImHttpApi.h"

#include "base/Digest.h"
#include "base/ZlibCodec.h"

namespace http_api_test {

using base::Value;
namespace P = ServicePaths;

// Fixture for the static ImHttpApi helpers: it signs in, then gives ImHttpApi the manager's
// service context so the helpers reach the test service.
class ImHttpApiTest : public ImSignedInFixture {
protected:
    void SetUp() override {
        ImSignedInFixture::SetUp();
        // The context is held statically by ImHttpApi, so it can only be set once the base SetUp
        // has created manager_.
        ImHttpApi::setContext(manager_->serviceContext());
    }
    void TearDown() override {
        // The context is emptied before the base TearDown runs, so ImHttpApi never keeps the
        // context of a manager that is being destroyed.
        ImHttpApi::setContext({});
        ImSignedInFixture::TearDown();
    }
};

TEST_F(ImHttpApiTest, AVoiceTheServerHoldsIsNotUploadedAgain) {
    // The file server marks a stored file as held with "ret" true. The first call still uploads
    // because nothing is stored yet. The second call finds the file held and skips the upload.
    files_->setHeldRet(true);
    const std::string amr = "#!AMR\n" + std::string(500, 'v');
    // The MD5 hex of the voice bytes names the uploaded file (key + ".amr") and fills every path
    // segment of the returned address.
    const std::string key = base::Digest::md5Hex(amr);
    const auto first = ImHttpApi::updateLoadVoiceFile(amr, "/tmp/v.amr");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, "f/" + key + "/" + key + ".amr?file=file/" + key + ".amr&FileName=file/" + key + ".amr");
    ASSERT_EQ(service_.requestCount(P::kFileUploadFile), 1u);
    const auto upload = service_.requests(P::kFileUploadFile)[0];
    EXPECT_EQ(upload.queryValue("name"), key + ".amr");
    EXPECT_EQ(upload.queryValue("p"), "mac");
    // "size" is "1" although the payload is 6 + 500 = 506 bytes, so this field is not the byte
    // count.
    EXPECT_EQ(upload.queryValue("size"), "1");
    // The existence check sends the fixed name "file.amr" and platform "iphone". The upload
    // instead sends the digest name and "mac".
    const auto inspection = service_.requests(P::kFileInspectionFile)[0];
    EXPECT_EQ(inspection.queryValue("name"), "file.amr");
    EXPECT_EQ(inspection.queryValue("platform"), "iphone");
    EXPECT_EQ(inspection.queryValue("size"), "1");

    // A repeat call returns the same address. Only the inspection is sent again, giving 2
    // inspections and still 1 upload.
    EXPECT_EQ(ImHttpApi::updateLoadVoiceFile(amr, "/tmp/v.amr"), first);
    EXPECT_EQ(service_.requestCount(P::kFileInspectionFile), 2u);
    EXPECT_EQ(service_.requestCount(P::kFileUploadFile), 1u);
}

TEST_F(ImHttpApiTest, HeldWithRetFalseIsNotHeldForTheHelpers) {
    // With "ret" false, a stored file does not count as held, so the image added just below is
    // uploaded anyway.
    files_->setHeldRet(false);
    const std::string image = pngOfSize(4, 4);
    files_->add("seen.png", image);
    const auto relative = ImHttpApi::updateLoadFile(image, "M1", 1, "png");
    ASSERT_TRUE(relative);
    EXPECT_EQ(service_.requestCount(P::kFileUploadImg), 1u);
    // The image upload uses the fixed name "file.png", not a digest.
    EXPECT_EQ(service_.requests(P::kFileUploadImg)[0].queryValue("name"), "file.png");

    service_.setResponse("POST", P::kFileUploadImg, StandInResponse::json(R"({"ret":true,"data":"http://h/"})"));
    EXPECT_FALSE(ImHttpApi::updateLoadImage(image, "k", 1, "png"));
    service_.setResponse("POST", P::kFileUploadImg, StandInResponse::json("{}", 500));
    EXPECT_FALSE(ImHttpApi::updateLoadImage(image, "k", 1, "png"));
}

TEST_F(ImHttpApiTest, HeadImageUpload) {
    // The head image upload is tagged img=logo and carries the signed-in user and key as user and
    // tkey.
    const auto address = ImHttpApi::updateMyPhoto(pngOfSize(100, 100));
    ASSERT_TRUE(address);
    const auto sent = service_.requests(P::kHeadImageUpload)[0];
    EXPECT_EQ(sent.queryValue("img"), "logo");
    EXPECT_EQ(sent.queryValue("user"), "alice");
    EXPECT_EQ(sent.queryValue("tkey"), "K-alice");
    EXPECT_NE(address->find("/f/"), std::string::npos);
    // A 403 plain-text reply makes updateMyPhoto return nothing.
    service_.setResponse("POST", P::kHeadImageUpload, StandInResponse::bytes("no", "text/plain", 403));
    EXPECT_FALSE(ImHttpApi::updateMyPhoto("x"));
}

TEST_F(ImHttpApiTest, SmsCodeLoginCalls) {
    service_.setResponse("POST", P::kSmsVerifyCode, StandInResponse::json(R"({"status_id":0})"));
    service_.setResponse("POST", P::kSmsToken, StandInResponse::json(R"({"status_id":0,"data":{"token":"T"}})"));
    service_.setResponse("POST", P::kSmsTokenAuth, StandInResponse::bytes("down", "text/plain", 502));
    // The verify-code call returns the reply's JSON as parsed, with nothing added.
    EXPECT_EQ(ImHttpApi::getVerifyCodeWithUserName("alice"), (Value{{"status_id", 0}}));
    EXPECT_EQ(ImHttpApi::getUserTokenWithUserName("alice", "12 34")["data"]["token"], "T");
    // A 502 plain-text reply turns into a null Value, not an error object.
    EXPECT_TRUE(ImHttpApi::checkUserToken("T").is_null());
    // The verify code is sent verbatim as a form field, inner space included, and the user name
    // goes as rtx_id.
    EXPECT_EQ(service_.requests(P::kSmsToken)[0].formValue("verify_code"), "12 34");
    EXPECT_EQ(service_.requests(P::kSmsToken)[0].formValue("rtx_id"), "alice");
    EXPECT_EQ(service_.requests(P::kSmsTokenAuth)[0].formValue("token"), "T");
    bool called = false;
    // The callback has not run by the time checkVersion returns.
    ImHttpApi::checkVersion(7, [&](Value) { called = true; });
    EXPECT_FALSE(called);
}

TEST(ImHttpApiCodecs, IdsFramedRepliesInflationAndScrambling) {
    // UUID gives 32 characters with no dashes. OriginalUUID keeps the 36-character form with four
    // dashes.
    EXPECT_EQ(ImHttpApi::UUID().size(), 32u);
    EXPECT_EQ(ImHttpApi::UUID().find('-'), std::string::npos);
    const std::string original = ImHttpApi::OriginalUUID();
    EXPECT_EQ(original.size(), 36u);
    EXPECT_EQ(std::count(original.begin(), original.end(), '-'), 4);

    // Encodes a 32-bit value as four little-endian bytes; for example, le(7) is 07 00 00 00.
    auto le = [](uint32_t v) {
        std::string b;
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
        return b;
    };
    const std::string json = R"({"a":1})";
    const std::string deflated = base::ZlibCodec::deflate(json);
    // As these cases show, a reply starts with four little-endian words. The first must be zero
    // and the next two are not checked (9 and 9 pass). The fourth picks the body: 1 means a length
    // then that many JSON bytes, and 2 means the inflated length, the deflated length, then the
    // deflated bytes. Short input, a nonzero first word or a length past the end gives a null
    // Value.
    struct Case {
        const char* name;
        std::string bytes;
        Value expected;
    } cases[] = {
        {"eight bytes", std::string(8, '\0'), Value()},
        {"first field not zero", le(1) + le(0) + le(0) + le(0) + le(7) + json, Value()},
        {"plain body", le(0) + le(9) + le(9) + le(1) + le(7) + json, Value{{"a", 1}}},
        {"length beyond the input", le(0) + le(0) + le(0) + le(1) + le(99) + json, Value()},
        {"deflated body", le(0) + le(0) + le(0) + le(2) + le(7) + le(static_cast<uint32_t>(deflated.size())) + deflated,
         Value{{"a", 1}}},
        {"no kind", le(0) + le(0) + le(0), Value()},
    };
    // Each case's name is printed with a failing expectation.
    for (const auto& c : cases) EXPECT_EQ(ImHttpApi::deserializeAsDictionary(c.bytes), c.expected) << c.name;

    // uncompress needs the exact inflated size: 7 for this JSON works, 6 fails, and empty input
    // gives an empty string.
    EXPECT_EQ(ImHttpApi::uncompress(deflated, json.size()), json);
    EXPECT_FALSE(ImHttpApi::uncompress(deflated, json.size() - 1));
    EXPECT_EQ(ImHttpApi::uncompress("", 5), "");

    // An empty key gives an empty result.
    EXPECT_EQ(ImHttpApi::encrypt("abc", ""), "");
    const std::string scrambled = ImHttpApi::encrypt("abc", "k");
    // The output is an 8-digit hex CRC-32 followed by two hex digits per input byte: 8 + 2·3 = 14.
    ASSERT_EQ(scrambled.size(), 2u * (4 + 3));
    std::string body;
    // Each byte is XORed with 0x5A, then the key byte 'k' is added modulo 256. For example, 'a' is
    // 0x61, 0x61 ^ 0x5A = 0x3B, and 0x3B + 0x6B = 0xA6.
    for (char c : std::string("abc")) body += static_cast<char>(static_cast<unsigned char>((c ^ 0x5A) + 'k'));
    EXPECT_EQ(scrambled.substr(8), base::Digest::hex(body));
    char crc[9];
    // The CRC-32 covers the scrambled body, not the input. The buffer is 9 bytes so snprintf has
    // room for eight digits and the terminator.
    std::snprintf(crc, sizeof crc, "%08x", base::ZlibCodec::crc32(body));
    EXPECT_EQ(scrambled.substr(0, 8), crc);
}

}  // namespace http_api_test
