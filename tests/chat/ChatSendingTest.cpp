// Sending from the one-to-one chat through the real IM manager and prosody:
// the states a row goes through, a failed row's resend, burn-after-read
// wrapping, the payloads of voice and video, and the rows that have no way
// to be sent again.
#include "ChatScreenFixture.h"


#include "chat/cells/text/SingleChatCell.h"
#include "chat/single/ImChatVC.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/IMTextBar.h"
#include "input/bar/JJTextView.h"
#include "store/IMDataManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "xmpp/facade/XmppEventType.h"

#include "base/NotificationCenter.h"

#include <QFileInfo>
#include <QImage>

namespace chattest {
namespace {

// Tests sending from the open chat with bob and check three places: the row in
// chat_->messageList(), the stored MsgState read back through IMDataManager, and the
// XmppEventChatMsg payload bob's facade receives. The helpers type into the bar and press Return,
// fetch a row's cell, read a stored state, and take alice offline or back online by polling
// appWorkState(). A resend starts in one of two ways: by tapping a cell's failed mark, or by
// posting kXmppStreamReSendMessage with the row's Message as the notification's object. Either
// way, pressing the alert's resend button finishes it. Rows seeded with storeMessage must be
// stored before openChat so they are part of the first page.
class ChatSending : public ChatScreenTest {
protected:
    void type(const QString& text) {
        // Return is what sends the text. An ASSERT in this void helper only leaves the helper, so
        // the calling test keeps running after a failure here.
        ASSERT_TRUE(driver.type(chat_->textBar()->textView(), text));
        ASSERT_TRUE(driver.pressKey(chat_->textBar()->textView(), Qt::Key_Return));
    }
    SingleChatCell* cellOf(const std::string& id) {
        // The cast gives null when the row's cell is of another class, and every caller asserts on
        // the result.
        return dynamic_cast<SingleChatCell*>(
            chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf(id), 0)));
    }
    int storedState(const std::string& id) {
        const base::Value row = IMDataManager::shareInstance()->getMsgsByMsgId(id);
        // A message with no stored row maps to -1. The resend tests use -1 to prove that the old
        // stored message was deleted.
        return row.is_object() ? row["MsgState"].get<int>() : -1;
    }
    void goOffline() {
        im()->goOffline();
        // Waiting for kDisconnected makes sure the next send really has no connection and ends up
        // kFailed.
        ASSERT_TRUE(waitUntil([&] { return im()->appWorkState() == KX_IMManager::kDisconnected; }));
    }
    void goOnline() {
        im()->loginWithUserName("alice", "pa-ss");
        // Sign-in goes through prosody again, so this wait allows 30 seconds instead of the
        // default 20.
        ASSERT_TRUE(waitUntil([&] { return im()->appWorkState() == KX_IMManager::kReady; }, 30));
    }
};

TEST_F(ChatSending, ATextIsShownSendingAndTurnsSentOnTheServersReceipt) {
    openChat();
    type(QString::fromUtf8("第一句"));
    // Right after Return the new row is already the last one and already holds its text, before
    // any server answer.
    const MessagePtr sent = chat_->messageList().back();
    EXPECT_EQ(sent->message, "第一句");
    EXPECT_EQ(sent->messageDirection, Message::kMine);
    // The screen holds this same Message object, so polling its messageState shows the change the
    // server's receipt brings.
    ASSERT_TRUE(waitUntil([&] { return sent->messageState == Message::kSent; }));
    EXPECT_EQ(storedState(sent->messageId()), Message::kSent);
    SingleChatCell* cell = cellOf(sent->messageId());
    ASSERT_TRUE(cell);
    // Once sent, a row shows neither the spinner nor the failed mark.
    EXPECT_FALSE(cell->activityView()->isVisible());
    EXPECT_FALSE(cell->failedView()->isVisible());
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    // Bob must get the very message id the screen gave the row.
    EXPECT_EQ((*received)["msgId"], sent->messageId());
}

TEST_F(ChatSending, AFailedTextShowsItsMarkAndIsSentAgainFromTheAlert) {
    openChat();
    // Going offline before typing makes this send fail.
    goOffline();
    type(QString::fromUtf8("没有网络"));
    const MessagePtr failed = chat_->messageList().back();
    ASSERT_TRUE(waitUntil([&] { return failed->messageState == Message::kFailed; }));
    SingleChatCell* cell = cellOf(failed->messageId());
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->failedView()->isVisible());

    goOnline();
    ASSERT_TRUE(driver.tap(cellOf(failed->messageId())->failedView()));
    auto alert = driver.lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, QString::fromUtf8("重发该消息？"));
    // The failed mark's alert offers three buttons, and the last one resends.
    EXPECT_EQ(alert->buttons, (QStringList{QString::fromUtf8("取消"), QString::fromUtf8("删除"), QString::fromUtf8("重发")}));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("重发")));

    // The failed row and its stored message go; a new one goes out.
    EXPECT_EQ(rowOf(failed->messageId()), -1);
    EXPECT_EQ(storedState(failed->messageId()), -1);
    // The resend is a new message that comes last in the list, with its own id.
    const MessagePtr again = chat_->messageList().back();
    EXPECT_EQ(again->message, "没有网络");
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msg"], "没有网络");
    // Bob gets the text under the new id, not under the failed row's id.
    EXPECT_EQ((*received)["msgId"], again->messageId());
}

