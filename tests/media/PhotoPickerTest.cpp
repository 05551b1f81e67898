// The photos picker on a real library folder: the album list's sections,
// the grid's selection rules (9 photos, no mixing, videos open the video
// screen), the bottom bar's texts, the tip box, the preview's toggles and
// the grid following real file changes.
#include "PhotoLibraryFixture.h"

#include "media/controls/MediaButton.h"
#include "media/library/CachingImageManager.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "media/pickers/photos/PreviewPage.h"
#include "media/pickers/photos/ZRPHAlbumsViewCell.h"
#include "media/pickers/photos/ZRPHAlbumsViewController.h"
#include "media/pickers/photos/ZRPHGridViewCell.h"
#include "media/pickers/photos/ZRPHGridViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/pickers/photos/ZRPHImagePickerControllerDelegate.h"
#include "media/pickers/photos/ZRPHImagePreviewController.h"
#include "media/pickers/tips/ZarvoTipsView.h"
#include "media/video/ZarvoVideoAssetViewController.h"

#include "toolkit/drawing/ImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationBar.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <filesystem>
#include <ostream>

namespace photo_picker_test {

// Host records each delegate callback for the tests to check: every finished pick is one vector of
// assets in the order the picker gave them, every edited image is kept, and cancels are counted.
struct Host : ZRPHImagePickerControllerDelegate {
    std::vector<std::vector<PhotoAssetPtr>> picked;
    std::vector<QImage> edited;
    int cancels = 0;
    void assetsPickerControllerDidFinishPickingAssets(ZRPHImagePickerController&,
                                                      const std::vector<PhotoAssetPtr>& assets) override {
        picked.push_back(assets);
    }
    void assetsPickerControllerDidFinishEditWithImage(ZRPHImagePickerController&, const QImage& image) override {
        edited.push_back(image);
    }
    void assetsPickerControllerDidCancel(ZRPHImagePickerController&) override { ++cancels; }
};

// Fixture for the picker tests. open() has to run before the other helpers, because it sets picker
// and albums, which openAlbum, cell and previewThreePictures read. Files are added before open()
// unless a test checks live changes to the folder.
class PhotoPicker : public PhotoLibraryFixture {
protected:
    // Opens the picker as the input bar does (title, 4 columns).
    void open() {
        // The library opens before the picker is built, so the album list already sees the files
        // the test added.
        openLibrary();
        window = makeWindow();
        picker = new ZRPHImagePickerController;
        picker->setTitle(QString::fromUtf8("选取照片"));
        picker->colsInPortrait = 4;
        picker->setDelegate(&host);
        window->setRootViewController(picker);
        // Settling lets the album list come up before its controller is read from the navigation
        // stack.
        driver.settle();
        albums = qobject_cast<ZRPHAlbumsViewController*>(picker->navigation()->topViewController());
        // An ASSERT inside a void helper only leaves this helper, so callers wrap open() in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(albums);
    }
    // Opens the album of that title and waits for its thumbnails.
    ZRPHGridViewController* openAlbum(const QString& title) {
        EXPECT_TRUE(driver.tap(title));
        // Half a second of driver time lets the push finish, so the grid is the top controller
        // when it is read.
        driver.advance(0.5);
        auto* grid = qobject_cast<ZRPHGridViewController*>(picker->navigation()->topViewController());
        // Gives null when the tap opened no grid; callers assert on the result before using it.
        if (!grid) return nullptr;
        // Thumbnails load in the background. Waiting until every visible cell has one keeps later
        // checks from racing the loader.
        waitUntil([&] { return thumbnailsShown(grid); });
        return grid;
    }
    // True only when each visible item has a cell showing a non-null image; a grid with no visible
    // items counts as shown.
    static bool thumbnailsShown(ZRPHGridViewController* grid) {
        for (int item : grid->collectionView()->indexPathsForVisibleItems()) {
            auto* cell = qobject_cast<ZRPHGridViewCell*>(grid->collectionView()->cellForItem(item));
            if (!cell || cell->imageView()->image().isNull()) return false;
        }
        return true;
    }
    // Scrolls the item into view and settles before asking for its cell, so the cell is on screen
    // when the test taps or reads it.
    ZRPHGridViewCell* cell(ZRPHGridViewController* grid, int item) {
        grid->collectionView()->scrollRectToVisible(grid->collectionView()->frameForItem(item));
        driver.settle();
        return qobject_cast<ZRPHGridViewCell*>(grid->collectionView()->cellForItem(item));
    }
    // Three pictures of the album "Trip", all selected, in the preview.
    void previewThreePictures(ZRPHGridViewController*& grid, ZRPHImagePreviewController*& preview) {
        // Three pictures, selected in grid order 0, 1, 2, so the selection order matches the page
        // order in the preview.
        for (int i = 0; i < 3; ++i) addPicture("Trip/p" + std::to_string(i) + ".jpg", 300, 200);
        ASSERT_NO_FATAL_FAILURE(open());
        grid = openAlbum("Trip");
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver.tap(cell(grid, i)));
        // The preview button takes the current selection; the advance lets its push finish before
        // the top controller is read.
        ASSERT_TRUE(driver.tap(grid->bottomBar()->previewButton()));
        driver.advance(0.5);
        preview = qobject_cast<ZRPHImagePreviewController*>(picker->navigation()->topViewController());
        ASSERT_TRUE(preview);
    }
    // Notches of the mouse wheel over the area's middle; positive ones scroll down.
    void turnWheel(QAbstractScrollArea* area, int notches) {
        const QPoint at = area->viewport()->rect().center();
        // The Qt angle delta is positive when the wheel turns up, so -120 per notch makes positive
        // notches scroll down. For example, notches = 2 gives a y delta of -240, two standard
        // notches.
        QWheelEvent event(at, area->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent straight to the viewport, where a scroll area takes its wheel events; settling then
        // lets any scroll animation finish.
        QApplication::sendEvent(area->viewport(), &event);
        driver.settle();
    }
    // Finds a tip view anywhere under the widget; an empty string means no tip is shown, which the
    // tests use as "the tip has gone".
    QString shownTip(QWidget* in) {
        auto* tip = in->findChild<ZarvoTipsView*>();
        return tip ? tip->text() : QString();
    }

    // The host lives in the fixture, so it outlives the picker that points to it through
    // setDelegate.
    Host host;
    toolkit::Window* window = nullptr;
    ZRPHImagePickerController* picker = nullptr;
    ZRPHAlbumsViewController* albums = nullptr;
};

TEST_F(PhotoPicker, TheAlbumListShowsThreeSectionsAndHidesEmptyAlbums) {
    for (int i = 0; i < 3; ++i) addPicture("Holiday/h" + std::to_string(i) + ".jpg", 320, 240);
    addVideo("Holiday/movie.mp4", 2);
    addPicture("Family/f.jpg", 240, 320);
    // An empty folder, a text file at the top, and a Documents folder holding only text: none of
    // them has pictures, so none becomes a row in the third section.
    std::filesystem::create_directories(root + "/Empty");
    {
        std::FILE* f = std::fopen((root + "/Docs.txt").c_str(), "w");
        std::fputs("no picture", f);
        std::fclose(f);
    }
    std::filesystem::create_directories(root + "/Documents");
    std::filesystem::copy_file(root + "/Docs.txt", root + "/Documents/readme.txt");
    ASSERT_NO_FATAL_FAILURE(open());

    EXPECT_EQ(picker->navigation()->topViewController()->title(), QString::fromUtf8("选取照片"));
    // Titles come per section: section 0 is the all-photos row, section 1 the recently added and
    // video albums, section 2 the folders in name order.
    const auto& titles = albums->collectionsFetchResultsTitles();
    ASSERT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[0], std::vector<QString>{QString::fromUtf8("所有照片")});
    EXPECT_EQ(titles[1], (std::vector<QString>{QString::fromUtf8("最近添加"), QString::fromUtf8("视频")}));
    EXPECT_EQ(titles[2], (std::vector<QString>{"Family", "Holiday"})) << "Empty and Documents are left out";
    // The all-photos count takes in the video: three Holiday pictures, the movie and the Family
    // picture make 5.
    EXPECT_EQ(ZRPHAlbumsViewController::tableCellSubtitle(albums->collectionsFetchResultsAssets()[0][0]), "5");

