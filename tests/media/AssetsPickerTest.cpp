// The older photo picker: its group list, the grid's rows, footer, limits,
// filter and running byte totals of both sizes, the preview's toggles, and
// the duration texts.
#include "PhotoLibraryFixture.h"

#include "media/controls/MediaButton.h"
#include "media/imaging/StringTransformTools.h"
#include "media/pickers/assets/ZRImageAlbumCell.h"
#include "media/pickers/assets/ZRImageAlbumViewController.h"
#include "media/pickers/assets/ZRImageAssetView.h"
#include "media/pickers/assets/ZRImageAssetViewController.h"
#include "media/pickers/assets/ZRImagePickerController.h"
#include "media/pickers/assets/ZRImagePickerControllerDelegate.h"
#include "media/pickers/assets/ZRImagePreviewController.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "media/pickers/tips/ZarvoTipsView.h"
#include "media/video/ZarvoVideoAssetViewController.h"

#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/Window.h"

#include <QBuffer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <filesystem>

namespace assets_picker_test {

// Stands in for the picker's delegate and only records what it is told. It counts the maximum and
// minimum notices and keeps one entry per finish. The picker gets a pointer to it in open(), so it
// must outlive the picker.
struct Host : ZRImagePickerControllerDelegate {
    // The answer given to each maximum notice. The limit test expects the refusal tip only once
    // this turns true.
    bool takesMaximum = false;
    int maximums = 0, minimums = 0;
    // One pair per finish call: how many assets were handed over, and whether full size was
    // chosen.
    std::vector<std::pair<size_t, bool>> finished;
    bool zrImagePickerControllerDidMaximum(ZRImagePickerController&) override {
        ++maximums;
        return takesMaximum;
    }
    void zrImagePickerControllerDidMinimum(ZRImagePickerController&) override { ++minimums; }
    void zrImagePickerControllerDidFinishPickingAssetsToOriginal(ZRImagePickerController&,
                                                                 const std::vector<PhotoAssetPtr>& assets,
                                                                 bool original) override {
        finished.push_back({assets.size(), original});
    }
};

// A duration and the text timeDescriptionOfTimeInterval must give for it. Under an hour it reads
// minutes:seconds with two-digit seconds, e.g. 75 s gives "1:15". From 3600 s it reads h:mm:ss,
// e.g. 3725 s is 1 h 2 min 5 s, giving "1:02:05".
struct DurationCase {
    double seconds;
    const char* text;
};
// Lets GoogleTest name a failing case by its seconds instead of dumping the struct's bytes.
void PrintTo(const DurationCase& c, std::ostream* os) { *os << c.seconds; }
class AssetDurations : public ::testing::TestWithParam<DurationCase> {};
TEST_P(AssetDurations, ReadMinutesOrHours) {
    EXPECT_EQ(ZRImageAssetView::timeDescriptionOfTimeInterval(GetParam().seconds), GetParam().text);
}
// Each generated test is named "At" plus the whole seconds, e.g. At3725. The cast to int keeps the
// name a valid identifier with no decimal point.
INSTANTIATE_TEST_SUITE_P(Texts, AssetDurations,
                         ::testing::Values(DurationCase{59, "0:59"}, DurationCase{60, "1:00"}, DurationCase{75, "1:15"},
                                           DurationCase{3600, "1:00:00"}, DurationCase{3725, "1:02:05"}),
                         [](const auto& info) { return "At" + std::to_string(int(info.param.seconds)); });

// Puts a fresh picker over the fixture's library and drives it by taps. halfQualityJpeg gives an
// independent figure for the standard-size byte totals.
class AssetsPicker : public PhotoLibraryFixture {
protected:
    // Tests add their files before calling this. ASSERT_TRUE only returns from open(), so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void open() {
        openLibrary();
        window = makeWindow();
        picker = new ZRImagePickerController;
        picker->setDelegate(&host);
        window->setRootViewController(picker);
        driver.settle();
        // The group list must be the picker's first screen. qobject_cast yields null for any other
        // screen, and the assertion catches that.
        albums = qobject_cast<ZRImageAlbumViewController*>(picker->topViewController());
        ASSERT_TRUE(albums);
    }
    // Uses EXPECT_TRUE because a fatal assertion cannot be used in a function that returns a
    // value. It advances 0.5 s so the push finishes, and returns null if the grid is not on top.
    ZRImageAssetViewController* openGroup(const QString& title) {
        EXPECT_TRUE(driver.tap(title));
        driver.advance(0.5);
        return qobject_cast<ZRImageAssetViewController*>(picker->topViewController());
    }
    // Each grid row holds four assets, so index/4 is the row: asset 5 lies in row 1. The row is
    // scrolled to the middle without animation so its cell exists and is visible before the tap.
    bool tapAsset(ZRImageAssetViewController* grid, int index) {
        grid->tableView()->scrollToRowAtIndexPath({0, index / 4}, toolkit::TableView::ScrollPosition::Middle, false);
        driver.settle();
        return driver.tap(grid->assetView(index));
    }
    // Encodes the picture as a quality-50 JPEG in memory and returns the encoded byte count. The
    // grid test takes the smaller of this and the file size as the expected standard total.
    static int64_t halfQualityJpeg(const std::string& path) {
        QImage image(QString::fromStdString(path));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 50);
        return bytes.size();
    }

    Host host;
    toolkit::Window* window = nullptr;
    ZRImagePickerController* picker = nullptr;
    ZRImageAlbumViewController* albums = nullptr;
};

