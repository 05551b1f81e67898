// The "+" panel's items in the one-to-one chat, announced as the panel
// announces them: shake, a contact card and a chat transfer through the
// user picker, the location sheet with the real location screens (a picked
// place reaching bob as a location message, a live share started with him),
// the red-packet page and the product picker; and the input layer's text
// dialog and favourite-sticker editor where no other is installed.
#include "ChatScreenFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/product/PushProductViewController.h"
#include "app/registry/ZarvoMessageManager.h"
#include "app/seams/ContactsScreens.h"
#include "chat/base/ZarvoMsgBaseVC.h"
#include "chat/location/screens/ShareLocationViewController.h"
#include "chat/location/screens/UserLocationViewController.h"
#include "app/web/ZarvoWebView.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/ImChatVC.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "input/bar/IMTextBar.h"
#include "input/bar/ZarvoMsgBaseVCDelegate.h"
#include "input/dialogs/InputPopView.h"
#include "input/panels/IMTextBarExpandView.h"
#include "input/stickereditor/CollectionEmotionEditorViewController.h"
#include "input/widgets/StateButton.h"
#include "store/IMDataManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"
#include "xmpp/facade/XmppEventType.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QTextEdit>

namespace chattest {
namespace {

class ChatPlusPanel : public ChatScreenTest {
protected:
    void item(int number) {
        base::NotificationCenter::defaultCenter().post(IMTextBar::kExpandViewItemHandleNotification, number);
        driver.advance(1);
    }
    toolkit::ViewController* presentedRoot() const {
        auto* nav = qobject_cast<toolkit::NavigationController*>(chat_->presentedViewController());
        return nav ? nav->viewControllers().front() : chat_->presentedViewController();
    }
    // Runs the screens' clock (the replayed walk) and real time until `done`.
    bool pumpUntil(const std::function<bool()>& done, double seconds = 20) {
        return waitUntil(
            [&] {
                driver.advance(0.05);
                return done();
            },
            seconds);
    }
    void dismiss() {
        chat_->dismissViewControllerAnimated(false);
        driver.advance(1);
    }
    // A user picker that remembers who it reports to.
    void installPicker() {
        ChatCompanions::makers().userPicker = [this](std::function<void(const std::string&)> chosen, bool transfer) {
            chosen_ = std::move(chosen);
            pickerInTransferMode_ = transfer;
            auto* picker = new toolkit::ViewController;
            picker->setObjectName("UserListVC");
            return picker;
        };
    }
    std::function<void(const std::string&)> chosen_;
    bool pickerInTransferMode_ = false;
};

TEST_F(ChatPlusPanel, AShakeIsShownAndReachesThePeer) {
    openChat();
    item(6);
    ASSERT_FALSE(chat_->messageList().empty());
    EXPECT_EQ(chat_->messageList().back()->messageType, 10);
    EXPECT_EQ(chat_->messageList().back()->message, "您发送了一个窗口抖动。");
    EXPECT_TRUE(bob().waitFor(XmppEventChatShock));
}

TEST_F(ChatPlusPanel, AChosenUserGoesOutAsAContactCard) {
    IMDataManager::shareInstance()->bulkInsertUserInfos(
        base::Value::array({base::Value{{"U", "carol"}, {"N", "Carol"}, {"D", "销售部"}}}));
    installPicker();
    openChat();
    item(8);
    ASSERT_TRUE(presentedRoot());
    EXPECT_EQ(presentedRoot()->objectName(), "UserListVC");
    EXPECT_TRUE(pickerInTransferMode_);
    chosen_("carol@localhost");
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msgType"], 256);
    EXPECT_EQ((*received)["msg"], "分享名片：\n昵称：Carol\n部门：销售部");
    EXPECT_EQ(PayloadJson::parseObject((*received)["extendInfo"].get<std::string>())["userId"], "carol");
    EXPECT_EQ(chat_->messageList().back()->messageType, 256);
}

// The contacts layer's picker as its seam hands it out: it reports to the
// delegate it was given.
class RecordingContactsScreens : public ContactsScreens {
public:
    toolkit::ViewController* makeUserListVC(UserListVCDelegate* delegate, bool isTransfer) override {
        delegate_ = delegate;
        transfer_ = isTransfer;
        auto* picker = new toolkit::ViewController;
        picker->setObjectName("UserListVC");
        return picker;
    }
    UserListVCDelegate* delegate_ = nullptr;
    bool transfer_ = false;
};

TEST_F(ChatPlusPanel, WithoutAnotherPickerTheContactsLayersPickerAnswers) {
    // The program installs no picker of its own into the chat: the contact
    // card item opens the contacts layer's tree picker, whose choice sends
    // the card (a placeholder here would leave the chat behind a screen
    // with no way out).
    IMDataManager::shareInstance()->bulkInsertUserInfos(
        base::Value::array({base::Value{{"U", "carol"}, {"N", "Carol"}, {"D", "销售部"}}}));
    auto owned = std::make_unique<RecordingContactsScreens>();
    RecordingContactsScreens* contacts = owned.get();
    ContactsScreens::install(std::move(owned));
    openChat();
    item(8);
    ASSERT_TRUE(presentedRoot());
    EXPECT_EQ(presentedRoot()->objectName(), "UserListVC");
    EXPECT_TRUE(contacts->transfer_);
    ASSERT_NE(contacts->delegate_, nullptr);
    contacts->delegate_->selectContactWithJid("carol@localhost");
    const auto received = bob().waitFor(XmppEventChatMsg);
    ContactsScreens::install(std::make_unique<ContactsScreens>());
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msgType"], 256);
}

TEST_F(ChatPlusPanel, AChatTransferAsksForAReasonThenAnAgentAndAddsNoRow) {
    std::function<void(const std::string&)> back;
    std::function<void()> cancel;
    ChatCompanions::makers().textDialog = [&](QWidget*, const QString& title, auto b, auto c) {
        EXPECT_EQ(title, QString::fromUtf8("请输入会话转移理由"));
        back = std::move(b);
        cancel = std::move(c);
    };
    installPicker();
    openChat();
    item(7);
    ASSERT_TRUE(back);
    // While the dialog shows, presses do not put the input bar down.
    cancel();
    item(7);
    back("换一位同事");
    ASSERT_TRUE(chosen_);
    const size_t rows = chat_->messageList().size();
    chosen_("carol@localhost");
    ASSERT_TRUE(waitUntil([&] { return bob().count(XmppEventTransferChat) + bob().count(XmppEventReceiveTransferChat) > 0; }))
        << prosody_->logTail();
    EXPECT_EQ(chat_->messageList().size(), rows);
}

TEST_F(ChatPlusPanel, WithoutAnotherDialogTheTransferReasonIsTypedIntoTheInputDialog) {
    installPicker();
    openChat();
    item(7);
    auto* dialog = chat_->view()->findChild<InputPopView*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->titleLabel()->text(), QString::fromUtf8("请输入会话转移理由"));
    dialog->textView()->setPlainText(QString::fromUtf8("换一位同事"));
    ASSERT_TRUE(driver.tap(dialog->confirmBtn()));
    driver.advance(1);
    EXPECT_TRUE(chosen_);
}

TEST_F(ChatPlusPanel, WithoutAnotherEditorAddingAFavouriteStickerOpensTheStickerEditor) {
    openChat();
    base::NotificationCenter::defaultCenter().post(IMTextBar::kCollectionEmotionHandleNotification,
                                                   std::string(IMTextBar::kAddCollectionEmotion));
    driver.advance(1);
    EXPECT_TRUE(qobject_cast<CollectionEmotionEditorViewController*>(presentedRoot()));
}

TEST_F(ChatPlusPanel, MyLocationOpensThePickerWhosePlaceReachesThePeerAsALocationMessage) {
    openChat();
    item(3);
    auto sheet = driver.lastAlert();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title, QString::fromUtf8("位置"));
    EXPECT_EQ(sheet->buttons, (QStringList{QString::fromUtf8("共享位置"), QString::fromUtf8("我的位置"), QString::fromUtf8("取消")}));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("我的位置")));
    driver.advance(1);

    // The real picker in send mode, presented from the navigation controller.
    auto* picker = qobject_cast<UserLocationViewController*>(nav_->presentedViewController());
    ASSERT_TRUE(picker) << (nav_->presentedViewController() ? nav_->presentedViewController()->objectName().toStdString()
                                                             : "nothing presented");
    EXPECT_FALSE(picker->isNotSend());
    EXPECT_EQ(picker->delegate(), static_cast<ZarvoMsgBaseVCDelegate*>(chat_));
    // The replayed walk locates the user; the stand-in's geocoder lists the places around.
    ASSERT_TRUE(pumpUntil([&] { return picker->status() == UserLocationViewController::kListed; }));
    ASSERT_GE(picker->dataSource().size(), 2u);
    qttest::ScreenDriver::savePng(window_, "chat_plus_location_picker");
    picker->didSelectRowAtIndexPath(*picker->mainTableView(), toolkit::IndexPath::forRow(1, 0));
    const MapPOI place = picker->dataSource()[1];
    ASSERT_TRUE(driver.tap(picker->sendButton()));

    // The row goes in, the snapshot is uploaded, and bob gets a type-16 message.
    ASSERT_TRUE(pumpUntil([&] { return bob().count(XmppEventChatMsg) > 0; }, 30)) << prosody_->logTail();
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received) << prosody_->logTail();
    EXPECT_EQ((*received)["msgType"], 16);
    base::Value info = PayloadJson::parseObject((*received)["extendInfo"].get<std::string>());
    EXPECT_EQ(info["name"], place.name);
    EXPECT_FALSE(PayloadJson::text(info, "fileUrl").empty()) << info.dump();
    ASSERT_TRUE(pumpUntil([&] { return nav_->presentedViewController() == nullptr; }));
    ASSERT_FALSE(chat_->messageList().empty());
    EXPECT_EQ(chat_->messageList().back()->messageType, 16);
    EXPECT_EQ(chat_->messageList().back()->messageId(), (*received)["msgId"].get<std::string>());
    qttest::ScreenDriver::savePng(window_, "chat_plus_location_sent");
}