    // Both albums' thumbnails load in the background, in no fixed order.
    ASSERT_TRUE(waitUntil([&] {
        // Index paths are {section, row}. In section 2, row 0 is Family and row 1 is Holiday, in
        // name order.
        auto* c = qobject_cast<ZRPHAlbumsViewCell*>(albums->tableView()->cellForRowAtIndexPath({2, 1}));
        auto* f = qobject_cast<ZRPHAlbumsViewCell*>(albums->tableView()->cellForRowAtIndexPath({2, 0}));
        return c && !c->imageView3()->image().isNull() && !c->imageView1()->image().isNull() && f &&
               !f->imageView1()->image().isNull();
    }));
    // The cells are read again after the wait; cellForRowAtIndexPath is relied on only for rows
    // already on screen.
    auto* holiday = qobject_cast<ZRPHAlbumsViewCell*>(albums->tableView()->cellForRowAtIndexPath({2, 1}));
    EXPECT_TRUE(holiday->isVideoLayout()) << "its newest item is the video";
    auto* family = qobject_cast<ZRPHAlbumsViewCell*>(albums->tableView()->cellForRowAtIndexPath({2, 0}));
    EXPECT_FALSE(family->imageView1()->image().isNull());
    // With only one item, the second image view stays empty rather than repeating the first
    // thumbnail.
    EXPECT_TRUE(family->imageView2()->image().isNull()) << "one item, one thumbnail";
    // The picker's own bar: white titles on the accent blue.
    toolkit::NavigationBar* bar = picker->navigation()->navigationBar();
    const QImage shot = window->grab().toImage();
    // Samples a pixel 3 points inside the bar's lower-left corner, mapped into window coordinates
    // of a full grab, so the painted background is checked and not only a colour property.
    EXPECT_EQ(shot.pixelColor(bar->mapTo(window, QPoint(3, bar->height() - 3))).rgb(), QColor(0x29B8E7).rgb());
    EXPECT_EQ(bar->titleColor(), QColor(Qt::white));
    EXPECT_EQ(bar->tintColor(), QColor(Qt::white));
    // Writes a screenshot of the window under the given name.
    qttest::ScreenDriver::savePng(window, "media-album-list");
}