TEST_F(AssetsPicker, TheGroupListPutsTheCameraRollFirstAndHidesEmptyGroups) {
    addPicture("top.jpg");
    addPicture("Family/f.jpg");
    std::filesystem::create_directories(root + "/Empty");
    ASSERT_NO_FATAL_FAILURE(open());
    // Two groups: the folder holding top.jpg, named as the camera roll, and Family. Empty holds no
    // pictures, so it is left out.
    ASSERT_EQ(albums->groups().size(), 2u);
    EXPECT_EQ(ZRImageAlbumCell::displayName(albums->groups()[0].name), QString::fromUtf8("相机胶卷"));
    // Both the raw name of group 0 and "CAMERA ROLL" map to the same shown text.
    EXPECT_EQ(ZRImageAlbumCell::displayName("CAMERA ROLL"), QString::fromUtf8("相机胶卷"));
    EXPECT_TRUE(driver.visibleTexts().contains(QString::fromUtf8("相机胶卷")));
    EXPECT_TRUE(driver.visibleTexts().contains("Family"));
    // Row 1 is Family, holding its single picture. Its count label reads "1", and its
    // accessibility text joins the name and a count phrase.
    auto* row = qobject_cast<ZRImageAlbumCell*>(albums->tableView()->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->countLabel()->text(), "1");
    EXPECT_EQ(row->accessibilityText(), QString::fromUtf8("Family1 张照片"));
    EXPECT_EQ(row->height(), 90);
    // A dark bar: white titles on the accent blue.
    toolkit::NavigationBar* bar = picker->navigationBar();
    // Samples the pixel 3 px inside the bar's bottom-left corner, mapped into window coordinates.
    // This reads the bar's background away from the title text.
    const QImage shot = window->grab().toImage();
    EXPECT_EQ(shot.pixelColor(bar->mapTo(window, QPoint(3, bar->height() - 3))).rgb(), QColor(0x29B8E7).rgb());
    EXPECT_EQ(bar->titleColor(), QColor(Qt::white));
    // Writes the window's picture as a PNG under this name.
    qttest::ScreenDriver::savePng(window, "media-assets-group-list");
}

