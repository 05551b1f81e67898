// The live-location bar of the one-to-one chat, driven by bob's share
// through prosody: it names the starter, asks before joining, opens the
// share screen, goes when the share ends, and an ended share's invitation
// says so when tapped.
#include "ChatScreenFixture.h"

#include "chat/single/ImChatVC.h"
#include "chat/single/JoinShareView.h"
#include "im/payloads/PayloadJson.h"
#include "store/IMDataManager.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/ViewController.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPushButton>

namespace chattest {
namespace {

// Tests the live-location bar of the chat with bob, driven by share messages bob sends through
// prosody. SetUp stores bob's user record so that the bar can name him "Bob". bobStartsSharing
// sends bob's invitation as type 8192: a fallback text plus a JSON payload holding the share id
// and the starter's JID. The bar animates on the virtual clock, so each tap is followed by
// driver.advance before the bar's frame and label are checked.
class ChatShareLocation : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        // When the base SetUp skips the test, nothing more is set up.
        if (IsSkipped()) return;
        IMDataManager::shareInstance()->bulkInsertUserInfos(
            base::Value::array({base::Value{{"U", "bob"}, {"N", "Bob"}, {"D", "客服部"}}}));
    }
    bool bobStartsSharing(const std::string& shareId, const std::string& msgId) {
        // bobSays returns true only once alice's open chat or store has the message.
        return bobSays("发起了位置共享,请升级最新App客户端查看。", msgId, 8192,
                       PayloadJson::write({{"shareId", shareId}, {"fromId", kBob}}));
    }
};

TEST_F(ChatShareLocation, TheBarNamesTheStarterAsksBeforeJoiningAndGoesWhenTheShareEnds) {
    openChat();
    // An invitation in another chat builds nothing here.
    base::NotificationCenter::defaultCenter().post("kBeignShareLocation", "carol@localhost",
                                                   base::Value{{"shareId", "S0"}, {"fromId", "carol@localhost"}});
    // An invitation for carol builds no bar in bob's chat.
    EXPECT_FALSE(chat_->joinShareView());

    ASSERT_TRUE(bobStartsSharing("S1", "SHARE-1"));
    ASSERT_TRUE(waitUntil([&] { return chat_->joinShareView() != nullptr; }));
    JoinShareView* bar = chat_->joinShareView();
    // The collapsed bar sits at the top, as wide as the chat's view and 44 pixels high.
    EXPECT_EQ(toolkit::frame(bar), QRectF(0, 0, chat_->view()->width(), 44));
    EXPECT_EQ(bar->label()->text(), QString::fromUtf8("Bob正在共享位置"));

    ASSERT_TRUE(driver.tap(bar));
    driver.advance(0.2);
    // A tap grows the bar to 100 pixels and puts the question and both buttons in it.
    EXPECT_EQ(bar->label()->text(), QString::fromUtf8(JoinShareView::kQuestion));
    EXPECT_EQ(toolkit::frame(bar).height(), 100);
    EXPECT_TRUE(driver.isShown(bar->cancelButton()));
    EXPECT_TRUE(driver.isShown(bar->joinButton()));
    ASSERT_TRUE(driver.tap(bar->cancelButton()));
    driver.advance(0.4);
    // Cancelling takes the bar back to 44 pixels and to the starter's label.
    EXPECT_EQ(toolkit::frame(bar).height(), 44);
    EXPECT_EQ(bar->label()->text(), QString::fromUtf8("Bob正在共享位置"));

    ASSERT_TRUE(driver.tap(bar));
    driver.advance(0.2);
    ASSERT_TRUE(driver.tap(bar->joinButton()));
    driver.advance(1);
    toolkit::ViewController* share = chat_->presentedViewController();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->objectName(), "ShareLocationViewController");
    // Joining presents the share screen, and the chat keeps it as shareLocationScreen().
    EXPECT_EQ(chat_->shareLocationScreen(), share);
    chat_->dismissViewControllerAnimated(false);
    driver.advance(1);

    // Bob leaves: nobody shares any more.
    ASSERT_TRUE(bob().facade->quitShareLocationToUsers({kAlice}, "S1", 3));
    // When bob quits share S1, the bar goes and the share screen reference is cleared.
    ASSERT_TRUE(waitUntil([&] { return chat_->joinShareView() == nullptr; }));
    EXPECT_EQ(chat_->shareLocationScreen(), nullptr);

    // The old invitation says the share is over.
    const int row = rowOf("SHARE-1");
    ASSERT_GE(row, 0);
    // Selecting the old invitation row after the share ended opens an alert with one button.
    chat_->didSelectRowAtIndexPath(*chat_->tableView(), toolkit::IndexPath::forRow(row, 0));
    auto alert = driver.lastAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title, QString::fromUtf8("哎呀呀~~"));
    EXPECT_EQ(alert->message, QString::fromUtf8("这个位置共享已经关闭啦~"));
    EXPECT_EQ(alert->buttons, QStringList{QString::fromUtf8("俺 Know!")});
}

TEST_F(ChatShareLocation, AChatOpenedDuringAShareShowsItsBar) {
    // Bob starts sharing before the chat opens, so the bar must come from state that was kept
    // earlier, not from a live message.
    ASSERT_TRUE(bobStartsSharing("S2", "SHARE-2"));
    openChat();
    ASSERT_TRUE(chat_->joinShareView());
    EXPECT_EQ(chat_->shareLocationId(), std::optional<std::string>("S2"));
    // Tapping the running share's invitation opens its screen.
    chat_->didSelectRowAtIndexPath(*chat_->tableView(), toolkit::IndexPath::forRow(rowOf("SHARE-2"), 0));
    driver.advance(1);
    ASSERT_TRUE(chat_->presentedViewController());
    EXPECT_EQ(chat_->presentedViewController()->objectName(), "ShareLocationViewController");
}

}  // namespace
}  // namespace chattest