TEST_F(PhotoPicker, AnEmptyLibraryShowsOneRowWithTheEmptyFolder) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Even with an empty library, the all-photos row in section 0 stays, while the smart and
    // folder sections are empty.
    ASSERT_EQ(albums->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(albums->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(albums->tableView()->numberOfRowsInSection(2), 0);
    auto* row = qobject_cast<ZRPHAlbumsViewCell*>(albums->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->countLabel()->text(), "0");
    // The third image view still shows an image when there are no assets.
    EXPECT_FALSE(row->imageView3()->image().isNull());
    EXPECT_FALSE(row->isVideoLayout());
}

TEST_F(PhotoPicker, TheGridSelectsAtMostNinePhotosAndNeverMixesKinds) {
    // Eleven pictures and then a video, so the video is the newest item, number 11.
    for (int i = 0; i < 11; ++i) addPicture("Trip/p" + std::to_string(i) + ".jpg", 400, 300);
    addVideo("Trip/z.mp4", 3);
    ASSERT_NO_FATAL_FAILURE(open());
    ZRPHGridViewController* grid = openAlbum("Trip");
    ASSERT_TRUE(grid);
    auto* bar = grid->bottomBar();
    EXPECT_EQ(bar->sendButton()->text(), QString::fromUtf8("确定"));
    EXPECT_FALSE(bar->previewButton()->isEnabled());
    // The four columns set in open() give 92-point square items in this test window.
    EXPECT_EQ(grid->collectionView()->collectionViewLayout().itemSize, QSizeF(92, 92));

    // The grid opens at its end: the video is the newest item.
    ZRPHGridViewCell* videoCell = cell(grid, 11);
    ASSERT_TRUE(videoCell);
    EXPECT_EQ(videoCell->durationText(), "00:03");

    ASSERT_TRUE(driver.tap(cell(grid, 0)));
    // The send button shows the count against the limit of nine.
    EXPECT_EQ(bar->sendButton()->text(), QString::fromUtf8("确定(1/9)"));
    EXPECT_TRUE(bar->editButton()->isEnabled());
    ASSERT_TRUE(driver.tap(cell(grid, 1)));
    // After the second pick the edit button turns off, since editing needs exactly one selected
    // photo.
    EXPECT_FALSE(bar->editButton()->isEnabled()) << "edit needs exactly one";
    EXPECT_TRUE(bar->previewButton()->isEnabled());

    // A video while photos are selected: the tip, nothing opens.
    ASSERT_TRUE(driver.tap(cell(grid, 11)));
    EXPECT_EQ(shownTip(grid->view()), QString::fromUtf8("不能同时选择照片和视频"));
    EXPECT_EQ(picker->navigation()->topViewController(), grid);
    // 1.1 seconds is just past the tip's one-second life.
    driver.advance(1.1);
    EXPECT_EQ(shownTip(grid->view()), QString()) << "the tip leaves after a second";

    // Items 2 to 8 make seven more, nine in all with items 0 and 1.
    for (int i = 2; i < 9; ++i) ASSERT_TRUE(driver.tap(cell(grid, i)));
    EXPECT_EQ(picker->selectedAssets().size(), 9u);
    EXPECT_EQ(bar->sendButton()->text(), QString::fromUtf8("确定(9/9)"));
    // The tenth photo is refused: the limit tip shows, and the selection keeps its nine.
    ASSERT_TRUE(driver.tap(cell(grid, 9)));
    EXPECT_EQ(shownTip(grid->view()), QString::fromUtf8("最多只能选择9张照片"));
    EXPECT_EQ(picker->selectedAssets().size(), 9u);
    EXPECT_FALSE(cell(grid, 9)->isSelected());
    EXPECT_TRUE(cell(grid, 8)->isSelected());
    // The grid is scrolled back to the top only for the screenshot.
    grid->collectionView()->setContentOffset(0);
    driver.settle();
    qttest::ScreenDriver::savePng(window, "media-grid-selections");

    // Tapping one of the nine deselects it without a tip.
    driver.advance(1.1);
    ASSERT_TRUE(driver.tap(cell(grid, 0)));
    EXPECT_EQ(picker->selectedAssets().size(), 8u);
    EXPECT_EQ(shownTip(grid->view()), QString());

    // Send hands the selection to the host; with item 0 deselected, eight are left.
    ASSERT_TRUE(driver.tap(bar->sendButton()));
    ASSERT_EQ(host.picked.size(), 1u);
    EXPECT_EQ(host.picked[0].size(), 8u);
    // Item 0 was deselected and item 1 was tapped next, so p1 leads the picked list.
    EXPECT_EQ(host.picked[0][0]->path(), root + "/Trip/p1.jpg") << "in selection order";
}

TEST_F(PhotoPicker, AVideoOpensItsScreenAndCancelTakesItOutAgain) {
    addPicture("Trip/a.jpg");
    addVideo("Trip/v.mp4", 2);
    ASSERT_NO_FATAL_FAILURE(open());
    ZRPHGridViewController* grid = openAlbum("Trip");
    ASSERT_TRUE(grid);
    // Item 1 is the video, added after the single picture.
    ASSERT_TRUE(driver.tap(cell(grid, 1)));
    driver.advance(0.5);
    auto* video = qobject_cast<ZarvoVideoAssetViewController*>(picker->navigation()->topViewController());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->videoAsset(), root + "/Trip/v.mp4");
    EXPECT_EQ(picker->selectedAssets().size(), 1u) << "the video stands in the selection while its screen is open";
    // The video screen's cancel button is found by its object name.
    ASSERT_TRUE(driver.tap("cancelButton"));
    driver.advance(0.5);
    // Cancelling the video screen takes the video back out of the selection and returns to the
    // grid.
    EXPECT_TRUE(picker->selectedAssets().empty());
    EXPECT_EQ(picker->navigation()->topViewController(), grid);
}