TEST_F(AssetsPicker, TheGridCountsItsKindsAndKeepsTheRunningTotals) {
    for (int i = 0; i < 5; ++i) addPicture("Trip/p" + std::to_string(i) + ".jpg", 900, 600);
    addVideo("Trip/v1.mp4", 1);
    addVideo("Trip/v2.mp4", 2);
    ASSERT_NO_FATAL_FAILURE(open());
    ZRImageAssetViewController* grid = openGroup("Trip");
    ASSERT_TRUE(grid);
    // Seven assets at four per row make two rows, 4 and 3.
    EXPECT_EQ(grid->tableView()->numberOfRowsInSection(0), 2) << "4 + 3";
    EXPECT_EQ(grid->footerText(), QString::fromUtf8("5 张照片, 2 部视频"));
    EXPECT_EQ(grid->bottomBar()->sendButton()->text(), QString::fromUtf8("确定"));
    // Before anything is selected, the standard-size total reads 0.00B.
    EXPECT_EQ(grid->bottomBar()->photoTypeButton()->text(), QString::fromUtf8("   标清\r(0.00B)"));

    ASSERT_TRUE(tapAsset(grid, 0));
    const PhotoAssetPtr first = picker->indexPathsForSelectedItems()[0];
    // The standard size is the smaller of the file and its half-quality re-encode, so a picture
    // that grows when re-encoded counts at its file size.
    const int64_t standard = std::min<int64_t>(first->fileSize, halfQualityJpeg(first->path()));
    // originalDataLength sums the selected files' sizes, and compressDataLength sums their
    // standard sizes.
    EXPECT_EQ(picker->originalDataLength, first->fileSize);
    EXPECT_EQ(picker->compressDataLength, standard);
    // With no limit set, the send button shows the count over 9.
    EXPECT_EQ(grid->bottomBar()->sendButton()->text(), QString::fromUtf8("确定(1/9)"));
    EXPECT_EQ(grid->bottomBar()->photoTypeButton()->text(),
              QString::fromUtf8("   标清\r(%1)").arg(QString::fromStdString(StringTransformTools::CapacityTransformStrWithSize(standard))));
    // A second tap on the same asset deselects it, and both totals return to 0.
    ASSERT_TRUE(tapAsset(grid, 0));
    EXPECT_EQ(picker->originalDataLength, 0);
    EXPECT_EQ(picker->compressDataLength, 0);
    ASSERT_TRUE(tapAsset(grid, 0));
    // The third tap selects the picture again without re-encoding it. The standard size measured
    // on the first selection is reused, so the count stays at 1.
    EXPECT_EQ(picker->compressMeasurements(), 1) << "each picture is measured once";

    // A video while a photo is selected: the tip; nothing opens.
    ASSERT_TRUE(tapAsset(grid, 5));
    auto* tip = grid->view()->findChild<ZarvoTipsView*>();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text(), QString::fromUtf8("不能同时选择照片和视频"));
    // Scrolls back to the first row so the picture shows the selection and the tip together.
    grid->tableView()->scrollToRowAtIndexPath({0, 0}, toolkit::TableView::ScrollPosition::Top, false);
    driver.settle();
    qttest::ScreenDriver::savePng(window, "media-assets-grid");
    driver.advance(1.1);

    // The quality sheet shows both totals; full size is chosen.
    ASSERT_TRUE(driver.tap(grid->bottomBar()->photoTypeButton()));
    // Button 1 of the quality sheet is the full-size choice, as isOriginalImage and the button
    // text then show.
    ASSERT_TRUE(driver.pressAlertButton(driver.lastAlert()->buttons[1]));
    EXPECT_TRUE(picker->isOriginalImage);
    EXPECT_TRUE(grid->bottomBar()->photoTypeButton()->text().startsWith(QString::fromUtf8("   原图\r(")));

    // Deselecting every photo lets a video open the video screen.
    ASSERT_TRUE(tapAsset(grid, 0));
    ASSERT_TRUE(tapAsset(grid, 6));
    driver.advance(0.5);
    EXPECT_TRUE(qobject_cast<ZarvoVideoAssetViewController*>(picker->topViewController()));
}

