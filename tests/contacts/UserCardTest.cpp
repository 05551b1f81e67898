// The user card from the store and the stand-in service (card, head image,
// signature), its two modes, its rows and footer, the failures it reports;
// the signature editor's limit, count, saving and a refused save.
#include "ContactsTestSupport.h"

#include "contacts/card/FYViewController.h"
#include "contacts/card/MySignatureViewController.h"
#include "contacts/card/SinglePushSettingCell.h"
#include "contacts/common/LimitedTextView.h"
#include "toolkit/input/ToggleSwitch.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/tabs/ZarvoMainVC.h"

#include "general/markup/ChatFontSize.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServiceAccounts.h"
#include "service/ServicePaths.h"
#include "store/IMDataManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>

namespace {

// A head image the service serves: a sunny disc on blue, nothing like the
// default picture.
std::string headImageBytes() {
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(QColor(0x29, 0xB8, 0xE7));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0xC1, 0x07));
    painter.drawEllipse(QRectF(30, 30, 60, 60));
    painter.setBrush(QColor(0x1E, 0x88, 0xA8));
    painter.drawRect(QRectF(0, 96, 120, 24));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class UserCardTest : public contactstest::ContactsScreenTest {
protected:
    void SetUp() override {
        ContactsScreenTest::SetUp();
        accounts_ = std::make_unique<ServiceAccounts>(service());
        accounts_->load(base::Value{
            {"domain", "localhost"},
            {"cards",
             {{"bob@localhost", {{"username", "bob"}, {"nickname", "包博"}, {"imageurl", "head/bob.png"}, {"V", "3"}}}}},
            {"signatures", {{"bob", {{"U", "bob"}, {"V", "2"}, {"M", "周末去爬山 ⛰"}}}}}});
        accounts_->setFile("/file/head/bob.png", headImageBytes());
        accounts_->install();
        showMainTabs();
    }
    FYViewController* openCard(const std::string& user, bool addFriend = false) {
        auto* card = new FYViewController;
        card->setUserId(jid(user));
        card->setIsAddFriend(addFriend);
        navigation_->pushViewController(card, false);
        driver.settle();
        return card;
    }
    std::vector<std::string> shownKinds(FYViewController* card) { return card->dataSource(); }
    // The profile is fetched when the card appears.
    bool signatureShows(FYViewController* card, const QString& text) {
        return waitUntil([&] { return card->descLabel() && card->descLabel()->text() == text; });
    }

    std::unique_ptr<ServiceAccounts> accounts_;
};

TEST_F(UserCardTest, ShowsTheUserFromTheServiceWithHisSignature) {
    ASSERT_FALSE(store().selectUserByJID(jid("bob")).is_object());
    FYViewController* card = openCard("bob");
    // The service's card brought the user into the store.
    ASSERT_TRUE(store().selectUserByJID(jid("bob")).is_object());
    EXPECT_EQ(card->nameLabel()->text(), "包博");
    EXPECT_EQ(card->model().name, "包博");
    EXPECT_EQ(card->model().ID, "bob");
    EXPECT_TRUE(signatureShows(card, "周末去爬山 ⛰"));
    EXPECT_EQ(shownKinds(card), (std::vector<std::string>{"UserId", "DescInfo", "Cap", "Cap", "Push"}));
    // The normal mode hides the bar and draws its own back button.
    EXPECT_TRUE(navigation_->isNavigationBarHidden());
    EXPECT_TRUE(driver.find("cardBackButton"));
    EXPECT_TRUE(driver.find("topGradient"));
    // The head image is the service's, in the round avatar and blurred behind.
    const QImage avatar = card->avatarView()->image();
    ASSERT_FALSE(avatar.isNull());
    EXPECT_EQ(avatar.pixelColor(avatar.width() / 2, avatar.height() / 2), QColor(0xFF, 0xC1, 0x07));
    EXPECT_FALSE(card->headerBackImageView()->image().isNull());
    EXPECT_EQ(card->friendBtn()->text(), "加为好友");
    EXPECT_EQ(card->footerView()->height(), 160);
    EXPECT_EQ(toolkit::frame(card->avatarView()).bottom(), FYViewController::kHeaderHeight + 10);
    qttest::ScreenDriver::savePng(window_, "contacts-user-card");

    ASSERT_TRUE(driver.tap("cardBackButton"));
    driver.advance(0.5);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
}

// The name and the signature lie on the blurred head image: they are drawn
// in white there, as on the me tab, not in the list's black.
TEST_F(UserCardTest, TheNameAndSignatureAreWhiteOverTheHeadImage) {
    FYViewController* card = openCard("bob");
    ASSERT_TRUE(signatureShows(card, "周末去爬山 ⛰"));
    const QImage shot = window_->grab().toImage();
    for (QLabel* label : {card->nameLabel(), card->descLabel()}) {
        const QRect area(label->mapTo(window_, QPoint(0, 0)), label->size());
        int dark = 0, white = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) < 90) ++dark;
                if (std::min({c.red(), c.green(), c.blue()}) > 230) ++white;
            }
        }
        EXPECT_EQ(dark, 0) << label->objectName().toStdString();
        EXPECT_GT(white, 20) << label->objectName().toStdString();
    }
    qttest::ScreenDriver::savePng(window_, "contacts-user-card-header-text");
}