// After a restart the chat keeps no time of its last row: a failed message
// sent again gets a new time row, and the old one, over nothing now, goes.
TEST_F(ChatSending, AMessageSentAgainAfterARestartLeavesNoEmptyTimeRow) {
    // A type-101 row stored 30 seconds ago, followed one second later by the failed text, makes
    // the history open with a time row directly above the failed message.
    storeMessage("time-1", now() - 30, 0, 16, 101, " ");
    storeMessage("fail-1", now() - 29, 0, Message::kFailed, 1, "没有网络");
    openChat();
    const MessagePtr failed = rowMessage("fail-1");
    ASSERT_TRUE(failed);
    ASSERT_GE(rowOf("time-1"), 0);
    ASSERT_TRUE(driver.tap(cellOf("fail-1")->failedView()));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("重发")));

    const auto& rows = chat_->messageList();
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back()->message, "没有网络");
    // After the resend, a fresh type-101 row comes right before the resent text.
    EXPECT_EQ(rows[rows.size() - 2]->messageType, 101);
    // No two type-101 rows may be adjacent, which would be a time row over nothing.
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_FALSE(rows[i - 1]->messageType == 101 && rows[i]->messageType == 101) << "rows " << i - 1 << " and " << i;
    EXPECT_EQ(rowOf("time-1"), -1);
    // The old time row is removed both from the table and from the store.
    EXPECT_EQ(storedState("time-1"), -1);
}

TEST_F(ChatSending, AFailedRowWithoutAWayToBeSentAgainStays) {
    // A failed type-64 row with its JSON payload. The test expects it to survive a resend attempt.
    storeMessage("code-1", now() - 30, 0, Message::kFailed, 64, R"({"Code":"int main(){}","CodeType":"c"})");
    openChat();
    const MessagePtr row = rowMessage("code-1");
    ASSERT_TRUE(row);
    // The resend request is posted with the row as the notification's object, just as a tap on the
    // failed mark would send it.
    base::NotificationCenter::defaultCenter().post(
        base::Notification{"kXmppStreamReSendMessage", nullptr, base::Value::object(), row});
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("重发")));
    EXPECT_GE(rowOf("code-1"), 0);
    // Pressing resend leaves the row in place, still stored as failed.
    EXPECT_EQ(storedState("code-1"), Message::kFailed);
}

TEST_F(ChatSending, AFailedCardReadBackFromTheStoreGoesOutWithItsTextAgain) {
    // Carol's user record (U, N and D keys) is the only source of the card's display text.
    IMDataManager::shareInstance()->bulkInsertUserInfos(
        base::Value::array({base::Value{{"U", "carol"}, {"N", "Carol"}, {"D", "销售部"}}}));
    // The stored card holds nothing but carol's userId.
    storeMessage("card-1", now() - 30, 0, Message::kFailed, 256, R"({"userId":"carol"})");
    openChat();
    base::NotificationCenter::defaultCenter().post(
        base::Notification{"kXmppStreamReSendMessage", nullptr, base::Value::object(), rowMessage("card-1")});
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("重发")));
    EXPECT_EQ(rowOf("card-1"), -1);
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msgType"], 256);
    // The text is rebuilt from carol's stored name and department, while extendInfo goes out
    // exactly as stored.
    EXPECT_EQ((*received)["msg"], "分享名片：\n昵称：Carol\n部门：销售部");
    EXPECT_EQ((*received)["extendInfo"], R"({"userId":"carol"})");
}

TEST_F(ChatSending, AFailedBurnAfterReadRowOffersOnlyDelete) {
    storeMessage("burn-1", now() - 30, 0, Message::kFailed, 128, R"({"msgType":1,"descStr":"x","message":"x"})");
    openChat();
    base::NotificationCenter::defaultCenter().post(
        base::Notification{"kXmppStreamReSendMessage", nullptr, base::Value::object(), rowMessage("burn-1")});
    auto alert = driver.lastAlert();
    ASSERT_TRUE(alert);
    // A failed burn-after-read row gets only cancel and delete, with no resend.
    EXPECT_EQ(alert->buttons, (QStringList{QString::fromUtf8("取消"), QString::fromUtf8("删除")}));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("删除")));
    EXPECT_EQ(rowOf("burn-1"), -1);
    // Delete removes the row from the table and its stored message.
    EXPECT_EQ(storedState("burn-1"), -1);
}

