// Pictures of the one-to-one chat that a person looks at: a busy
// conversation (time rows, Chinese and emoticons, a picture, voice, a red
// packet, a failed message, a withdrawn one), the keyboard-free bar and the
// toast, saved under build/screens/.
#include "ChatScreenFixture.h"
#include "chat/viewers/PresentedPhotoBrowser.h"

#include "chat/base/ChatTextCell.h"
#include "chat/single/ChatNewMessageToast.h"
#include "chat/viewers/ChatPhotoBrowserVC.h"
#include "general/controls/MoskAutoImageView.h"
#include "general/markup/CTLabel.h"
#include "chat/single/ImChatVC.h"
#include "input/bar/IMTextBar.h"
#include "general/markup/MarkupServices.h"
#include "input/emotion/EmotionManager.h"
#include "input/emotion/EmotionMarkupLookup.h"
#include "im/KX_DataController.h"
#include "input/services/InputServices.h"
#include "input/stickers/CollectionFaceManager.h"
#include "service/ServicePaths.h"
#include "base/NotificationCenter.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/Window.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QImage>
#include <QPainter>

namespace chattest {
namespace {

std::string photoJpeg() {
    QImage photo(480, 320, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient sky(0, 0, 0, 320);
    sky.setColorAt(0, QColor(0x7EC8F0));
    sky.setColorAt(1, QColor(0xF6D9A8));
    painter.fillRect(photo.rect(), sky);
    painter.setBrush(QColor(0x3C8D4E));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(120, 360), 220, 140);
    painter.drawEllipse(QPointF(400, 380), 200, 150);
    painter.setBrush(QColor(0xFFE27A));
    painter.drawEllipse(QPointF(380, 80), 40, 40);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 85);
    return bytes.toStdString();
}

class ChatPictures : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        if (IsSkipped()) return;
        auto& emotions = EmotionManager::shareInstance();
        // Installing the built-in pack takes long on a loaded machine; the
        // rows below need its pictures.
        ASSERT_TRUE(emotions.waitForStartup(120)) << "the built-in emoticon pack was not installed";
        MarkupServices::setEmotions(std::make_shared<EmotionMarkupLookup>(emotions));
    }
    std::string emoticon(int index) {
        auto& emotions = EmotionManager::shareInstance();
        const auto paths = emotions.getEmotionImagePathListForPackageId(EmotionManager::kBuiltInPackId);
        const auto shortcut = emotions.getEmotionShortCutForImagePath(paths.at(index), EmotionManager::kBuiltInPackId);
        return "[obj type=\"emoticon\" value=\"[" + shortcut.value_or("") + "]\" width=EmojiOne height=0 ]";
    }
};