TEST_F(PhotoPicker, TheQualityChoiceStaysWithThePickerAndCancelTellsTheHost) {
    addPicture("Trip/a.jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    ZRPHGridViewController* grid = openAlbum("Trip");
    ASSERT_TRUE(driver.tap(cell(grid, 0)));
    // The quality button opens an alert with the size choice.
    ASSERT_TRUE(driver.tap(grid->bottomBar()->photoTypeButton()));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->title, QString::fromUtf8("选择图片尺寸"));
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("原图")));
    EXPECT_TRUE(picker->isOriginal());
    // The button's title begins with a space, which sets the text off from the button's image.
    EXPECT_EQ(grid->bottomBar()->photoTypeButton()->text(), QString::fromUtf8(" 原图"));
    ASSERT_TRUE(driver.tap(grid->bottomBar()->photoTypeButton()));
    // Cancelling the alert leaves isOriginal as it was.
    ASSERT_TRUE(driver.pressAlertButton(QString::fromUtf8("取消")));
    EXPECT_TRUE(picker->isOriginal()) << "cancel changes nothing";
    // The picker's own cancel title reaches the host exactly once.
    ASSERT_TRUE(driver.tap(QString::fromUtf8("取消")));
    EXPECT_EQ(host.cancels, 1);
}

TEST_F(PhotoPicker, ThePreviewTogglesThroughThePickerAndTheGridFollows) {
    ZRPHGridViewController* grid = nullptr;
    ZRPHImagePreviewController* preview = nullptr;
    ASSERT_NO_FATAL_FAILURE(previewThreePictures(grid, preview));
    EXPECT_EQ(preview->bottomBar()->sendButton()->text(), QString::fromUtf8("确定(3/9)"));
    EXPECT_TRUE(preview->rightButton()->isSelected());
    // Waits until the last page has its image, so the pages exist before they are turned.
    ASSERT_TRUE(waitUntil([&] { return preview->page(2) && preview->page(2)->hasImage(); }));

    // The right button always acts on the page being shown, here p1.
    preview->showPage(1);
    ASSERT_TRUE(driver.tap(preview->rightButton()));
    EXPECT_FALSE(preview->rightButton()->isSelected());
    EXPECT_EQ(preview->bottomBar()->sendButton()->text(), QString::fromUtf8("确定(2/9)"));
    // Deselecting in the preview also updates the grid behind it.
    EXPECT_FALSE(grid->collectionView()->isItemSelected(1)) << "the grid behind follows";
    preview->showPage(2);
    // Leaving page 1 and coming back reads the selection afresh; the page stays in the preview,
    // just unselected.
    preview->showPage(1);
    EXPECT_FALSE(preview->rightButton()->isSelected()) << "the page stays, unselected";

    ASSERT_TRUE(driver.tap(preview->rightButton()));
    // Reselecting appends p1 to the end, so the order becomes p0, p2, p1; all three are sent.
    EXPECT_EQ(picker->selectedAssets().back()->path(), root + "/Trip/p1.jpg") << "put back at the end";
    ASSERT_TRUE(driver.tap(preview->bottomBar()->sendButton()));
    ASSERT_EQ(host.picked.size(), 1u);
    EXPECT_EQ(host.picked[0].size(), 3u);
}

