// The payload forms of the message types: what each writer produces, byte
// for byte, and what readers make of payloads from other clients, including
// broken ones.
#include "im/payloads/BurnAfterReadPayload.h"
#include "im/payloads/CodeSnippetPayload.h"
#include "im/payloads/ContactCardPayload.h"
#include "im/payloads/FilePayload.h"
#include "im/payloads/FileUrl.h"
#include "im/payloads/ImageInfoPayload.h"
#include "im/payloads/LocationPayload.h"
#include "im/payloads/MessageTexts.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/PaymentNoticePayload.h"
#include "im/payloads/ProductCardPayload.h"
#include "im/payloads/ProductNotePayload.h"
#include "im/payloads/RedPacketPayload.h"
#include "im/payloads/ShareLocationPayload.h"
#include "im/payloads/VideoPayload.h"
#include "im/payloads/VoicePayload.h"

#include "base/Base64.h"

#include <gtest/gtest.h>

namespace {

// Writers put the keys in the documented order and escape as JSON requires.
TEST(MessagePayloadsTest, WritersProduceTheDocumentedJson) {
    // Keys come out in construction order with the lower-case "filepath" last. The "?file=x" query
    // inside the URL is written as it is, with no escaping.
    VoicePayload voice{"voice/a.amr?file=x", "a", 7, "/tmp/a.amr"};
    EXPECT_EQ(voice.toJson(),
              R"({"HttpUrl":"voice/a.amr?file=x","FileName":"a","Seconds":7,"filepath":"/tmp/a.amr"})");

    FilePayload file{"报告 \"终稿\".pdf", "1.2M", "f/x.pdf"};
    EXPECT_EQ(file.toJson(), R"({"FileName":"报告 \"终稿\".pdf","FileSize":"1.2M","HttpUrl":"f/x.pdf"})");
    // Reading back the writer's own output restores the file name with its quotes unescaped.
    EXPECT_EQ(FilePayload::fromJson(file.toJson()).fileName, "报告 \"终稿\".pdf");

    VideoPayload video;
    video.fileName = "clip \"1\".mov";
    // thumbNameFor replaces ".mov" with "_thumb.jpg", so the quotes in the name survive into the
    // thumbnail name.
    video.thumbName = VideoPayload::thumbNameFor(video.fileName);
    video.thumbUrl = "t/clip_thumb.jpg";
    video.width = 120;
    video.height = 90;
    video.fileSize = "3.4M";
    video.duration = 12;
    // fileUrl is still empty here, and no key for it appears in the output.
    EXPECT_EQ(video.toJson(),
              R"({"ThumbUrl":"t/clip_thumb.jpg","ThumbName":"clip \"1\"_thumb.jpg","FileName":"clip \"1\".mov",)"
              R"("Width":120,"Height":90,"FileSize":"3.4M","Duration":12})");
    video.fileUrl = "v/clip.mov";
    // Once fileUrl is set, it is written and read back.
    EXPECT_EQ(VideoPayload::fromJson(video.toJson()).fileUrl, "v/clip.mov");

    LocationPayload here{"公司", "北京市 海淀区", 39.915, 116.404, ""};
    // The coordinates are written as JSON strings with six decimals, so 39.915 becomes
    // "39.915000". The empty fifth field adds no key.
    EXPECT_EQ(here.toJson(),
              R"({"name":"公司","adress":"北京市 海淀区","latitude":"39.915000","longitude":"116.404000"})");
    here.fileUrl = "snap.jpg";
    EXPECT_EQ(LocationPayload::fromJson(here.toJson()).fileUrl, "snap.jpg");
    // The latitude is read back from its text form into a double.
    EXPECT_DOUBLE_EQ(LocationPayload::fromJson(here.toJson()).latitude, 39.915);

    ShareLocationPayload share{"S1", "alice@zarvo.local"};
    EXPECT_EQ(share.toJson(), R"({"shareId":"S1","fromId":"alice@zarvo.local"})");
    EXPECT_EQ(ContactCardPayload{"bob"}.toJson(), R"({"userId":"bob"})");
    EXPECT_EQ(CodeSnippetPayload({"int a;", "c"}).toJson(), R"({"Code":"int a;","CodeType":"c"})");
    EXPECT_EQ(ImageInfoPayload({"t", "tu", "10", "f", "h"}).toJson(),
              R"({"thumbFilePath":"t","thumbUrl":"tu","size":"10","filePath":"f","httpUrl":"h"})");
}