TEST_F(UserCardTest, AnUnknownUserOnlyGetsAnAlert) {
    FYViewController* card = openCard("nobody");
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "该用户不存在！");
    EXPECT_EQ(driver.lastAlert()->tag, FYViewController::kMissingUserTag);
    EXPECT_FALSE(card->tableView());
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    ASSERT_TRUE(driver.pressAlertButton("返回"));
    driver.advance(0.5);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
}

TEST_F(UserCardTest, TheAddFriendModeKeepsTheBarAndHasNoPushRow) {
    addUser("lina", "李娜", "研发部/前端组");
    FYViewController* card = openCard("lina", true);
    EXPECT_EQ(shownKinds(card), (std::vector<std::string>{"UserId", "DescInfo", "Cap"}));
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    EXPECT_EQ(card->title(), "李娜");
    EXPECT_FALSE(driver.find("cardBackButton"));
    EXPECT_FALSE(driver.find("topGradient"));
    EXPECT_TRUE(driver.findByText("研发部/前端组"));
}

TEST_F(UserCardTest, AnEmptyNameFallsBackToTheUserPartForTheChatOnly) {
    addUser("nameless", "");
    FYViewController* card = openCard("nameless", true);
    EXPECT_EQ(card->model().name, "nameless");
    EXPECT_EQ(card->nameLabel()->text(), "");
    ASSERT_TRUE(driver.tap("chatBtn"));
    driver.advance(0.5);
    ASSERT_EQ(navigation_->viewControllers().size(), 2);
    EXPECT_EQ(topScreen()->objectName(), "ImChatVC");
    EXPECT_EQ(topScreen()->title(), "nameless");
    EXPECT_EQ(topScreen()->property("userId").toString().toStdString(), jid("nameless"));
    // Opening the chat made sure there is a conversation row.
    EXPECT_TRUE(waitUntil([&] {
        return store().getSessionListWithSingleChatType(1).dump().find(jid("nameless")) != std::string::npos;
    }));
}

TEST_F(UserCardTest, RowHeightsFollowTheFontAndTheDepartment) {
    ChatFontSize::setSource([] { return 18.0; });
    addUser("lina", "李娜", "研发");
    addUser("wang", "王",
            "集团总部/信息技术中心/研发一部/客户端平台组/桌面客户端小组/质量保障与持续集成虚拟团队/第二期项目组");
    FYViewController* shortOne = openCard("lina", true);
    EXPECT_EQ(shortOne->tableView()->rectForRowAtIndexPath({0, 1}).height(), 18 + 32);
    EXPECT_EQ(shortOne->tableView()->rectForRowAtIndexPath({0, 0}).height(), 50);
    EXPECT_EQ(shortOne->tableView()->rectForRowAtIndexPath({0, 2}).height(), 10);
    FYViewController* longOne = openCard("wang", true);
    EXPECT_GT(longOne->tableView()->rectForRowAtIndexPath({0, 1}).height(), 18 + 32);
    auto* value = qobject_cast<QLabel*>(driver.find("valueLabel"));
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->wordWrap());
}

TEST_F(UserCardTest, PullingDownEnlargesTheHeaderFromItsCentre) {
    FYViewController* card = openCard("bob");
    const double w = card->tableView()->viewport()->width();
    card->stretchHeader(-60);
    const QRectF stretched = toolkit::frame(card->headerBackImageView());
    EXPECT_EQ(stretched.height(), 360);
    EXPECT_DOUBLE_EQ(stretched.width(), 1.2 * w);
    EXPECT_DOUBLE_EQ(stretched.x(), (w - 1.2 * w) / 2);
    EXPECT_EQ(stretched.y(), -60);
    card->stretchHeader(0);
    EXPECT_EQ(toolkit::frame(card->headerBackImageView()), QRectF(0, 0, w, 300));
}

TEST_F(UserCardTest, WithoutAServerTheCardSaysWhatFailed) {
    addUser("lina", "李娜");
    store().insertFriendWithUserId("lina", jid("lina"), "李娜", std::string(), std::string(), std::string(), base::Value(),
                                   1, 1);
    FYViewController* card = openCard("lina");
    ASSERT_TRUE(card->isFriend());
    EXPECT_EQ(card->friendBtn()->text(), "删除好友");
    EXPECT_EQ(card->footerView()->height(), 170);
    // Deleting: the sheet, then "取消" still deletes (from my list only); the
    // stream is down, so it fails and the card stays.
    card->tableView()->setContentOffset(QPointF(0, 400));
    driver.settle();
    ASSERT_TRUE(driver.tap("deleteFriendBtn"));
    EXPECT_EQ(driver.lastAlert()->title, "确定要删除该好友吗？");
    ASSERT_TRUE(driver.pressAlertButton("删除好友"));
    EXPECT_EQ(driver.lastAlert()->message, "是否从对方的好友列表中移除？");
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    ASSERT_TRUE(waitUntil([&] { return driver.lastAlert()->message == "删除好友失败。"; }));
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    driver.advance(1.5);
    EXPECT_EQ(topScreen(), card);

    // The push switch goes back when the server does not take the change.
    auto* push = driver.find<toolkit::ToggleSwitch>("pushSwitch");
    ASSERT_TRUE(push);
    EXPECT_FALSE(push->isOn());
    ASSERT_TRUE(driver.tap(push));
    driver.advance(0.5);
    EXPECT_FALSE(push->isOn());
}

