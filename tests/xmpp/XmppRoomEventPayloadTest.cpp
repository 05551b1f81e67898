// The room reports and the session reports as events: number, payload and
// the room carried beside the dictionary.
#include "xmpp/facade/XmppEventPayloadBuilder.h"
#include "xmpp/facade/XmppEventType.h"

#include <gtest/gtest.h>

namespace {

// A room handle that is never dereferenced: the payloads only carry it.
std::shared_ptr<XmppChatRoom> aRoom() {
    // A static owner keeps one pointer for every call, so each aRoom() result compares equal to
    // the others and to the room a payload carries.
    static auto owner = std::make_shared<int>(0);
    // The aliasing constructor shares ownership with the int while pointing at its address as a
    // room; the handle is only copied and compared, never used as a room.
    return std::shared_ptr<XmppChatRoom>(owner, reinterpret_cast<XmppChatRoom*>(owner.get()));
}

using B = XmppEventPayloadBuilder;
using base::Value;

// Each row pairs a builder call, made once when the table is built, with the event number and the
// JSON its payload must equal; missing optional details show up as empty strings, as in the error,
// my-join and destroy rows.
TEST(XmppRoomEventPayload, EveryRoomReportMapsToItsEvent) {
    auto room = aRoom();
    struct Row {
        const char* name;
        std::optional<XmppEventRaise> raise;
        int32_t event;
        const char* payload;  // "null" for the room alone
    } rows[] = {
        {"joined", B::onChatRoomJoined(room), 223, "null"},
        {"member joined", B::onChatRoomWithJoinMember(room, Value::parse(R"({"role":"participant","name":"bob","jid":"bob@im.test"})")),
         224, R"({"role":"participant","name":"bob","jid":"bob@im.test"})"},
        {"member joined without details", B::onChatRoomWithJoinMember(room, nullptr), 224, "{}"},
        {"member left", B::onChatRoomWithLeaveMember(room, std::string("bob")), 225, R"({"NickName":"bob"})"},
        {"my join", B::onChatRoomWithMyJoin(room, std::string("me"), std::nullopt), 226, R"({"NickName":"me","Affiliation":""})"},
        {"my leave", B::onChatRoomMyLeave(room), 227, "{}"},
        {"error", B::onChatRoomWithErrCode(room, std::nullopt, std::string("nope")), 228, R"({"errCode":"","errMsg":"nope"})"},
        {"invited", B::onInviteChatRoom(room), 229, "null"},
        {"topic", B::onChatRoomWithUpdateNickName(room, std::string("bob"), std::string("t"), 5.0), 230,
         R"({"NickName":"bob","Topic":"t","Date":5.0})"},
        {"destroyed without reason", B::onChatRoomWithDestroyReason(room, std::nullopt, std::nullopt), 231,
         R"({"Reason":"","FromNickName":""})"},
        {"member removed", B::onChatRoomWithRemoveNickName(room, std::string("bob"), std::string("owner"), std::nullopt), 232,
         R"({"Reason":"","RemoveNickName":"bob","FromNickName":"owner"})"},
        {"registration removed", B::onChatRoomWithRegisterDelUser(room, std::string("bob@im.test")), 233, R"({"Jid":"bob@im.test"})"},
        {"registered by invitation", B::onChatRoomWithRegisterInviteUser(room, std::string("bob@im.test")), 234, R"({"Jid":"bob@im.test"})"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A row whose builder returned no raise stops the whole test here, since the later checks
        // dereference the optional.
        ASSERT_TRUE(row.raise);
        EXPECT_EQ(row.raise->event, row.event);
        // Every report carries the same room handle beside the dictionary, including the rows
        // whose payload is null.
        EXPECT_EQ(row.raise->payload.room, room);
        // On mismatch the actual payload is dumped, so the failing row's JSON can be read next to
        // the trace name.
        EXPECT_EQ(row.raise->payload.value, Value::parse(row.payload)) << row.raise->payload.value.dump();
    }
}

// Each call here gets an empty or missing required value, such as a nickname, a null room or
// absent transfer fields, and must yield an empty optional instead of an event.
TEST(XmppRoomEventPayload, ConditionsThatRaiseNothing) {
    auto room = aRoom();
    // An empty nickname is rejected the same way as a missing one.
    EXPECT_FALSE(B::onChatRoomWithUpdateNickName(room, std::string(""), std::string("t"), 1.0));
    EXPECT_FALSE(B::onChatRoomWithUpdateNickName(room, std::nullopt, std::string("t"), 1.0));
    EXPECT_FALSE(B::onChatRoomWithDestroyReason(nullptr, std::string("r"), std::string("n")));
    EXPECT_FALSE(B::onRevokeReceived(std::nullopt, std::string("m"), std::string("x")));
    EXPECT_FALSE(B::onTransferChat(std::string("a@b"), 1001, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_FALSE(B::receTransferChat(std::string("a@b"), std::nullopt));
    EXPECT_FALSE(B::onReceivePublicNumberMsg(nullptr));
}

// These builders return the raise directly, not as an optional, so their fields are read without a
// check.
TEST(XmppRoomEventPayload, SessionReports) {
    auto failed = B::loginFaild(std::string("401"), std::string("out_of_date"));
    EXPECT_EQ(failed.event, XmppEventLoginFaild);
    EXPECT_EQ(failed.payload.value, Value::parse(R"({"errCode":"401","errMsg":"out_of_date"})"));
    auto logout = B::logout();
    EXPECT_EQ(logout.event, 201);
    // Logout takes no arguments, so it reports an empty errCode and a fixed message, while
    // loginFaild passes both of its strings through.
    EXPECT_EQ(logout.payload.value, Value::parse(R"({"errCode":"","errMsg":"网络断开,登录失败。"})"));
    EXPECT_EQ(B::loginComplate().event, 200);
    EXPECT_TRUE(B::loginComplate().payload.value.is_null());
    EXPECT_EQ(B::registerSuccess().event, 202);
    EXPECT_EQ(B::registerFaild().event, 203);
    // With no key given, only the type of SystemTime is checked, not its value.
    auto key = B::configWithRemoteKey(std::nullopt, 1700000000);
    EXPECT_EQ(key.event, 235);
    EXPECT_TRUE(key.payload.value["SystemTime"].is_number_integer());
    // A missing list becomes an empty MucListStr rather than an absent key.
    EXPECT_EQ(B::userMucList(std::nullopt).payload.value, Value::parse(R"({"MucListStr":""})"));
    auto older = B::onMessageReceivedWithDomain(std::string("bob"), std::string("im.test"), std::string("hi"));
    EXPECT_EQ(older.event, 212);
    EXPECT_EQ(older.payload.value, Value::parse(R"({"fromId":"bob","domain":"im.test","msg":"hi"})"));
}

// Of the three calls, the first has no value and the second an empty key, so both are skipped; the
// third stores an empty string, leaving the single key b.
TEST(XmppRoomEventPayload, SafeSaveSkipsMissingValues) {
    Value dic = Value::object();
    B::safeSaveDic(dic, std::nullopt, "a");
    B::safeSaveDic(dic, std::string("v"), "");
    B::safeSaveDic(dic, std::string(""), "b");
    EXPECT_EQ(dic, Value::parse(R"({"b":""})"));
}

}  // namespace