TEST_F(ChatPlusPanel, ShareLocationStartsAShareWithThePeerAndShowsTheSameScreenAgain) {
    openChat();
    item(3);
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("共享位置")));
    driver.advance(1);
    auto* share = qobject_cast<ShareLocationViewController*>(presentedRoot());
    ASSERT_TRUE(share) << (presentedRoot() ? presentedRoot()->objectName().toStdString() : "nothing presented");
    EXPECT_EQ(chat_->shareLocationScreen(), share);
    EXPECT_EQ(share->userId(), kBob);
    ASSERT_FALSE(share->shareLocationId().empty());

    // Bob is invited to this share, and alice's own marker follows the replayed walk.
    ASSERT_TRUE(pumpUntil([&] { return bob().count(XmppEventChatMsg) > 0; })) << prosody_->logTail();
    const auto invitation = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(invitation) << prosody_->logTail();
    EXPECT_EQ((*invitation)["msgType"], 8192);
    EXPECT_EQ(PayloadJson::text(PayloadJson::parseObject((*invitation)["extendInfo"].get<std::string>()), "shareId"),
              share->shareLocationId());
    ASSERT_TRUE(pumpUntil([&] { return share->annotationForUserId(kAlice) != nullptr; }));
    qttest::ScreenDriver::savePng(window_, "chat_plus_location_share");

    // Hidden and asked for again: the same screen, the same share.
    dismiss();
    item(3);
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("共享位置")));
    driver.advance(1);
    EXPECT_EQ(presentedRoot(), share);

    // Closed: the share ends and the chat lets the screen go.
    share->closeBtnHandle();
    driver.advance(1);
    EXPECT_EQ(chat_->shareLocationScreen(), nullptr);
}