// With a mouse, as with a finger: a drag across the preview turns one page,
// a short one none, and each notch of the wheel one; the page stays whole.
TEST_F(PhotoPicker, ThePreviewTurnsItsPagesByDragAndWheel) {
    ZRPHGridViewController* grid = nullptr;
    ZRPHImagePreviewController* preview = nullptr;
    ASSERT_NO_FATAL_FAILURE(previewThreePictures(grid, preview));
    // The preview's pager is found as the scroll area named "pager".
    auto* pager = preview->findChild<QScrollArea*>("pager");
    ASSERT_TRUE(pager);
    // Pager centre in window coordinates, because dragAt takes points in the window.
    const QPoint middle = pager->mapTo(window, pager->rect().center());
    const auto wheel = [&](int notches) { turnWheel(pager, notches); };
    // A page rests only when the page index agrees and the scroll value is an exact multiple of
    // the pager width: a 400-wide pager on page 2 rests at 800, not partway.
    const auto restsOnPage = [&](int page) {
        return preview->currentPage() == page && pager->horizontalScrollBar()->value() == page * pager->width();
    };

    // A 240-point leftward drag turns one page.
    ASSERT_TRUE(driver.dragAt(window, middle + QPoint(120, 0), middle - QPoint(120, 0)));
    EXPECT_TRUE(restsOnPage(1)) << pager->horizontalScrollBar()->value();
    // A 20-point drag falls short of turning and springs back to the same page.
    ASSERT_TRUE(driver.dragAt(window, middle, middle - QPoint(20, 0)));
    EXPECT_TRUE(restsOnPage(1)) << "a short drag turns nothing";
    wheel(1);
    EXPECT_TRUE(restsOnPage(2));
    wheel(1);
    // One more notch on the last page leaves it where it is.
    EXPECT_TRUE(restsOnPage(2)) << "the last page stays";
    // A rightward drag turns back one page.
    ASSERT_TRUE(driver.dragAt(window, middle - QPoint(120, 0), middle + QPoint(120, 0)));
    EXPECT_TRUE(restsOnPage(1));
    wheel(-1);
    EXPECT_TRUE(restsOnPage(0));
    // The toggle follows the page a drag brought.
    ASSERT_TRUE(driver.tap(preview->rightButton()));
    EXPECT_FALSE(grid->collectionView()->isItemSelected(0));
}