// Payloads from other clients: every member read, numbers given as texts
// accepted, and text that is not JSON read as empty (a message of another
// version must never break the row).
TEST(MessagePayloadsTest, ReadersTakeLooseMembersAndSurviveBrokenJson) {
    // "Seconds" arrives as the string "9" and is read as the number 9. The absent "filepath"
    // becomes an empty string.
    const VoicePayload voice = VoicePayload::fromJson(R"({"HttpUrl":"u","FileName":"n","Seconds":"9"})");
    EXPECT_EQ(voice.httpUrl, "u");
    EXPECT_EQ(voice.seconds, 9);
    EXPECT_EQ(voice.filePath, "");

    // The five inputs are an empty text, a non-JSON text, an array, a truncated object and a bare
    // JSON string. None of them is a JSON object.
    for (const char* broken : {"", "not json", "[1,2]", "{\"HttpUrl\":", "\"text\""}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(VoicePayload::fromJson(broken).httpUrl, "");
        // parseObject gives back an empty object, not a null or discarded value, so callers can
        // look up members without checking first.
        EXPECT_TRUE(PayloadJson::parseObject(broken).is_object());
        EXPECT_TRUE(PayloadJson::parseObject(broken).empty());
        EXPECT_FALSE(ProductCardPayload::fromJson(broken).hasData());
    }

    // A code snippet that is no JSON is shown as code of the default language.
    const CodeSnippetPayload plain = CodeSnippetPayload::fromText("printf(\"x\");");
    EXPECT_EQ(plain.code, "printf(\"x\");");
    // fromText keeps the whole text as code and supplies the fixed default type shown.
    EXPECT_EQ(plain.codeType, "languare-objectivec");
}

TEST(MessagePayloadsTest, PayloadLivesInTheExtendInformationUnlessItIsEmpty) {
    // payloadText returns its second argument when that is not empty, and falls back to the first
    // argument otherwise.
    EXPECT_EQ(PayloadJson::payloadText("fallback", R"({"a":1})"), R"({"a":1})");
    EXPECT_EQ(PayloadJson::payloadText(R"({"a":1})", ""), R"({"a":1})");
}

TEST(MessagePayloadsTest, BurnAfterReadKeepsTheInnerTypeInEitherForm) {
    BurnAfterReadPayload text;
    text.msgType = kMessageTypeText;
    text.descStr = "你好";
    text.message = "你好";
    // In the text form, msgType is written as a JSON number.
    EXPECT_EQ(text.toJson(), R"({"msgType":1,"descStr":"你好","message":"你好"})");

    const auto image = BurnAfterReadPayload::forImage(MessageTexts::imageMarkup("i/p.jpg", 100, 80),
                                                      "http://files/i/p.jpg");
    // forImage writes msgType as the string "3", puts the URL in descStr and puts the image
    // mark-up in message.
    EXPECT_EQ(image.toJson(),
              R"({"msgType":"3","descStr":"http://files/i/p.jpg","message":"[obj type=\"image\" value=\"i/p.jpg\" width=100 height=80 ]"})");
    const auto read = BurnAfterReadPayload::fromJson(image.toJson());
    EXPECT_EQ(read.msgType, kMessageTypeImage);
    // msgTypeAsText records that the type came in as a string, so writing it again uses the same
    // form, as the next line checks.
    EXPECT_TRUE(read.msgTypeAsText);
    EXPECT_EQ(read.toJson(), image.toJson());
}

TEST(MessagePayloadsTest, RedPacketContentIsBase64OfItsJson) {
    const std::string json = R"({"typestr":"恭喜发财","type":"普通红包","url":"https://pay/r?id=1"})";
    // fromPageContent Base64-decodes the content and then parses the JSON. The result behaves like
    // an optional.
    const auto packet = RedPacketPayload::fromPageContent(base::Base64::encode(json));
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->typestr, "恭喜发财");
    EXPECT_EQ(packet->url, "https://pay/r?id=1");
    // The writer gives back exactly the original text, with keys in the original order.
    EXPECT_EQ(packet->toJson(), json);
    // "%%%" is not Base64, and the next input decodes to an array rather than an object. Both give
    // no packet.
    EXPECT_FALSE(RedPacketPayload::fromPageContent("%%%"));
    EXPECT_FALSE(RedPacketPayload::fromPageContent(base::Base64::encode("[1]")));
}

TEST(MessagePayloadsTest, PaymentNoticesDefaultTheirKindAndBelongToTheSender) {
    struct Case {
        int32_t type;
        const char* json;
        const char* kind;
    } cases[] = {
        {kMessageTypeRedPacketClaimed, R"({"From_User":"alice","Balance":0})", "红包"},
        {kMessageTypeCollectionPaid, R"({"From_User":"alice","Balance":2})", "AA收款"},
        {kMessageTypeCollectionPaid, R"({"From_User":"alice","Typestr":"聚餐"})", "聚餐"},
    };
    // Each case leaves out Typestr or sets it. When it is missing, the kind text depends on the
    // message type; an explicit Typestr is kept. isForUser compares the argument with From_User.
    for (const auto& c : cases) {
        const auto notice = PaymentNoticePayload::fromJson(c.json, c.type);
        EXPECT_EQ(notice.typestr, c.kind) << c.json;
        EXPECT_TRUE(notice.isForUser("alice"));
        EXPECT_FALSE(notice.isForUser("bob"));
    }
}