TEST_F(ChatPlusPanel, TheRedPacketPageOpensWithTheUserAndKey) {
    openChat();
    const auto base = im()->redPackageUrlHost();
    ASSERT_TRUE(base) << "the client configuration names the red-packet page";
    item(9);
    auto* browser = qobject_cast<ZarvoWebView*>(nav_->topViewController());
    ASSERT_TRUE(browser);
    const std::string url = browser->url();
    EXPECT_EQ(url.rfind(*base, 0), 0u) << url;
    EXPECT_NE(url.find("username=alice&sign="), std::string::npos) << url;
    EXPECT_NE(url.find("&company=velko&user_id=bob%40localhost&rk=K-alice"), std::string::npos) << url;
}

TEST_F(ChatPlusPanel, TheProductPickerIsPushedWithTheChatAsItsDelegate) {
    openChat();
    item(11);
    EXPECT_TRUE(qobject_cast<PushProductViewController*>(nav_->topViewController()));
}

// A message screen a later subsystem registers for the "+" panel: it hands
// what it composed to the delegate the panel gave it.
class PollScreen : public ZarvoMsgBaseVC {};

TEST_F(ChatPlusPanel, AnItemsMessageScreenSendsThroughThePanelIntoTheChat) {
    openChat();
    auto* screen = new PollScreen;
    ZarvoMessageManager::shareInstance().addMsgTextBarWithImage("aio_icons_pic.png", "投票", 20, screen);
    ASSERT_TRUE(driver.tap(chat_->textBar()->expandButton()));
    driver.advance(0.5);
    ASSERT_TRUE(driver.tap(chat_->textBar()->expandView()->findChild<StateButton*>("expandItem20")));
    driver.advance(1);
    EXPECT_EQ(chat_->presentedViewController(), screen);
    ASSERT_TRUE(screen->delegate()) << "the panel did not reach the screen as a message-composing screen";
    screen->delegate()->sendMessage("投票：周五聚餐？", "", 1);
    EXPECT_EQ(chat_->messageList().back()->message, "投票：周五聚餐？");
    const auto received = bob().waitFor(XmppEventChatMsg);
    ASSERT_TRUE(received);
    EXPECT_EQ((*received)["msg"], "投票：周五聚餐？");
    dismiss();
    ZarvoMessageManager::shareInstance().removeExpandItemsForType(20);
    delete screen;
}

}  // namespace
}  // namespace chattest