TEST_F(UserCardTest, NoVerificationModeReplyIsReportedAsAFailureNotARefusal) {
    addUser("lina", "李娜");
    openCard("lina", true);
    ASSERT_TRUE(driver.tap("addFriendBtn"));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "未能查询对方的验证方式，请稍后再试。");
    EXPECT_EQ(navigation_->viewControllers().size(), 2);
}

class SignatureEditorTest : public UserCardTest {
protected:
    MySignatureViewController* openEditor(const std::string& text) {
        auto* editor = new MySignatureViewController;
        editor->setUserId(jid("alice"));
        editor->setPlayholder(text);
        navigation_->pushViewController(editor, false);
        driver.settle();
        return editor;
    }
    QString count(MySignatureViewController* editor) { return editor->fontCountLabel()->text(); }
};

TEST_F(SignatureEditorTest, CountsTheRoomLeftAndRefusesMoreThanThirty) {
    const std::string thirty = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";
    MySignatureViewController* editor = openEditor(thirty);
    LimitedTextView* text = editor->textView();
    EXPECT_EQ(count(editor), "0");
    ASSERT_TRUE(driver.type(text, "多"));
    EXPECT_EQ(text->text().toStdString(), thirty);
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->title, "温馨提示");
    EXPECT_EQ(driver.lastAlert()->message, "亲，最多只能输入30个字儿哦~");
    driver.pressAlertButton("晓得了！");
    // The return key at the limit meets the limit first.
    ASSERT_TRUE(driver.pressKey(text, Qt::Key_Return));
    EXPECT_EQ(driver.lastAlert()->message, "亲，最多只能输入30个字儿哦~");
    driver.pressAlertButton("晓得了！");
    EXPECT_EQ(text->text().toStdString(), thirty);
    // One character less, then five replaced by one.
    QTextCursor cursor = text->textCursor();
    cursor.movePosition(QTextCursor::End);
    text->setTextCursor(cursor);
    ASSERT_TRUE(driver.pressKey(text, Qt::Key_Backspace));
    EXPECT_EQ(count(editor), "1");
    cursor = text->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    ASSERT_TRUE(driver.type(text, "新"));
    EXPECT_EQ(count(editor), "5");
    EXPECT_EQ(text->text().size(), 25);
}

TEST_F(SignatureEditorTest, SavesTheOwnSignatureAndGoesBack) {
    MySignatureViewController* editor = openEditor("");
    EXPECT_EQ(count(editor), "30");
    ASSERT_TRUE(driver.tap("doneButton"));
    EXPECT_EQ(driver.lastAlert()->message, "您并没有写下任何东西~");
    driver.pressAlertButton("俺 know~");
    ASSERT_TRUE(driver.type(editor->textView(), "   "));
    ASSERT_TRUE(driver.pressKey(editor->textView(), Qt::Key_Return));
    driver.advance(0.5);
    EXPECT_EQ(navigation_->viewControllers().size(), 1);
    const auto saved = service().requests(ServicePaths::kSetUserProfile);
    ASSERT_EQ(saved.size(), 1u);
    const base::Value body = base::Value::parse(saved.back().body, nullptr, false);
    EXPECT_EQ(body.value("user", ""), "alice");
    EXPECT_EQ(body.value("mood", ""), "   ");
}

TEST_F(SignatureEditorTest, AFailedSaveIsReportedAndTheEditorStays) {
    service().setResponse("POST", ServicePaths::kSetUserProfile,
                          StandInResponse::json(R"({"ret":false,"errmsg":"busy"})"));
    MySignatureViewController* editor = openEditor("在开会");
    ASSERT_TRUE(driver.tap("doneButton"));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "个性签名保存失败，请稍后再试。");
    driver.advance(0.5);
    EXPECT_EQ(topScreen(), editor);
    EXPECT_EQ(editor->textView()->text(), "在开会");
}

TEST_F(SignatureEditorTest, TheCardOpensTheEditorWithTheSignatureShown) {
    FYViewController* card = openCard("bob");
    ASSERT_TRUE(signatureShows(card, "周末去爬山 ⛰"));
    card->descTapGesHandle();
    driver.advance(0.5);
    auto* editor = qobject_cast<MySignatureViewController*>(topScreen());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->textView()->text(), "周末去爬山 ⛰");
    EXPECT_FALSE(navigation_->isNavigationBarHidden());
    navigation_->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_TRUE(navigation_->isNavigationBarHidden());
}

}  // namespace