TEST_F(ChatPictures, ABusyConversation) {
    accounts_->setFile(std::string(ServicePaths::kFileRoot) + "/pic/lake.jpg", photoJpeg());
    const int64_t t = now() - 3600;
    storeMessage("t1", t, 1, 16, 101, " ");
    storeMessage("b1", t + 1, 1, 16, 1, "下午好！周五的评审会改到三点，你那边可以吗？" + emoticon(3));
    storeMessage("a1", t + 40, 0, 2, 1, "可以的" + emoticon(0) + emoticon(12) + " 我把新版本的设计稿带过去");
    storeMessage("b2", t + 70, 1, 16, 2, R"({"HttpUrl":"voice/x.amr","FileName":"x","Seconds":7,"filepath":""})");
    storeMessage("t2", t + 1500, 1, 16, 101, " ");
    storeMessage("b3", t + 1501, 1, 16, 1, "[obj type=\"image\" value=\"pic/lake.jpg\" width=160 height=107 ]");
    storeMessage("b4", t + 1530, 1, 16, 512,
                 R"({"typestr":"周末快乐","type":"红包","url":"http://127.0.0.1:1/redpack?id=9"})");
    storeMessage("a2", t + 1560, 0, 2, 2, R"({"HttpUrl":"voice/y.amr","FileName":"y","Seconds":3,"filepath":""})");
    storeMessage("a3", t + 1590, 0, 2, -1, "这句不算");
    storeMessage("a4", t + 1620, 0, 3, 1, "网络断了，这条没有发出去 (´・ω・`)");
    storeMessage("b5", t + 1650, 1, 16, 1, "Thanks! See you on Friday 👍");
    openChat();
    // The picture arrives from the file server and the row is drawn again.
    waitUntil([] { return false; }, 2);
    driver.advance(1);
    const QString path = qttest::ScreenDriver::savePng(window_, "chat_busy_conversation");
    EXPECT_FALSE(path.isEmpty());

}

TEST_F(ChatPictures, ANewMessageWhileReadingFurtherUp) {
    const int64_t t = now() - 7200;
    for (int i = 0; i < 30; ++i)
        storeMessage("h" + std::to_string(i), t + i * 20, i % 3 == 0 ? 0 : 1, 16, 1,
                     i % 2 ? "第 " + std::to_string(i) + " 条：今天的进度同步一下" : "Message " + std::to_string(i) + " of the morning");
    openChat();
    chat_->tableView()->setContentOffset(QPointF(0, 0));
    driver.settle();
    ASSERT_TRUE(bobSays("还有一件事：记得带电脑", "b6"));
    driver.advance(1);
    ASSERT_TRUE(chat_->toast() && chat_->toast()->isVisible());
    qttest::ScreenDriver::savePng(window_, "chat_new_message_toast");
}

// A tap on a picture inside a text row opens the chat's pictures full
// screen at that picture's place in the whole conversation; the arrows turn
// the pages and "完成" closes it.
TEST_F(ChatPictures, TappingAPictureOpensThePhotoBrowserAtItsPlaceInTheChat) {
    accounts_->setFile(std::string(ServicePaths::kFileRoot) + "/pic/first.jpg", photoJpeg());
    accounts_->setFile(std::string(ServicePaths::kFileRoot) + "/pic/second.jpg", photoJpeg());
    const int64_t t = now() - 600;
    storeMessage("p1", t, 1, 16, 1, "[obj type=\"image\" value=\"pic/first.jpg\" width=160 height=107 ]");
    storeMessage("x1", t + 10, 0, 2, 1, "好看");
    storeMessage("p2", t + 20, 1, 16, 1, "[obj type=\"image\" value=\"pic/second.jpg\" width=160 height=107 ]");
    openChat();
    // The pictures arrive from the file server and their rows are drawn again.
    waitUntil([] { return false; }, 2);
    driver.advance(1);
    auto* cell = dynamic_cast<ChatTextCell*>(
        chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf("p2"), 0)));
    ASSERT_TRUE(cell);
    auto* label = qobject_cast<CTLabel*>(cell->contentLabel());
    ASSERT_TRUE(label);
    ASSERT_FALSE(label->imagesRect().empty()) << "the second picture never arrived";
    const QPoint inWindow = label->mapTo(window_, label->imagesRect().front().center().toPoint());
    ASSERT_TRUE(driver.tapAt(window_, inWindow));
    driver.advance(1);

    ChatPhotoBrowserVC* browser = presentedPhotoBrowser(chat_, 2, 1);
    ASSERT_TRUE(browser);
    ASSERT_TRUE(waitUntil([&] { return browser->photoView()->image().width() > 1; }));

    ASSERT_TRUE(driver.tap(browser->previousButton()));
    EXPECT_EQ(browser->currentIndex(), 0);
    EXPECT_EQ(browser->titleLabel()->text(), "1 / 2");
    EXPECT_FALSE(browser->previousButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return browser->photoView()->image().width() > 1; }));
    driver.advance(0.5);
    qttest::ScreenDriver::savePng(window_, "chat_photo_browser");
    ASSERT_TRUE(driver.tap(browser->findChild<QPushButton*>("photoBrowserDone")));
    driver.advance(1);
    EXPECT_FALSE(chat_->presentedViewController());
}

// A sticker kept from a picture already sent is on the file server: it goes
// out without an upload, and its row shows it from the start to the end.
TEST_F(ChatPictures, AFavouriteStickerShowsInItsRowWhileItIsSent) {
    openChat();
    const std::string photo = photoJpeg();
    chat_->sendImageData(photo);
    ASSERT_TRUE(waitUntil([&] { return !chat_->messageList().empty(); }));
    const MessagePtr picture = chat_->messageList().back();
    ASSERT_TRUE(waitUntil([&] { return picture->messageState == Message::kSent; }));

    auto& stickers = InputServices::stickers();
    stickers.saveCollectionFaceWithImageData(photo, false, base::Value());
    const base::Value list = stickers.getCollectionFaceList();
    ASSERT_TRUE(list.is_array() && !list.empty());
    const auto path = stickers.getSourcePath(list.back()["imageName"].get<std::string>());
    ASSERT_TRUE(path);
    driver.advance(1);
    base::NotificationCenter::defaultCenter().post(IMTextBar::kCollectionEmotionHandleNotification, *path);
    ASSERT_FALSE(chat_->messageList().empty());
    const MessagePtr sticker = chat_->messageList().back();
    ASSERT_NE(sticker, picture);
    const auto shownPictures = [&] {
        auto* cell = dynamic_cast<ChatTextCell*>(
            chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf(sticker->messageId()), 0)));
        auto* label = cell ? qobject_cast<CTLabel*>(cell->contentLabel()) : nullptr;
        return label ? label->imagesRect().size() : size_t(0);
    };
    // The row is drawn as it goes in, before the sending has got anywhere,
    // from the picture kept under the message's id.
    EXPECT_FALSE(KX_DataController::getInstance().getResourceImage<QImage>(sticker->messageId()).isNull())
        << "the sticker's row has nothing to show while it is sent";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(shownPictures(), 1u) << "the sticker's row is empty while it is sent";
    ASSERT_TRUE(waitUntil([&] { return sticker->messageState == Message::kSent; }));
    EXPECT_TRUE(waitUntil([&] { return shownPictures() == 1; }, 5)) << "the sent sticker's row stays empty";
    qttest::ScreenDriver::savePng(window_, "chat_sticker_sent");
}

}  // namespace
}  // namespace chattest
