// The image message cell of other clients: the shown size by the body, the
// thumbnail fetched from the file server and decoded by Qt's readers (JPEG,
// PNG, WebP, animated GIF), placeholders, local paths only from the
// download folder, and the tap that asks for the full picture.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/TestPictures.h"
#include "chat/cells/image/AnimatedPictureView.h"
#include "chat/cells/image/SingleChatImageCell.h"
#include "chat/base/SingleChatImageTools.h"
#include "im/payloads/ImageInfoPayload.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"

#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <ostream>

using namespace celltest;

namespace {

// Serializes an ImageInfoPayload. The size is text of the form "{w, h}", and an empty field means
// no thumbnail address, no local thumbnail or no full-picture address.
std::string imageBody(const std::string& size, const std::string& thumbUrl, const std::string& thumbFile = {},
                      const std::string& httpUrl = {}) {
    ImageInfoPayload info;
    info.size = size;
    info.thumbUrl = thumbUrl;
    info.thumbFilePath = thumbFile;
    info.httpUrl = httpUrl;
    return info.toJson();
}

// One body size, whether a thumbnail address is given, and the picture frame the cell must lay
// out.
struct SizeCase {
    const char* name;
    const char* size;
    bool withThumbnail;
    QSizeF picture;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// Parameterized, but built on the cell fixture, so each case runs its own signed-in session.
class ImageSize : public CellScreenTest, public ::testing::WithParamInterface<SizeCase> {};

// Traced for {300, 200}: scaling to 100 high keeps the 3:2 ratio, giving 150 by 100 at (8, 3). The
// bubble is 161 by 106 at (5, 2.5), and the row is 116 high.
TEST_P(ImageSize, ThePictureIsAtMostAHundredHighInABubbleElevenWiderAndSixHigher) {
    const SizeCase& c = GetParam();
    // A thumbnail that never arrives: the placeholder stands meanwhile.
    service_.hold("/file/slow.jpg");
    // Without a thumbnail the body carries an empty address, and the cell shows the 60 by 60
    // failed picture.
    const std::string thumb = c.withThumbnail ? service_.url("/file/slow.jpg") : std::string();
    CellHostScreen* chat =
        showChat({makeMessage(3, Message::kIncoming, Message::kReceived, imageBody(c.size, thumb))});
    auto* cell = chat->cellAt<SingleChatImageCell>(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(toolkit::frame(cell->pictureView()), QRectF(QPointF(8, 3), c.picture));
    EXPECT_EQ(toolkit::frame(cell->backView()), QRectF(5, 2.5, c.picture.width() + 11, c.picture.height() + 6));
    EXPECT_EQ(chat->rowHeight(0), c.picture.height() + 16);
    // The held request has not answered yet, so only the placeholder is in place.
    EXPECT_FALSE(cell->pictureView()->hasPicture());
    // Releasing the held path lets the pending request complete.
    service_.release("/file/slow.jpg");
}

// The placeholder is 60 x 60.
INSTANTIATE_TEST_SUITE_P(
    Bodies, ImageSize,
    ::testing::Values(SizeCase{"ScaledToAHundredHigh", "{300, 200}", true, QSizeF(150, 100)},
                      SizeCase{"LowPictureNotEnlarged", "{120, 80}", true, QSizeF(120, 80)},
                      SizeCase{"NoSizeTakesThePlaceholders", "", true, QSizeF(60, 60)},
                      SizeCase{"WidthOneTakesThePlaceholders", "{1, 300}", true, QSizeF(60, 60)},
                      SizeCase{"NoThumbnailShowsTheFailedPicture", "{300, 200}", false, QSizeF(60, 60)}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    const char* format;  // nullptr: an animated GIF
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ImageFormat : public CellScreenTest, public ::testing::WithParamInterface<FormatCase> {};

// Static formats must decode at their served size, 90 by 60, with one frame. The GIF must have two
// frames that advance: frame 1 after 0.25 s, then back to frame 0 after a further 0.2 s.
TEST_P(ImageFormat, TheThumbnailComesFromTheFileServerAndQtsReaders) {
    const FormatCase& c = GetParam();
    const std::string bytes = c.format ? picture(c.format, QSize(90, 60), QColor(0x3A, 0x7B, 0xD5)) : animatedGif();
    // The extension follows the format name, e.g. thumbs/thumb.WEBP, with gif for the animated
    // case.
    const std::string address = serveFile(std::string("thumbs/thumb.") + (c.format ? c.format : "gif"), bytes);
    CellHostScreen* chat =
        showChat({makeMessage(3, Message::kIncoming, Message::kReceived, imageBody("{90, 60}", address))});
    auto* cell = chat->cellAt<SingleChatImageCell>(0);
    ASSERT_TRUE(waitUntil([&] { return cell->pictureView()->hasPicture(); })) << c.name;
    if (c.format) {
        EXPECT_EQ(cell->pictureView()->image().size(), QSize(90, 60));
        EXPECT_EQ(cell->pictureView()->frameCount(), 1);
        return;
    }
    ASSERT_EQ(cell->pictureView()->frameCount(), 2);
    EXPECT_EQ(cell->pictureView()->currentFrame(), 0);
    driver.advance(0.25);
    EXPECT_EQ(cell->pictureView()->currentFrame(), 1);
    driver.advance(0.2);
    EXPECT_EQ(cell->pictureView()->currentFrame(), 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, ImageFormat,
                         ::testing::Values(FormatCase{"Jpeg", "JPEG"}, FormatCase{"Png", "PNG"},
                                           FormatCase{"WebP", "WEBP"}, FormatCase{"AnimatedGif", nullptr}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

class ImageCell : public CellScreenTest {};

// The body is a bare URL rather than JSON. While the held request waits, the view reports no
// picture and shows the shared downloading image.
TEST_F(ImageCell, APlainAddressWaitsWithTheDownloadingPicture) {
    service_.hold("/file/plain.png");
    CellHostScreen* chat =
        showChat({makeMessage(3, Message::kIncoming, Message::kReceived, "http://127.0.0.1:" +
                                                                         std::to_string(service_.port()) +
                                                                         "/file/plain.png")});
    auto* cell = chat->cellAt<SingleChatImageCell>(0);
    EXPECT_FALSE(cell->pictureView()->hasPicture());
    EXPECT_EQ(cell->pictureView()->image(), SingleChatImageTools::shareInstance().getImageDownloading());
    service_.release("/file/plain.png");
}

// Three local thumbnail paths: one in the download folder, one in the home outside it, and one
// that starts with the folder's text but climbs two levels with "..". Only the first may load, so
// starting with the folder's text is not enough.
TEST_F(ImageCell, LocalPathsAreReadOnlyInsideTheDownloadFolder) {
    const std::string inside = downloadFolder() + "/kept.png";
    const std::string outside = home_->path() + "/elsewhere.png";
    for (const std::string& path : {inside, outside}) {
        std::ofstream(path, std::ios::binary) << picture("PNG", QSize(40, 40), Qt::darkGreen);
    }
    CellHostScreen* chat = showChat({makeMessage(3, Message::kIncoming, Message::kReceived, imageBody("{40, 40}", "", inside)),
                                     makeMessage(3, Message::kIncoming, Message::kReceived, imageBody("{40, 40}", "", outside)),
                                     makeMessage(3, Message::kIncoming, Message::kReceived,
                                                 imageBody("{40, 40}", "", downloadFolder() + "/../../elsewhere.png"))});
    EXPECT_TRUE(chat->cellAt<SingleChatImageCell>(0)->pictureView()->hasPicture());
    EXPECT_FALSE(chat->cellAt<SingleChatImageCell>(1)->pictureView()->hasPicture());
    EXPECT_FALSE(chat->cellAt<SingleChatImageCell>(2)->pictureView()->hasPicture());
}

// Only the full-picture address is given; one tap records it once in the screen's bigPhotoUrls.
TEST_F(ImageCell, ATapAsksTheScreenForTheFullPictureByItsAddress) {
    const std::string full = service_.url("/file/full.jpg");
    CellHostScreen* chat =
        showChat({makeMessage(3, Message::kIncoming, Message::kReceived, imageBody("{300, 200}", "", "", full))});
    ASSERT_TRUE(driver.tap(chat->cellAt<SingleChatImageCell>(0)->backView()));
    ASSERT_EQ(chat->bigPhotoUrls.size(), 1u);
    EXPECT_EQ(chat->bigPhotoUrls[0], full);
}

// A failed own picture sits at the right, 5 from the table's edge, with the failed button ending 5
// left of the bubble. Switching the state to sending and refreshing hides the button and starts
// the spinner.
TEST_F(ImageCell, OwnPicturesShowTheirSendState) {
    const MessagePtr m = makeMessage(3, Message::kMine, Message::kFailed, imageBody("{300, 200}", ""));
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<SingleChatImageCell>(0);
    const QRectF bubble = toolkit::frame(cell->backView());
    EXPECT_EQ(bubble.right(), toolkit::frame(chat->table()).width() - 5);
    EXPECT_TRUE(cell->failedButton()->isVisible());
    EXPECT_EQ(toolkit::frame(cell->failedButton()).right(), bubble.left() - 5);
    m->messageState = Message::kSending;
    cell->refreshUI();
    EXPECT_FALSE(cell->failedButton()->isVisible());
    EXPECT_TRUE(cell->actIndView()->isAnimating());
}

// Waits for the three served thumbnails to decode before saving. The fourth row has no thumbnail
// and keeps its failed picture.
TEST_F(ImageCell, ReceivedAndSentSideBySide) {
    const std::string jpeg = serveFile("thumbs/beach.jpg", picture("JPEG", QSize(300, 200), QColor(0x2E, 0x86, 0xC1)));
    const std::string webp = serveFile("thumbs/leaf.webp", picture("WEBP", QSize(160, 200), QColor(0x27, 0xAE, 0x60)));
    const std::string gif = serveFile("thumbs/wave.gif", animatedGif());
    CellHostScreen* chat = showChat({makeMessage(3, Message::kIncoming, Message::kReceived, imageBody("{300, 200}", jpeg)),
                                     makeMessage(3, Message::kMine, Message::kSent, imageBody("{160, 200}", webp)),
                                     makeMessage(3, Message::kIncoming, Message::kReceived, imageBody("{80, 80}", gif)),
                                     makeMessage(3, Message::kMine, Message::kFailed, imageBody("{300, 200}", ""))});
    ASSERT_TRUE(waitUntil([&] {
        // Returns false as soon as any of the first three rows still lacks a picture.
        for (int row : {0, 1, 2})
            if (!chat->cellAt<SingleChatImageCell>(row)->pictureView()->hasPicture()) return false;
        return true;
    }));
    savePng("cells_image");
}

}  // namespace