// The wheel moves the grid as a finger's drag would: a notch a good part of
// a row, and it rests at both ends of the album.
TEST_F(PhotoPicker, TheWheelScrollsTheGridToBothEnds) {
    // Forty pictures make an album several screens tall.
    for (int i = 0; i < 40; ++i) addPicture("Many/m" + std::to_string(i) + ".jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    ZRPHGridViewController* grid = openAlbum("Many");
    ASSERT_TRUE(grid);
    CollectionView* view = grid->collectionView();
    // With four columns, item 4 starts the second row, so the difference of the tops is one row
    // height.
    const double rowHeight = view->frameForItem(4).top() - view->frameForItem(0).top();
    // The largest content offset, where the last row meets the viewport's bottom.
    const double bottom = view->contentSize().height() - view->viewport()->height();
    ASSERT_GT(bottom, 3 * rowHeight) << "the album is several screens long";
    const auto wheel = [&](int notches) { turnWheel(view, notches); };

    view->setContentOffset(bottom);
    driver.settle();
    wheel(-1);
    // One notch moves at least a third of a row.
    EXPECT_LE(view->contentOffset(), bottom - rowHeight / 3) << "one notch up";
    // Forty notches are more than the album needs, so the offset clamps at 0.
    for (int i = 0; i < 40; ++i) wheel(-1);
    EXPECT_EQ(view->contentOffset(), 0);
    wheel(1);
    EXPECT_GE(view->contentOffset(), rowHeight / 3) << "one notch down";
    for (int i = 0; i < 40; ++i) wheel(1);
    // Scrolling down clamps within a point of the bottom, and cells are still laid out there.
    EXPECT_NEAR(view->contentOffset(), bottom, 1);
    EXPECT_FALSE(view->indexPathsForVisibleItems().empty());
}

TEST_F(PhotoPicker, TheGridFollowsRealFileChanges) {
    for (int i = 0; i < 3; ++i) addPicture("Trip/p" + std::to_string(i) + ".jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    ZRPHGridViewController* grid = openAlbum("Trip");
    // Item 2 is p2.
    ASSERT_TRUE(driver.tap(cell(grid, 2)));
    addPicture("Trip/p3.jpg");
    // The grid notices the new file on disk. p3 sorts after p2, so item 2 keeps p2 and stays
    // selected.
    ASSERT_TRUE(waitUntil([&] { return grid->collectionView()->numberOfItems() == 4; }));
    EXPECT_TRUE(grid->collectionView()->isItemSelected(2)) << "the selection keeps its item";
    // Removing p0 moves p2 to item 1, and its selection moves with it.
    std::filesystem::remove(root + "/Trip/p0.jpg");
    ASSERT_TRUE(waitUntil([&] { return grid->collectionView()->numberOfItems() == 3; }));
    EXPECT_TRUE(grid->collectionView()->isItemSelected(1)) << "and follows it when earlier items go";
    // The last caching call after the change is stopAll.
    EXPECT_EQ(grid->imageManager()->cachingCalls().back(), "stopAll") << "each change resets the cache";
}

TEST_F(PhotoPicker, ACameraPictureIsSelectedWhenThePickerAsksForIt) {
    addPicture("Trip/p0.jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    // Both flags are set before the album opens; with them, a picture that appears while the grid
    // is shown gets selected by itself.
    picker->showCameraButton = true;
    picker->autoSelectCameraImages = true;
    ZRPHGridViewController* grid = openAlbum("Trip");
    addPicture("Trip/p1.jpg");
    ASSERT_TRUE(waitUntil([&] { return grid->collectionView()->numberOfItems() == 2; }));
    ASSERT_EQ(picker->selectedAssets().size(), 1u);
    EXPECT_EQ(picker->selectedAssets()[0]->path(), root + "/Trip/p1.jpg");
    // The camera picture counts like a tap: one of nine on the send button.
    EXPECT_EQ(grid->bottomBar()->sendButton()->text(), QString::fromUtf8("确定(1/9)"));
}

// The bottom bar belongs to the selection info: a picker configured without it
// (the single pick of the profile screens) shows the grid alone, and a tap picks.
struct BarCase {
    // The name serves both as the test-name suffix and in gtest's printout of the parameter; png
    // names the screenshot.
    const char* name;
    bool displaySelectionInfoToolbar;
    bool allowsMultipleSelection;
    const char* png;
};
// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class PickerBar : public PhotoPicker, public ::testing::WithParamInterface<BarCase> {};

TEST_P(PickerBar, TheBarShowsOnlyWithTheSelectionInfo) {
    addPicture("Trip/a.jpg");
    addPicture("Trip/b.jpg");
    ASSERT_NO_FATAL_FAILURE(open());
    // The options are set after open() but before the album opens.
    picker->displaySelectionInfoToolbar = GetParam().displaySelectionInfoToolbar;
    picker->allowsMultipleSelection = GetParam().allowsMultipleSelection;
    ZRPHGridViewController* grid = openAlbum("Trip");
    ASSERT_TRUE(grid);
    const bool shown = GetParam().displaySelectionInfoToolbar;
    EXPECT_EQ(driver.isShown(grid->bottomBar()), shown);
    // The grid view's bottom edge, taken in the coordinates of the grid controller's view.
    const int gridBottom = grid->collectionView()->mapTo(grid->view(), QPoint(0, grid->collectionView()->height())).y();
    EXPECT_EQ(gridBottom, grid->view()->height() - (shown ? int(PhotoPickerBottomBar::kHeight) : 0))
        << "the grid reaches down to the bar, or to the bottom without it";
    qttest::ScreenDriver::savePng(window, GetParam().png);

    // With multiple selection a tap only selects; without it, a tap hands the single asset to the
    // host at once.
    ASSERT_TRUE(driver.tap(cell(grid, 0)));
    if (GetParam().allowsMultipleSelection) {
        EXPECT_TRUE(host.picked.empty()) << "a tap only selects";
        EXPECT_EQ(picker->selectedAssets().size(), 1u);
    } else {
        ASSERT_EQ(host.picked.size(), 1u) << "a tap picks";
        EXPECT_EQ(host.picked[0].size(), 1u);
    }
}

// Each case runs as its own test, suffixed with its name.
INSTANTIATE_TEST_SUITE_P(
    Modes, PickerBar,
    ::testing::Values(BarCase{"MultiplePicksWithTheBar", true, true, "media-grid-with-bar"},
                      BarCase{"SinglePickWithoutTheBar", false, false, "media-grid-single-pick"}),
    [](const auto& info) { return std::string(info.param.name); });

// The toolbar title works on a picker with no window; its wording depends on the count and on
// whether the kinds are mixed.
TEST(PhotoPickerToolbar, TitlesCountPhotosAndVideos) {
    ZRPHImagePickerController picker;
    // Every call builds a fresh asset, so deselectAsset below removes an asset given only a new
    // object with the same identifier and type, not the same pointer.
    auto asset = [](PhotoMediaType type, int n) {
        auto a = std::make_shared<PhotoAsset>();
        a->localIdentifier = "/x/" + std::to_string(n);
        a->mediaType = type;
        return PhotoAssetPtr(a);
    };
    // With nothing selected the title is empty.
    EXPECT_EQ(picker.toolbarTitle(), QString());
    picker.selectAsset(asset(PhotoMediaType::Image, 1));
    EXPECT_EQ(picker.toolbarTitle(), "1 Photo Selected");
    picker.selectAsset(asset(PhotoMediaType::Image, 2));
    picker.selectAsset(asset(PhotoMediaType::Image, 3));
    EXPECT_EQ(picker.toolbarTitle(), "3 Photos Selected");
    picker.deselectAsset(asset(PhotoMediaType::Image, 3));
    picker.selectAsset(asset(PhotoMediaType::Video, 4));
    // Photos 1 and 2 and video 4 are mixed kinds, so they count as items.
    EXPECT_EQ(picker.toolbarTitle(), "3 Items Selected");
    // Clears the selection through the reference that selectedAssets returns.
    picker.selectedAssets().clear();
    picker.selectAsset(asset(PhotoMediaType::Video, 4));
    EXPECT_EQ(picker.toolbarTitle(), "1 Video Selected");
    picker.deselectAsset(asset(PhotoMediaType::Image, 99));  // not selected: nothing changes
    EXPECT_EQ(picker.selectedAssets().size(), 1u);
}

TEST(PhotoGridCell, DurationsShowMinutesWithinTheHourAndSeconds) {
    // 3725 seconds is 62 minutes and 5 seconds. Only the minutes within the hour show, so 62
    // becomes 02.
    EXPECT_EQ(ZRPHGridViewCell::getDurationWithFormat(3725), "02:05");
    // Fractions are dropped: 59.9 shows as 59 seconds.
    EXPECT_EQ(ZRPHGridViewCell::getDurationWithFormat(59.9), "00:59");
    EXPECT_EQ(ZRPHGridViewCell::getDurationWithFormat(75), "01:15");
}

}  // namespace photo_picker_test