TEST_F(AssetsPicker, TheLimitAndTheFilterRefuseAndTheTipNeedsTheHost) {
    for (int i = 0; i < 5; ++i) addPicture("Trip/p" + std::to_string(i) + ".jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    // A maximum below the minimum: selection stops at 2, while sending expects 3.
    picker->maximumNumberOfSelection = 2;
    picker->minimumNumberOfSelection = 3;
    // The filter refuses any path containing "p4", so asset 4 is drawn disabled.
    picker->setSelectionFilter([](const PhotoAssetPtr& a) { return a->path().find("p4") == std::string::npos; });
    ZRImageAssetViewController* grid = openGroup("Trip");
    ASSERT_TRUE(grid);
    EXPECT_TRUE(grid->assetView(4)->isDisabled());
    ASSERT_TRUE(tapAsset(grid, 4));
    EXPECT_TRUE(picker->indexPathsForSelectedItems().empty()) << "a rejected picture ignores taps";
    ASSERT_TRUE(tapAsset(grid, 0));
    ASSERT_TRUE(tapAsset(grid, 1));
    // The third selection is refused. The host is told once, and because it answers false no tip
    // appears.
    ASSERT_TRUE(tapAsset(grid, 2));
    EXPECT_EQ(picker->indexPathsForSelectedItems().size(), 2u);
    EXPECT_EQ(host.maximums, 1);
    EXPECT_FALSE(grid->view()->findChild<ZarvoTipsView*>()) << "no tip without a host taking it";
    host.takesMaximum = true;
    // Now the host takes the notice, so the refused tap shows a tip quoting the limit of 2.
    ASSERT_TRUE(tapAsset(grid, 3));
    EXPECT_EQ(grid->view()->findChild<ZarvoTipsView*>()->text(), QString::fromUtf8("最多只能选择2张照片"));
    // Lets the tip's time run before the next tap.
    driver.advance(1.1);
    ASSERT_TRUE(tapAsset(grid, 1));
    EXPECT_EQ(picker->indexPathsForSelectedItems().size(), 1u) << "a full selection still deselects";
    // Sending one asset, below the minimum of 3, notifies the host of the minimum once. The picker
    // still finishes with that one asset, not at full size.
    ASSERT_TRUE(driver.tap(grid->bottomBar()->sendButton()));
    EXPECT_EQ(host.minimums, 1);
    ASSERT_EQ(host.finished.size(), 1u);
    EXPECT_EQ(host.finished[0], std::make_pair(size_t(1), false));
}

TEST_F(AssetsPicker, ThePreviewOpensOnTheLastPhotoAndTogglesTheTotals) {
    for (int i = 0; i < 3; ++i) addPicture("Trip/p" + std::to_string(i) + ".jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    ZRImageAssetViewController* grid = openGroup("Trip");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tapAsset(grid, i));
    // The full-size total of all three photos. The end of the test checks that a single photo
    // totals less.
    const int64_t total = picker->originalDataLength;
    ASSERT_TRUE(driver.tap(grid->bottomBar()->previewButton()));
    driver.advance(0.5);
    auto* preview = qobject_cast<ZRImagePreviewController*>(picker->topViewController());
    ASSERT_TRUE(preview);
    // The preview opens on the last selected photo, so the title reads 3/3 and its check button is
    // on.
    EXPECT_EQ(preview->title(), "3/3");
    EXPECT_TRUE(preview->rightButton()->isSelected());
    // Steps back from photo 2 to photo 0, unchecking each. After three taps the selection,
    // selectedPhoto and the total are all empty, and the send button is disabled with its plain
    // text.
    for (int i = 2; i >= 0; --i) {
        preview->showPhoto(i);
        ASSERT_TRUE(driver.tap(preview->rightButton()));
    }
    EXPECT_TRUE(picker->indexPathsForSelectedItems().empty());
    EXPECT_FALSE(picker->selectedPhoto);
    EXPECT_EQ(picker->originalDataLength, 0);
    EXPECT_FALSE(preview->bottomBar()->sendButton()->isEnabled());
    EXPECT_EQ(preview->bottomBar()->sendButton()->text(), QString::fromUtf8("确定"));
    // Checking photo 1 alone enables editing again. The title shows index 1 as 2/3, and the total
    // is above 0 but below the three-photo total.
    preview->showPhoto(1);
    ASSERT_TRUE(driver.tap(preview->rightButton()));
    EXPECT_TRUE(preview->bottomBar()->editButton()->isEnabled());
    EXPECT_EQ(preview->title(), "2/3");
    EXPECT_GT(picker->originalDataLength, 0);
    EXPECT_LT(picker->originalDataLength, total);
}

TEST_F(AssetsPicker, ThePreviewTurnsItsPagesByDrag) {
    for (int i = 0; i < 3; ++i) addPicture("Trip/p" + std::to_string(i) + ".jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    ZRImageAssetViewController* grid = openGroup("Trip");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(tapAsset(grid, i));
    ASSERT_TRUE(driver.tap(grid->bottomBar()->previewButton()));
    driver.advance(0.5);
    auto* preview = qobject_cast<ZRImagePreviewController*>(picker->topViewController());
    ASSERT_TRUE(preview);
    auto* pager = preview->findChild<QScrollArea*>();
    ASSERT_TRUE(pager);
    // dragAt works in window coordinates, so the pager's centre is mapped into the window.
    const QPoint middle = pager->mapTo(window, pager->rect().center());
    // A 240 px drag to the right turns back one page, from 3/3 to 2/3. Pages sit one pager width
    // apart, so page index 1 scrolls to exactly width.
    ASSERT_TRUE(driver.dragAt(window, middle - QPoint(120, 0), middle + QPoint(120, 0)));
    EXPECT_EQ(preview->title(), "2/3");
    EXPECT_EQ(pager->horizontalScrollBar()->value(), pager->width());
}

}  // namespace assets_picker_test
