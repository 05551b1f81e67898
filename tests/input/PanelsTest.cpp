// The bar's "+" panel and emoticon panel on real widgets: the items and
// their dispatch, the keyboard's pages, the pack tabs, keyboards shared
// between bars, the favourites page and the burn-after-read marker.
#include "PanelTestFixture.h"

#include "input/bar/JJTextView.h"
#include "input/emoticons/ImageFacePageView.h"
#include "input/emoticons/MyCollectionFaceView.h"
#include "input/emoticons/ZBFaceView.h"
#include "input/emoticons/ZBMessageManagerFaceView.h"
#include "input/panels/IMTextBarExpandView.h"
#include "input/widgets/PageControl.h"
#include "input/widgets/PagingScrollView.h"
#include "input/widgets/StateButton.h"
#include "media/camera/CameraViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "toolkit/screens/NavigationController.h"

#include <QLabel>
#include <QTextDocument>

using namespace inputtest;

namespace {

// ---------------------------------------------------------------- "+" panel

struct PlusCase {
    const char* name;
    unsigned type;
    // Each number N is looked up as the child named expandItemN and must carry the tag 1000 + N.
    // The list order is the order the items are expected to fill the grid.
    std::vector<int> items;
};

// Gives gtest the case name to print for a parameter, in place of a byte dump of the struct.
void PrintTo(const PlusCase& c, std::ostream* os) { *os << c.name; }

// Parameterised by PlusCase. The bar, the driver and the helpers come from PanelTest.
class PlusPanelTest : public PanelTest, public ::testing::WithParamInterface<PlusCase> {};

TEST_P(PlusPanelTest, ItemsStandInTheirGridInRegistrationOrder)
{
    const PlusCase c = GetParam();
    IMTextBar* bar = makeBar([&](IMTextBar& b) { b.setExpandViewType(c.type); });
    driver.tap(bar->expandButton());
    qttest::ScreenDriver::advance(0.5);
    IMTextBarExpandView* panel = bar->expandView();
    ASSERT_TRUE(panel->isVisible());
    const double W = panel->width();
    // Four 54-wide buttons take 216 of the width, and the rest is split into five equal gaps: one
    // before each column and one after the last. For W = 375, gap = (375 - 216) / 5 = 31.8, so
    // column 2 starts at 31.8 + (31.8 + 54) * 2 = 203.4.
    const float gap = (float(W) - 216) / 5;
    for (size_t i = 0; i < c.items.size(); ++i) {
        auto* button = panel->findChild<StateButton*>(QStringLiteral("expandItem%1").arg(c.items[i]));
        ASSERT_NE(button, nullptr) << c.items[i];
        EXPECT_EQ(button->property("tag").toInt(), 1000 + c.items[i]);
        // Items fill rows of four in list order. Rows are 89 apart, starting 10 from the top, so
        // the fifth item (i = 4) stands at column 0, row 1, y = 99.
        const int column = int(i % 4), row = int(i / 4);
        EXPECT_NEAR(toolkit::frame(button).x(), gap + (gap + 54) * column, 0.01);
        EXPECT_EQ(toolkit::frame(button).y(), row * 89 + 10);
        EXPECT_TRUE(driver.isShown(button));
    }
    // The panel holds exactly the listed buttons, so an item the bar adds but the case does not
    // expect fails here.
    EXPECT_EQ(panel->findChildren<StateButton*>().size(), c.items.size());
    // Two rows of four fit on one page, so up to eight items need only one panel width of content.
    EXPECT_EQ(panel->mainScrollView()->contentSize().width(), W) << "one page";
    // No label is clipped by its frame.
    for (QLabel* label : panel->findChildren<QLabel*>()) {
        // horizontalAdvance is the drawn width of the text in the label's font. A text wider than
        // the label would be cut off.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    }
}

// Type 4 lists item 6 and type 2 does not; otherwise the lists match. The last lambda names each
// instance after its case.
INSTANTIATE_TEST_SUITE_P(Kinds, PlusPanelTest,
                         ::testing::Values(PlusCase{"OneToOneWithShake", 4, {1, 2, 3, 5, 6, 7, 11}},
                                           PlusCase{"GroupWithoutShake", 2, {1, 2, 3, 5, 7, 11}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, PlusItemsGoToTheBarTheScreenOrANotification)
{
    IMTextBar* bar = makeBar();
    driver.tap(bar->expandButton());
    qttest::ScreenDriver::advance(0.5);
    IMTextBarExpandView* panel = bar->expandView();
    // The album: the media layer's photo picker as the bar configures it.
    driver.tap(panel->findChild<StateButton*>("expandItem1"));
    qttest::ScreenDriver::advance(0.5);
    auto* picker = qobject_cast<ZRPHImagePickerController*>(host_->presentedViewController());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("选取照片"));
    EXPECT_EQ(picker->colsInPortrait, 4);
    EXPECT_EQ(picker->colsInLandscape, 5);
    EXPECT_EQ(picker->customCancelButtonTitle, QStringLiteral("取消"));
    EXPECT_NE(picker->delegate(), nullptr);
    // Dismissed without animation and settled, so the next item presents onto a host with nothing
    // on top.
    picker->dismissViewControllerAnimated(false);
    qttest::ScreenDriver::settle();
    // The camera, inside a navigation controller.
    driver.tap(panel->findChild<StateButton*>("expandItem2"));
    qttest::ScreenDriver::advance(0.5);
    auto* navigation = qobject_cast<toolkit::NavigationController*>(host_->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(qobject_cast<CameraViewController*>(navigation->topViewController()), nullptr);
    EXPECT_TRUE(expandItems_.empty()) << "album and camera post nothing";
    navigation->dismissViewControllerAnimated(false);
    qttest::ScreenDriver::advance(0.5);
    // Unlike the album and the camera, these items are only recorded, in tap order, in
    // expandItems_.
    driver.tap(panel->findChild<StateButton*>("expandItem3"));
    driver.tap(panel->findChild<StateButton*>("expandItem7"));
    EXPECT_EQ(expandItems_, (std::vector<int>{3, 7}));
}

TEST_F(PanelTest, ANinthItemOpensASecondPage)
{
    IMTextBar* bar = makeBar();
    // Two more registrations make item 13 the ninth item, one more than the eight a page holds.
    ZarvoMessageManager::shareInstance().addMsgTextBarWithImage("aio_icons_pic.png", "更多", 12);
    ZarvoMessageManager::shareInstance().addMsgTextBarWithImage("aio_icons_pic.png", "再多", 13);
    driver.tap(bar->expandButton());
    qttest::ScreenDriver::advance(0.5);
    IMTextBarExpandView* panel = bar->expandView();
    const double W = panel->width();
    EXPECT_EQ(panel->mainScrollView()->contentSize().width(), 2 * W);
    auto* ninth = panel->findChild<StateButton*>("expandItem13");
    // The ninth item takes column 0, row 0 of the second page: one page width plus the first gap.
    // For W = 375 that is 375 + 31.8 = 406.8.
    EXPECT_NEAR(toolkit::frame(ninth).x(), (W - 216) / 5 + W, 0.01);
    EXPECT_EQ(toolkit::frame(ninth).y(), 10);
}

TEST_F(PanelTest, TheBurnSwitchShowsAndHidesTheMarker)
{
    IMTextBar* bar = makeBar();
    // The stored status is set before item 4's notification is posted, and the bar shows or hides
    // the marker as that value stands when the notification arrives.
    ZarvoUserCacheManager::shareInstance().setAppObject("ON", IMTextBar::kBurnAfterReadingStatusKey);
    base::NotificationCenter::defaultCenter().post(IMTextBar::kExpandViewItemHandleNotification, 4);
    qttest::ScreenDriver::settle();
    ASSERT_NE(bar->burnMarker(), nullptr);
    EXPECT_TRUE(bar->burnMarker()->isVisible());
    const QRectF text = toolkit::frame(bar->textView());
    // The marker is a 25-point square inside the text view's right edge: 3 in from the edge (28 -
    // 25) and 2.5 down from the top.
    EXPECT_EQ(toolkit::frame(bar->burnMarker()), QRectF(text.right() - 28, text.top() + 2.5, 25, 25));
    ZarvoUserCacheManager::shareInstance().setAppObject("OFF", IMTextBar::kBurnAfterReadingStatusKey);
    base::NotificationCenter::defaultCenter().post(IMTextBar::kExpandViewItemHandleNotification, 4);
    qttest::ScreenDriver::settle();
    EXPECT_FALSE(bar->burnMarker()->isVisible());
    // Removes the key so the stored status cannot reach later tests through the shared cache
    // singleton.
    ZarvoUserCacheManager::shareInstance().removeAppObjectForKey(IMTextBar::kBurnAfterReadingStatusKey);
}

// ---------------------------------------------------------------- keyboard

struct PageCase {
    const char* name;
    int faces;
    // Must equal numberOfPages, and perPage must hold one entry for each of these pages.
    int pages;
    // Per page: the faces shown and the slot of the delete key.
    std::vector<std::pair<int, int>> perPage;
};

// Prints the case name for gtest, as for PlusCase.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class KeyboardPageTest : public PanelTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(KeyboardPageTest, TwentyThreeFacesAndADeleteKeyToAPage)
{
    const PageCase c = GetParam();
    // With no faces, a pack id with nothing installed under it is made current, so the keyboard
    // has nothing to page.
    if (c.faces > 0) installPack("p", c.faces);
    else emotions_->setCurrentPackageId("none");
    if (c.faces > 0) emotions_->setCurrentPackageId("p");
    // The keyboard is 181.5 high and its page scroll view 151.5, leaving 30 below the pages.
    ZBMessageManagerFaceView keyboard(QRectF(0, 0, 375, 181.5));
    EXPECT_EQ(keyboard.numberOfPages(), c.pages);
    EXPECT_EQ(keyboard.pageControl()->numberOfPages(), c.pages);
    EXPECT_EQ(toolkit::frame(keyboard.mainScrollView()).height(), 151.5);
    for (int p = 0; p < c.pages; ++p) {
        auto* page = keyboard.findChild<ZBFaceView*>(QStringLiteral("facePage%1").arg(p));
        ASSERT_NE(page, nullptr);
        const auto buttons = page->findChildren<StateButton*>();
        int faces = 0, deleteSlot = -1;
        for (StateButton* button : buttons) {
            const QRectF f = toolkit::frame(button);
            // Column and row are recovered from the frame. Faces start 20 in, columns are 24 +
            // 143/7 apart and rows 24 + 19.75 apart, so x = 20 + 3 * 44.43 ≈ 153.3 gives column 3
            // and y = 107.5 gives row 2.
            const int column = int(std::lround((f.x() - 20) / (24 + 143.0 / 7)));
            const int row = int(std::lround((f.y() - 20) / (24 + 19.75)));
            // Slots run eight to a row. The delete key takes the slot right after the last face:
            // slot 23 on a full page, slot 1 on a page with one face.
            if (button->property("tag").toInt() == ZBFaceView::kDeleteTag) deleteSlot = row * 8 + column;
            else {
                ++faces;
                // Face tags run on across pages: page p starts at p * 23, so the first face of
                // page 1 carries tag 23.
                EXPECT_EQ(button->property("tag").toInt(), p * 23 + row * 8 + column);
            }
        }
        EXPECT_EQ(faces, c.perPage[size_t(p)].first) << "page " << p;
        EXPECT_EQ(deleteSlot, c.perPage[size_t(p)].second) << "page " << p;
    }
}

// The 24 and 47 cases sit one face past a multiple of 23. Each opens a page with a single face and
// the delete key beside it.
INSTANTIATE_TEST_SUITE_P(Faces, KeyboardPageTest,
                         ::testing::Values(PageCase{"None", 0, 0, {}},
                                           PageCase{"TwentyThree", 23, 1, {{23, 23}}},
                                           PageCase{"TwentyFour", 24, 2, {{23, 23}, {1, 1}}},
                                           PageCase{"FortySix", 46, 2, {{23, 23}, {23, 23}}},
                                           PageCase{"FortySeven", 47, 3, {{23, 23}, {23, 23}, {1, 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, FacesTypeEmoticonsAndTheDeleteKeyDeletesThem)
{
    IMTextBar* bar = makeBar();
    driver.type(bar->textView(), QStringLiteral("ab"));
    driver.tap(bar->emotionButton());
    qttest::ScreenDriver::advance(0.5);
    auto* keyboard = bar->emotionContainer()->findChild<ZBMessageManagerFaceView*>("keyboard_EmojiOne");
    ASSERT_NE(keyboard, nullptr);
    EXPECT_TRUE(driver.isShown(keyboard));
    driver.tap(keyboard->findChild<StateButton*>("face0"));
    driver.tap(keyboard->findChild<StateButton*>("face1"));
    // The typed text and two emoticons make three items.
    EXPECT_EQ(bar->getAttributedTextItems().size(), 3u) << bar->getAttributedTextItems().dump();
    const std::string markup = bar->getSendAttributedText();
    // rfind from position 0 is a prefix test. The markup must begin with the typed text followed
    // at once by the first emoticon's object.
    EXPECT_EQ(markup.rfind("ab[obj type=\"emoticon\" value=\"[", 0), 0u) << markup;
    // The caret stands at 4: the delete key takes the emoticon before it.
    driver.tap(keyboard->findChild<StateButton*>("deleteFace"));
    EXPECT_EQ(bar->getAttributedTextItems().size(), 2u);
    // The caret at 1 of "ab": the last character goes.
    bar->setText(QStringLiteral("ab"));
    // Places an empty selection, a caret, right after "a".
    bar->textView()->setSelectedRange(toolkit::TextRange{1, 0});
    driver.tap(keyboard->findChild<StateButton*>("deleteFace"));
    EXPECT_EQ(bar->plainText(), QStringLiteral("a"));
    // One more delete removes "a"; the next one meets an empty text and must leave it empty.
    driver.tap(keyboard->findChild<StateButton*>("deleteFace"));
    driver.tap(keyboard->findChild<StateButton*>("deleteFace"));
    EXPECT_TRUE(bar->getText()->isEmpty());
    // Empty text shows the placeholder, unless the text view itself is hidden.
    EXPECT_TRUE(bar->placeholderLabel()->isVisible() || !bar->textView()->isVisible());
    // The panel's send button sends what was typed.
    driver.tap(keyboard->findChild<StateButton*>("face2"));
    driver.tap(bar->emotionContainer()->findChild<StateButton*>("emotionSendButton"));
    ASSERT_EQ(host_->sentMarkup.size(), 1u);
    // The sent markup carries the id of the pack the face came from.
    EXPECT_NE(host_->sentMarkup[0].find("width=EmojiOne"), std::string::npos);
}

// A person turns the page of faces by dragging across it, and the drag
// mostly starts on a face: the pages follow the pointer, and the face under
// the press types nothing unless the press stays put.
struct FaceDragCase {
    const char* name;
    QPoint move;  // from the centre of a face on the first page
    int page;     // the page shown after letting go
    size_t typed; // emoticons typed
};

void PrintTo(const FaceDragCase& c, std::ostream* os) { *os << c.name; }

class FaceDragTest : public PanelTest, public ::testing::WithParamInterface<FaceDragCase> {};

TEST_P(FaceDragTest, ADragStartedOnAFaceTurnsThePageInsteadOfTyping)
{
    const FaceDragCase c = GetParam();
    IMTextBar* bar = makeBar();
    driver.tap(bar->emotionButton());
    qttest::ScreenDriver::advance(0.5);
    auto* keyboard = bar->emotionContainer()->findChild<ZBMessageManagerFaceView*>("keyboard_EmojiOne");
    ASSERT_NE(keyboard, nullptr);
    // At least two pages are needed, so that a leftward drag has a page to turn to.
    ASSERT_GT(keyboard->numberOfPages(), 1);
    // face11 is on the first page, in row 1, column 3, so the press lands on a face and not on an
    // edge or the delete key.
    auto* face = keyboard->findChild<StateButton*>("face11");
    ASSERT_TRUE(driver.isShown(face));
    QWidget* window = face->window();
    // The press point is converted to window coordinates because the drag is sent to the window,
    // not to the face.
    const QPoint start = face->mapTo(window, face->rect().center());
    ASSERT_TRUE(driver.dragAt(window, start, start + c.move));
    qttest::ScreenDriver::advance(0.5);
    EXPECT_EQ(keyboard->pageControl()->currentPage(), c.page);
    // The offset must land on an exact page boundary, so a released drag never rests between two
    // pages.
    EXPECT_EQ(keyboard->mainScrollView()->contentOffset().x(), c.page * keyboard->mainScrollView()->width());
    EXPECT_EQ(bar->getAttributedTextItems().size(), c.typed) << bar->getAttributedTextItems().dump();
}

// A 150-point move turns the page and 40 falls back. A rightward move on page 0 has nowhere to go.
// A 4-by-2 move is small enough to count as a press and types one face.
INSTANTIATE_TEST_SUITE_P(Drags, FaceDragTest,
                         ::testing::Values(FaceDragCase{"LeftAcrossThePageTurnsIt", {-150, 6}, 1, 0},
                                           FaceDragCase{"AShortDragSnapsBack", {-40, 0}, 0, 0},
                                           FaceDragCase{"RightOnTheFirstPageStays", {150, 0}, 0, 0},
                                           FaceDragCase{"AWobbleIsStillATap", {-4, 2}, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, TheEmoticonPanelIsBuiltOnFirstOpenBelowTheTextAsItStands)
{
    IMTextBar* bar = makeBar();
    EXPECT_EQ(bar->findChild<QWidget*>("emotionContainer"), nullptr) << "nothing is built before it is asked for";
    const double restingHeight = toolkit::frame(bar->textView()).height();
    bar->setText(QStringLiteral("one\ntwo\nthree\nfour"));
    qttest::ScreenDriver::settle();
    const QRectF text = toolkit::frame(bar->textView());
    // Four lines must grow the view by more than 9, so the check on the panel's top depends on the
    // grown height.
    ASSERT_GT(text.height(), restingHeight + 9) << "the text view grew";
    driver.tap(bar->emotionButton());
    qttest::ScreenDriver::advance(0.5);
    QWidget* panel = bar->findChild<QWidget*>("emotionContainer");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel, bar->emotionContainer());
    // The panel hangs 3 below the text view's bottom, spans the bar's width and is 220 high.
    EXPECT_EQ(toolkit::frame(panel), QRectF(0, text.bottom() + 3, bar->width(), 220));
    EXPECT_TRUE(driver.isShown(panel->findChild<QWidget*>("keyboard_EmojiOne")));
}

TEST_F(PanelTest, PackTabsStandInListOrderAndSwitchThePages)
{
    installPack("pa", 5);
    installPack("pb", 30);
    IMTextBar* bar = makeBar();
    driver.tap(bar->emotionButton());
    qttest::ScreenDriver::advance(0.5);
    const auto list = emotions_->getEmotionPackageIdList();
    // Favourites come first, then the built-in pack, then the installed packs in install order.
    ASSERT_EQ(list, (std::vector<std::string>{EmotionManager::kCollectionPackId, "EmojiOne", "pa", "pb"}));
    auto* tabs = bar->emotionContainer()->findChild<PagingScrollView*>("emotionTabs");
    // Tabs are 38.5 wide and tagged 10000 plus their index. The content is five tab widths for
    // four packs.
    EXPECT_EQ(tabs->contentSize().width(), 5 * 38.5);
    for (int i = 0; i < 4; ++i) {
        auto* tab = tabs->findChild<StateButton*>(QStringLiteral("emotionTab%1").arg(10000 + i));
        ASSERT_NE(tab, nullptr) << i;
        EXPECT_EQ(toolkit::frame(tab).x(), i * 38.5);
    }
    auto page = [&](const char* name) { return bar->emotionContainer()->findChild<QWidget*>(name); };
    EXPECT_TRUE(driver.isShown(page("keyboard_EmojiOne"))) << "the first pack is on top before any choice";
    driver.tap(tabs->findChild<StateButton*>("emotionTab10003"));
    EXPECT_TRUE(driver.isShown(page("keyboard_pb")));
    EXPECT_FALSE(page("keyboard_EmojiOne")->isVisible());
    EXPECT_EQ(emotions_->currentPackageId(), "pb");
    EXPECT_TRUE(tabs->findChild<StateButton*>("emotionTab10003")->isSelected());
    EXPECT_FALSE(tabs->findChild<StateButton*>("emotionTab10001")->isSelected());
    // Tapping a face of pb types pb's emoticon.
    auto* keyboard = qobject_cast<ZBMessageManagerFaceView*>(page("keyboard_pb"));
    driver.tap(keyboard->findChild<StateButton*>("face0"));
    // The item names pack pb, so the tap reached pb's page and not the built-in one.
    EXPECT_EQ(bar->getAttributedTextItems(), base::Value::array({"pb____/f0____[t0]"}));
    // The favourites tab asks to upload local stickers, every time.
    addSticker(Qt::red);
    driver.tap(tabs->findChild<StateButton*>("emotionTab10000"));
    driver.tap(tabs->findChild<StateButton*>("emotionTab10000"));
    EXPECT_EQ(uploadQuestions_, 2);
    EXPECT_TRUE(driver.isShown(page("collectionFaceView")));
}

TEST_F(PanelTest, ASecondBarTakesTheSameKeyboards)
{
    IMTextBar* first = makeBar();
    QWidget* keyboard = first->emotionContainer()->findChild<QWidget*>("keyboard_EmojiOne");
    ASSERT_NE(keyboard, nullptr);
    IMTextBar* second = makeBar();
    // A widget has only one parent. Taking the cached keyboard into the second bar removes it from
    // the first bar's tree.
    EXPECT_EQ(second->emotionContainer()->findChild<QWidget*>("keyboard_EmojiOne"), keyboard);
    EXPECT_EQ(first->emotionContainer()->findChild<QWidget*>("keyboard_EmojiOne"), nullptr);
    // The keyboard outlives the bar that holds it.
    delete second;
    EXPECT_EQ(EmotionPageCache::view("EmojiOne"), keyboard);
}

TEST_F(PanelTest, ThePreloadBuildsOneKeyboardPerDisplayedPack)
{
    installPack("pa", 3);
    bool finished = false;
    base::NotificationCenter::defaultCenter().addObserver(
        IMTextBar::kPerloadEmotionsFinishNotification, [&](const base::Notification&) { finished = true; }, this);
    IMTextBar::preloadEmotions();
    ASSERT_TRUE(runMainUntil([&] { return finished; }));
    EXPECT_NE(EmotionPageCache::view("EmojiOne"), nullptr);
    EXPECT_NE(EmotionPageCache::view("pa"), nullptr);
    EXPECT_NE(qobject_cast<MyCollectionFaceView*>(EmotionPageCache::view(EmotionManager::kCollectionPackId)), nullptr);
    EXPECT_EQ(emotions_->currentPackageId(), "EmojiOne") << "the current pack is put back";
}

TEST_F(PanelTest, ADownloadedPackGetsItsTabAndPageAtOnce)
{
    IMTextBar* bar = makeBar();
    driver.tap(bar->emotionButton());
    qttest::ScreenDriver::advance(0.5);
    addPack("pn", 4);
    // get() waits for the download's result. The panel is rebuilt later on the main loop, so the
    // page is polled for.
    ASSERT_TRUE(emotions_->downloadEmotionForPkId("pn", "pn").get());
    ASSERT_TRUE(runMainUntil([&] { return bar->emotionContainer()->findChild<QWidget*>("keyboard_pn") != nullptr; }));
    auto* tabs = bar->emotionContainer()->findChild<PagingScrollView*>("emotionTabs");
    // The new pack takes index 2, after the favourites and the built-in pack.
    EXPECT_NE(tabs->findChild<StateButton*>("emotionTab10002"), nullptr);
    // The rebuilt panel shows the first pack after the favourites.
    EXPECT_TRUE(tabs->findChild<StateButton*>("emotionTab10001")->isSelected());
    EXPECT_TRUE(driver.isShown(bar->emotionContainer()->findChild<QWidget*>("keyboard_EmojiOne")));
    emotions_->removeEmotionPkgForPkId("pn");
    // Removing the pack drops its page again, also on the main loop.
    ASSERT_TRUE(runMainUntil([&] {
        return bar->emotionContainer()->findChild<QWidget*>("keyboard_pn") == nullptr;
    }));
}

// ---------------------------------------------------------------- favourites

struct StickerPageCase {
    const char* name;
    int stickers;
    int pages;
};

void PrintTo(const StickerPageCase& c, std::ostream* os) { *os << c.name; }

class StickerPageTest : public PanelTest, public ::testing::WithParamInterface<StickerPageCase> {};

TEST_P(StickerPageTest, EightToAPageAfterTheAddButton)
{
    const StickerPageCase c = GetParam();
    // Hues 40 apart give each sticker its own colour.
    for (int i = 0; i < c.stickers; ++i) addSticker(QColor::fromHsv(i * 40, 200, 200));
    MyCollectionFaceView view(QRectF(0, 0, 320, 181.5));
    view.layoutPages();
    EXPECT_EQ(view.pageCount(), c.pages);
    EXPECT_EQ(view.scrollView()->contentSize().width(), c.pages * 320);
    auto* first = view.findChild<ImageFacePageView*>("stickerPage0");
    // tile1000 is the add button on page 0. Stickers follow as 1001 and up, as the tap test below
    // uses.
    auto* add = first->findChild<StateButton*>("tile1000");
    // Gaps of 8 across and about 13.8 down on a page 320 wide.
    EXPECT_NEAR(toolkit::frame(add).x(), 8, 0.01);
    // Rows take 140 of the 181.5 height. The remaining 41.5 splits into three gaps of about 13.83:
    // above, between and below.
    EXPECT_NEAR(toolkit::frame(add).y(), (181.5 - 140) / 3, 0.01);
    if (c.pages > 1) {
        auto* last = view.findChild<ImageFacePageView*>(QStringLiteral("stickerPage%1").arg(c.pages - 1));
        // The add button counts as a tile, so the stickers plus one spread eight to a page. Eight
        // stickers make 9 tiles, and the last page holds 9 % 8 = 1.
        EXPECT_EQ(last->findChildren<StateButton*>().size(), size_t((c.stickers + 1) % 8 == 0 ? 8 : (c.stickers + 1) % 8));
    }
}

// Seven stickers plus the add button exactly fill one page; the eighth sticker opens a second.
INSTANTIATE_TEST_SUITE_P(Counts, StickerPageTest,
                         ::testing::Values(StickerPageCase{"None", 0, 1}, StickerPageCase{"Seven", 7, 1},
                                           StickerPageCase{"Eight", 8, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, TappingTheFavouritesPageAnnouncesTheAddButtonOrTheStickersFile)
{
    addSticker(Qt::blue);
    MyCollectionFaceView view(QRectF(0, 0, 375, 181.5));
    view.layoutPages();
    auto* page = view.findChild<ImageFacePageView*>("stickerPage0");
    // Calls the tap handler directly with tile tags instead of tapping the tiles.
    page->itemTapHandle(1000);
    page->itemTapHandle(1001);
    ASSERT_EQ(stickerTaps_.size(), 2u);
    EXPECT_EQ(stickerTaps_[0], IMTextBar::kAddCollectionEmotion);
    const std::string name = ImageFacePageView::entryName(stickers_->getCollectionFaceList()[0]);
    // A sticker tap announces its file's source path. The path is looked up by the entry name made
    // from the first favourite.
    EXPECT_EQ(stickerTaps_[1], *stickers_->getSourcePath(name));
    // A new favourite rebuilds the pages.
    addSticker(Qt::green);
    // The rebuild happens on the main loop. Three items are the add button and two stickers.
    ASSERT_TRUE(runMainUntil([&] {
        auto* again = view.findChild<ImageFacePageView*>("stickerPage0");
        return again && again->items().size() == 3;
    }));
}

}  // namespace