TEST_F(ChatSending, InBurnModeATextGoesWrappedAndANewChatOpensInNormalMode) {
    // The burn status is stored as ON before the chat opens.
    ZarvoUserCacheManager::shareInstance().setAppObject("ON", IMTextBar::kBurnAfterReadingStatusKey);
    openChat();
    // Opening a chat resets the stored status to OFF.
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().appObjectForKey(IMTextBar::kBurnAfterReadingStatusKey), "OFF");
    // Posting item 4 of the expand view toggles burn mode, here to ON.
    base::NotificationCenter::defaultCenter().post(IMTextBar::kExpandViewItemHandleNotification, 4);
    EXPECT_EQ(ZarvoUserCacheManager::shareInstance().appObjectForKey(IMTextBar::kBurnAfterReadingStatusKey), "ON");
    type(QString::fromUtf8("看完就烧"));
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msgType"], 128);
    // In burn mode the text goes out as type 128 with a fixed notice in msg. The real text travels
    // in extendInfo.
    EXPECT_EQ((*received)["msg"], "此为阅后即焚消息，该终端不支持阅后即焚~~");
    base::Value wrapper = PayloadJson::parseObject((*received)["extendInfo"].get<std::string>());
    // The wrapper records the inner type 1 and carries the typed text twice, as descStr and as
    // message.
    EXPECT_EQ(PayloadJson::integer(wrapper, "msgType"), 1);
    EXPECT_EQ(wrapper["descStr"], "看完就烧");
    EXPECT_EQ(wrapper["message"], "看完就烧");

    // Off again: a plain text without extend information.
    base::NotificationCenter::defaultCenter().post(IMTextBar::kExpandViewItemHandleNotification, 4);
    type(QString::fromUtf8("普通"));
    const auto plain = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(plain);
    EXPECT_EQ((*plain)["msgType"], 1);
    // Out of burn mode a text goes out as type 1 with an empty extendInfo.
    EXPECT_EQ((*plain)["extendInfo"], "");
}

TEST_F(ChatSending, AVoiceMessageCarriesItsSecondsAsANumber) {
    openChat();
    // The arguments are the uploaded address, 3 seconds, the AMR bytes, the file name and the
    // local path.
    chat_->sendVoiceUrl(std::string("voice/ABC.amr"), 3, "#!AMR\n", "ABC", "/tmp/ABC.amr");
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msgType"], 2);
    base::Value voice = base::Value::parse((*received)["msg"].get<std::string>());
    // Seconds must arrive as the JSON number 3.
    EXPECT_EQ(voice["Seconds"], 3);
    EXPECT_EQ(voice["HttpUrl"], "voice/ABC.amr");
    EXPECT_EQ(voice["FileName"], "ABC");
}

TEST_F(ChatSending, AnOwnVideoStartsSendingWithItsThumbnailBesideIt) {
    openChat();
    const std::string video = home_->path() + "/clip.mp4";
    { QFile file(QString::fromStdString(video)); ASSERT_TRUE(file.open(QIODevice::WriteOnly)); file.write("not really a movie"); }
    QImage thumb(160, 90, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    const size_t before = chat_->messageList().size();
    // "18B" and 5 go into the row's payload. The duration is checked below as Duration.
    chat_->sendVideoPath(video, thumb, "18B", 5);
    // The video row is added later, not during the call, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return chat_->messageList().size() > before; }));
    const MessagePtr row = chat_->messageList().back();
    EXPECT_EQ(row->messageType, 32);
    // The thumbnail is written beside the video, named after it with a _thumb.jpg suffix.
    EXPECT_TRUE(QFileInfo(QString::fromStdString(home_->path() + "/clip_thumb.jpg")).isFile());
    // A fast upload may already have moved the payload into the extended
    // information and put the wire text in its place.
    base::Value json = PayloadJson::parseObject(row->message);
    if (json.empty()) json = PayloadJson::parseObject(row->extendInformation);
    EXPECT_EQ(json["FileName"], "clip.mp4");
    EXPECT_EQ(json["ThumbName"], "clip_thumb.jpg");
    EXPECT_EQ(json["Duration"], 5);
    // Width comes from the 160-pixel thumbnail.
    EXPECT_EQ(json["Width"], 160);
    EXPECT_FALSE(PayloadJson::text(json, "ThumbUrl").empty());
    // On its way until a receipt or a failure says otherwise.
    EXPECT_NE(storedState(row->messageId()), Message::kReceived);
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    // Bob gets the same message id as the row.
    EXPECT_EQ((*received)["msgId"], row->messageId());
}

}  // namespace
}  // namespace chattest
