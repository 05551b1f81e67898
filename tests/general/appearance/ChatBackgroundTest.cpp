// Which picture a chat shows: none without the names dictionary; with it,
// the chat's own picture, else the shared one, else none (list still clear).
#include "general/appearance/ChatBackground.h"

#include "im/KX_DataController.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A solid 40 by 60 JPEG at quality 100; compression can still shift the colour slightly, so the
// tests check a channel above 200 rather than exact values.
std::string jpeg(QColor colour)
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return bytes.toStdString();
}

class ChatBackgroundTest : public ::testing::Test {
protected:
    // Stored under the name ChatBackground::fileName builds from the user id.
    void storePicture(const std::string& userId, QColor colour)
    {
        KX_DataController::getInstance().saveResourceWithFileName(ChatBackground::fileName(userId), jpeg(colour));
    }
    static void setNames(const base::Value& names)
    {
        ZarvoUserCacheManager::shareInstance().setAppObject(names, ChatBackground::kChatBGImageDic);
    }
    static QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

    TempHome home_;
};

TEST_F(ChatBackgroundTest, NoNamesDictionaryMeansNoPictureEvenWithFilesStored)
{
    storePicture("bob@localhost", Qt::red);
    storePicture("Common", Qt::blue);
    const auto lookup = ChatBackground::lookup("bob@localhost");
    // Files alone are not enough: without the names dictionary, lookup neither switches to picture
    // mode nor loads a picture.
    EXPECT_FALSE(lookup.pictureMode);
    EXPECT_TRUE(lookup.picture.isNull());
}

TEST_F(ChatBackgroundTest, TheChatsOwnPictureComesFirstThenTheSharedOneThenNone)
{
    EXPECT_EQ(ChatBackground::fileName("bob@localhost"), "chatBGImageFor_bob@localhost");
    // The names dictionary needs only the shared entry for lookup to look for pictures at all.
    setNames({{"chatBGImageFor_Common", "chatBGImageFor_Common"}});
    auto lookup = ChatBackground::lookup("bob@localhost");
    EXPECT_TRUE(lookup.pictureMode);
    // Picture mode is on even though no file is stored yet, so the picture is null.
    EXPECT_TRUE(lookup.picture.isNull());

    storePicture("Common", Qt::blue);
    lookup = ChatBackground::lookup("bob@localhost");
    ASSERT_FALSE(lookup.picture.isNull());
    EXPECT_GT(centre(lookup.picture).blue(), 200);

    storePicture("bob@localhost", Qt::red);
    lookup = ChatBackground::lookup("bob@localhost");
    // Once the chat's own picture is stored, it is chosen over the shared one.
    EXPECT_GT(centre(lookup.picture).red(), 200);
    // Another chat still shows the shared one.
    EXPECT_GT(centre(ChatBackground::lookup("carol@localhost").picture).blue(), 200);
}

}  // namespace
