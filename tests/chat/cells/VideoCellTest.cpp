// The video message cell: sizes by the thumbnail, the thumbnail fetched
// through the file transfers and kept in the download folder (under a name
// made from the message id when the peer's name is no plain file name),
// the upload progress and a failed upload, the tap that opens the player
// and the menu.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/TestPictures.h"
#include "chat/cells/video/ThinProgressView.h"
#include "chat/cells/video/ZarvoVideoMsgCell.h"
#include "im/manager/ImNotifications.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/VideoPayload.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/NotificationCenter.h"

#include <QLabel>

#include <filesystem>

using namespace celltest;

namespace {

// Builds a video payload through PayloadJson with a fixed file name, size "3.40MB", duration 12
// and file address. Only the thumbnail's size, name and address vary, so each test sets just what
// its case needs.
std::string videoJson(double width, double height, const std::string& thumbName = "clip_thumb.jpg",
                      const std::string& thumbUrl = "thumbs/clip_thumb.jpg") {
    return PayloadJson::write({{"ThumbUrl", thumbUrl}, {"ThumbName", thumbName}, {"FileName", "clip.mp4"},
                               {"Width", width}, {"Height", height}, {"FileSize", "3.40MB"}, {"Duration", 12},
                               {"FileUrl", "videos/clip.mp4"}});
}

// Posts the file manager's update the way a transfer reports it: the message's value and the
// progress string under "propress", plus a status only when one is given. The message itself goes
// as the sender. The upload test checks that a report for another message leaves this cell's
// message alone.
void postProgress(const MessagePtr& m, const char* progress, const char* status = nullptr) {
    base::Value object{{"message", m->toValue()}, {"propress", progress}};
    if (status) object["status"] = status;
    base::NotificationCenter::defaultCenter().post(
        base::Notification{ImNotifications::kNotifyFileManagerUpdate, object, nullptr, m});
}

class VideoCell : public CellScreenTest {};

// The height scales the thumbnail to 150 wide. For example 320x180 becomes 150x84.375, and the row
// adds 20 to give 104.375. Chat type 2 adds 20 more, giving 124.375.
TEST_F(VideoCell, TheThumbnailSetsTheSizes) {
    const MessagePtr wide = makeMessage(32, Message::kIncoming, Message::kReceived, videoJson(320, 180));
    EXPECT_DOUBLE_EQ(ZarvoVideoMsgCell::getCellHeightWihtMessage(*wide, 1), 104.375);
    EXPECT_DOUBLE_EQ(ZarvoVideoMsgCell::getCellHeightWihtMessage(*wide, 2), 124.375);
    // A zero width cannot be scaled, so the row falls back to 170.
    const MessagePtr flat = makeMessage(32, Message::kIncoming, Message::kReceived, videoJson(0, 180));
    EXPECT_DOUBLE_EQ(ZarvoVideoMsgCell::getCellHeightWihtMessage(*flat, 1), 170);
    // A video being sent holds its JSON in the extend information: its row
    // is as high as its bubble before the cell has copied the JSON.
    const MessagePtr sending = makeMessage(32, Message::kMine, Message::kSending, "x", videoJson(180, 240));
    // 180x240 scaled to 150 wide is 200 high, and adding 20 gives 220. So the height is read from
    // the JSON in the extend information even though the body is only "x".
    EXPECT_DOUBLE_EQ(ZarvoVideoMsgCell::getCellHeightWihtMessage(*sending, 1), 220);
    CellHostScreen* chat = showChat({wide});
    auto* cell = chat->cellAt<ZarvoVideoMsgCell>(0);
    // The thumbnail sits at 14,5. The bubble around it is 19 wider and 11 higher (169 x 95.375).
    // The info strip's y, 84.375 - 20 = 64.375, puts it along the thumbnail's bottom 20.
    EXPECT_EQ(toolkit::frame(cell->thumbnailView()), QRectF(14, 5, 150, 84.375));
    EXPECT_EQ(toolkit::frame(cell->backView()), QRectF(5, 5, 169, 95.375));
    EXPECT_EQ(toolkit::frame(cell->infoView()), QRectF(0, 64.375, 150, 20));
    // The size shows the payload's FileSize string as given, and a Duration of 12 shows as "12s".
    EXPECT_EQ(cell->sizeLabel()->text(), "3.40MB");
    EXPECT_EQ(cell->durationLabel()->text(), "12s");
}

TEST_F(VideoCell, TheThumbnailIsFetchedThroughTheFileTransfersAndKept) {
    // The file is served under the file root. The cell must request the ThumbUrl with /file in
    // front, as the request count below checks.
    serveFile("thumbs/clip_thumb.jpg", picture("JPEG", QSize(150, 84), QColor(0x8E, 0x44, 0xAD)));
    const MessagePtr m = makeMessage(32, Message::kIncoming, Message::kReceived, videoJson(320, 180));
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<ZarvoVideoMsgCell>(0);
    // The fetch runs asynchronously, so the test waits for the image before checking the file and
    // the request count.
    ASSERT_TRUE(waitUntil([&] { return !cell->thumbnailView()->image().isNull(); }));
    // The downloaded thumbnail is kept in the download folder under the payload's ThumbName.
    EXPECT_TRUE(std::filesystem::exists(downloadFolder() + "/clip_thumb.jpg"));
    EXPECT_EQ(service_.requestCount("/file/thumbs/clip_thumb.jpg"), 1u);
    // Kept: the next layout reads it from the folder.
    cell->refreshUI();
    EXPECT_FALSE(cell->thumbnailView()->image().isNull());
    EXPECT_EQ(service_.requestCount("/file/thumbs/clip_thumb.jpg"), 1u);
}

TEST_F(VideoCell, APeersThumbnailNameThatIsNoPlainFileNameBecomesOneOfTheMessageId) {
    serveFile("thumbs/t.jpg", picture("JPEG", QSize(150, 84), Qt::darkCyan));
    // Each name either climbs out of the folder, starts with a dot or holds a folder part. All
    // three must map to the message id followed by "_thumb.jpg".
    for (const char* name : {"../outside.jpg", ".hidden.jpg", "a/b.jpg"}) {
        const MessagePtr m = makeMessage(32, Message::kIncoming, Message::kReceived,
                                         videoJson(320, 180, name, "thumbs/t.jpg"), {}, "VID7");
        EXPECT_EQ(ZarvoVideoMsgCell::localThumbnailPath(*m), downloadFolder() + "/VID7_thumb.jpg") << name;
    }
    // The same case goes through a real download: the file lands under the id's name, and nothing
    // appears beside the download folder.
    const MessagePtr m = makeMessage(32, Message::kIncoming, Message::kReceived,
                                     videoJson(320, 180, "../outside.jpg", "thumbs/t.jpg"), {}, "VID7");
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<ZarvoVideoMsgCell>(0);
    ASSERT_TRUE(waitUntil([&] { return !cell->thumbnailView()->image().isNull(); }));
    EXPECT_TRUE(std::filesystem::exists(downloadFolder() + "/VID7_thumb.jpg"));
    // The download folder's parent is where "../outside.jpg" would have landed.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(downloadFolder()).parent_path() / "outside.jpg"));
}

TEST_F(VideoCell, UploadProgressShowsOnTheStripAndAFailureMarksTheMessage) {
    // Two sending messages are used, so a report for one can be checked against the other's cell.
    const MessagePtr m = makeMessage(32, Message::kMine, Message::kSending, "x", videoJson(320, 180));
    const MessagePtr other = makeMessage(32, Message::kMine, Message::kSending, "x", videoJson(320, 180));
    CellHostScreen* chat = showChat({m, other});
    auto* cell = chat->cellAt<ZarvoVideoMsgCell>(0);
    // Showing the cell has copied the JSON from the extend information into the body.
    EXPECT_EQ(m->message, m->extendInformation);
    // A progress of "0.42" shows the strip at that fraction.
    postProgress(m, "0.42");
    EXPECT_TRUE(cell->progressView()->isVisible());
    EXPECT_DOUBLE_EQ(cell->progressView()->progress(), 0.42);
    // A success hides the strip, and a later layout must not bring it back.
    postProgress(m, "1.1", "success");
    EXPECT_FALSE(cell->progressView()->isVisible());
    cell->refreshUI();
    EXPECT_FALSE(cell->progressView()->isVisible());

    // A failure for the other message leaves this one sending. Only its own failure marks it
    // failed and shows the failed mark.
    postProgress(other, "0.3", "failed");
    EXPECT_EQ(m->messageState, Message::kSending);
    postProgress(m, "1.1", "failed");
    EXPECT_EQ(m->messageState, Message::kFailed);
    EXPECT_TRUE(cell->msgSendFailedImageView()->isVisible());
}

TEST_F(VideoCell, ATapOpensThePlayerAndTheMenuForwardsTheLink) {
    const MessagePtr m = makeMessage(32, Message::kIncoming, Message::kReceived, videoJson(320, 180));
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<ZarvoVideoMsgCell>(0);
    // Tapping the bubble pushes the player, and the test advances one second of clock. The top
    // controller then holds the local path (the download folder plus FileName) and the remote
    // address (the file root plus FileUrl).
    ASSERT_TRUE(driver.tap(cell->backView()));
    driver.advance(1);
    toolkit::ViewController* player = chat->navigationController()->topViewController();
    EXPECT_EQ(player->property("videoPath").toString().toStdString(), downloadFolder() + "/clip.mp4");
    EXPECT_EQ(player->property("videoUrl").toString().toStdString(), service_.url("/file/videos/clip.mp4"));

    // Forward builds a new message of the same type: its body is VideoPayload's text for the
    // remote address, and its extend information is the original JSON body. Delete hands the
    // original message on. Both reach the screen's events in that order.
    cell->onMenuActionWithType(MenuImageView::kForward);
    cell->onMenuActionWithType(MenuImageView::kDelete);
    ASSERT_EQ(chat->events.size(), 2u);
    const MessagePtr& forwarded = chat->events[0].second;
    EXPECT_EQ(forwarded->message, VideoPayload::text(service_.url("/file/videos/clip.mp4")));
    EXPECT_EQ(forwarded->extendInformation, m->message);
    EXPECT_EQ(forwarded->messageType, 32);
    EXPECT_EQ(chat->events[1].second, m);
}

TEST_F(VideoCell, ReceivedAndSentSideBySide) {
    // Both thumbnails are served so the saved picture shows real images. The test waits for both
    // before saving, and the 0.60 progress adds a strip to the uploading cell.
    serveFile("thumbs/clip_thumb.jpg", picture("JPEG", QSize(320, 180), QColor(0x8E, 0x44, 0xAD)));
    serveFile("thumbs/tall_thumb.jpg", picture("JPEG", QSize(180, 240), QColor(0x16, 0xA0, 0x85)));
    const MessagePtr uploading = makeMessage(32, Message::kMine, Message::kSending, "x",
                                             videoJson(180, 240, "tall_thumb.jpg", "thumbs/tall_thumb.jpg"));
    CellHostScreen* chat = showChat({makeMessage(32, Message::kIncoming, Message::kReceived, videoJson(320, 180)),
                                     uploading});
    ASSERT_TRUE(waitUntil([&] {
        return !chat->cellAt<ZarvoVideoMsgCell>(0)->thumbnailView()->image().isNull() &&
               !chat->cellAt<ZarvoVideoMsgCell>(1)->thumbnailView()->image().isNull();
    }));
    postProgress(uploading, "0.60");
    savePng("cells_video");
}

}  // namespace