TEST(MessagePayloadsTest, ProductCardKeepsEveryFieldOfTheProduct) {
    const std::string json =
        R"({"data":{"tag":null,"type":"酒店","imageUrl":"i","title":"T","price":"99","touchDtlUrl":"https://p/1","stock":3}})";
    const auto card = ProductCardPayload::fromJson(json);
    ASSERT_TRUE(card.hasData());
    // The null "tag" and every other member of "data" are kept, so writing reproduces the input
    // byte for byte.
    EXPECT_EQ(card.toJson(), json);
    // The text form is a url mark-up built from touchDtlUrl.
    EXPECT_EQ(card.text(), R"([obj type="url" value="https://p/1"])");
    // A "data" member that is not an object counts as no data.
    EXPECT_FALSE(ProductCardPayload::fromJson(R"({"data":"x"})").hasData());

    const auto note = ProductNotePayload::fromJson(R"({"bu":"hotel","type":"1","url":"u","ip":"1.2.3.4","data":{"title":"T"}})");
    EXPECT_EQ(note.bu, "hotel");
    // The note's "data" object is kept whole as a Value, so any member can be read from it.
    EXPECT_EQ(note.product.value("title", ""), "T");
}

TEST(MessagePayloadsTest, TextFormsOfTheTypesWithoutJson) {
    EXPECT_EQ(MessageTexts::shakeToUser(), "给您发送了一个窗口抖动。");
    EXPECT_EQ(MessageTexts::shakeToGroup("小王"), "小王发送了一个窗口抖动。");
    EXPECT_EQ(MessageTexts::groupTopic("2024-01-02", "小王", "周五聚餐"), "[2024-01-02] 小王更新了群公告:周五聚餐。");
    EXPECT_EQ(MessageTexts::timestampId("2024-01-31 09:05:00 +0000"), "Time Zoriz 2024-01-31 09:05:00 +0000");
    EXPECT_EQ(ContactCardPayload::text("张伟", "研发部"), "分享名片：\n昵称：张伟\n部门：研发部");
    EXPECT_EQ(VideoPayload::text("http://f/v.mov"), "发送了一段视频. [obj type=\"url\" value=\"http://f/v.mov\"]");
    EXPECT_EQ(MessageTexts::revoked("小王"), "小王撤回了该条消息");
}

TEST(MessagePayloadsTest, VideoThumbnailNameReplacesTheExtension) {
    struct Case {
        const char* file;
        const char* thumb;
    } cases[] = {
        {"clip.mov", "clip_thumb.jpg"},
        {"a.b.mp4", "a.b_thumb.jpg"},
        {"noext", "noext_thumb.jpg"},
        {"dir.v/noext", "dir.v/noext_thumb.jpg"},
    };
    // Only a dot in the last path component counts as an extension, and only the last such dot.
    // "a.b.mp4" keeps "a.b", and "dir.v/noext" gets the suffix appended.
    for (const auto& c : cases) EXPECT_EQ(VideoPayload::thumbNameFor(c.file), c.thumb) << c.file;
}

// The link of a location message is one URL: the address goes into its
// query encoded, so blanks and quotes cannot end the mark-up's value early.
TEST(MessagePayloadsTest, LocationTextLinksToTheMarkerPage) {
    LocationPayload here{"公司", "A \"B\" 路", 39.9, 116.4, ""};
    const std::string link = here.markerLink("http://maps.example/marker");
    // These two checks show that blanks and quotes in the address are percent-encoded in the link.
    EXPECT_EQ(link.find(' '), std::string::npos);
    EXPECT_EQ(link.find('"'), std::string::npos);
    // rfind with start position 0 is a prefix test: the link starts with the page, the six-decimal
    // "lat,lon" pair and the title.
    EXPECT_EQ(link.rfind("http://maps.example/marker?location=39.900000,116.400000&title=", 0), 0u);
    EXPECT_NE(link.find("&content=A%20%22B%22%20"), std::string::npos);
    // The text puts the link in a url mark-up and then adds the raw address in parentheses, quotes
    // included.
    EXPECT_EQ(here.text("http://maps.example/marker"),
              "我在这里，点击查看：[obj type=\"url\" value=\"" + link + "\"] (A \"B\" 路)");
}

TEST(MessagePayloadsTest, FileUrlOfAnUploadAndItsAbsoluteForm) {
    struct Case {
        const char* reply;
        const char* stored;
    } cases[] = {
        {"http://files.example/upload/2024/a.jpg?name=a%20b.jpg&x=1",
         "upload/2024/a.jpg?file=file/a.jpg&FileName=file/a.jpg&name=a%20b.jpg&msgid=M1"},
        {"/upload/b.amr", "upload/b.amr?file=file/b.amr&FileName=file/b.amr&name=&msgid=M1"},
    };
    // The scheme and host, or a leading slash, are dropped. The last path component becomes
    // file/<name> for both file and FileName. The reply's "name" query is carried as it is (empty
    // when absent). Other queries such as x=1 are dropped, and the message id is appended.
    for (const auto& c : cases) EXPECT_EQ(FileUrl::fromUploadReply(c.reply, "M1"), c.stored) << c.reply;
    EXPECT_EQ(FileUrl::absolute("http://files.example", "upload/b.amr"), "http://files.example/upload/b.amr");
    // A reference that already has a scheme is returned unchanged. A relative one is joined to the
    // base with a slash.
    EXPECT_EQ(FileUrl::absolute("http://files.example", "https://cdn/b.amr"), "https://cdn/b.amr");
}

}  // namespace
