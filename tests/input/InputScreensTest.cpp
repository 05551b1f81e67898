// The screens the bar opens: my emoticons, the favourite-sticker editor, the
// mention picker, the text input dialog and the sent-text list.
#include "PanelTestFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "general/controls/ProgressHUD.h"
#include "general/controls/SearchBar.h"
#include "general/platform/LocalizedStrings.h"
#include "input/bar/JJTextView.h"
#include "input/dialogs/HistoryMsgListViewController.h"
#include "input/dialogs/InputPopView.h"
#include "input/dialogs/InputPopViewDelegate.h"
#include "input/dialogs/VGroupNotifyVC.h"
#include "input/emoticons/ImageFacePageView.h"
#include "input/emoticons/MyEmotionsCell.h"
#include "input/emoticons/MyEmotionsViewController.h"
#include "input/stickereditor/CollectionEmotionEditorCell.h"
#include "input/stickereditor/CollectionEmotionEditorViewController.h"
#include "input/stickereditor/EmotionEditorImageView.h"
#include "input/stickers/CollectionFaceManager.h"
#include "input/widgets/PagingScrollView.h"
#include "input/widgets/StateButton.h"
#include "media/MediaSamples.h"
#include "media/controls/MediaButton.h"
#include "media/pickers/assets/ZRImageAssetView.h"
#include "media/pickers/assets/ZRImageAssetViewController.h"
#include "media/pickers/assets/ZRImagePickerController.h"
#include "media/pickers/photos/PhotoPickerBottomBar.h"
#include "store/IMDataManager.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include <QLabel>
#include <QTest>
#include <QFontMetricsF>
#include <QTextEdit>

#include <algorithm>
#include <filesystem>

using namespace inputtest;

namespace {

// The screen the host presented last, inside its navigation controller.
template <class Screen>
Screen* presentedScreen(toolkit::ViewController* host)
{
    // The value is null when the host presented nothing or something that is not a navigation
    // controller.
    auto* navigation = qobject_cast<ZarvoNavController*>(host->presentedViewController());
    return navigation ? qobject_cast<Screen*>(navigation->topViewController()) : nullptr;
}

// ---------------------------------------------------------------- my emoticons

class MyEmotionsTest : public PanelTest {
protected:
    // Opens the emoticon panel, presses its add button, and then waits until the screen lists
    // three packs. Each test here sets up exactly three.
    MyEmotionsViewController* open()
    {
        bar_ = makeBar();
        driver.tap(bar_->emotionButton());
        qttest::ScreenDriver::advance(0.5);
        driver.tap(bar_->emotionContainer()->findChild<StateButton*>("addEmotionButton"));
        qttest::ScreenDriver::advance(1);
        auto* screen = presentedScreen<MyEmotionsViewController>(host_);
        // The rows are filled on the main loop, so reading them before this wait could find fewer
        // than three.
        if (screen) runMainUntil([&] { return screen->dataSource().size() == 3; });
        return screen;
    }
    MyEmotionsCell* row(MyEmotionsViewController* screen, const char* pkId)
    {
        // Rows are found by objectName "pack_<id>".
        return screen->findChild<MyEmotionsCell*>(QStringLiteral("pack_") + pkId);
    }

    IMTextBar* bar_ = nullptr;  // the bar whose add button opened the screen
};

TEST_F(MyEmotionsTest, PacksAreDownloadedAndRemovedFromTheirRows)
{
    addPack("pa", 3, "猫咪");
    addPack("pb", 2, "狗狗");
    // installPack puts "pc" in as already installed, so its row offers "移除". The packs from
    // addPack offer "下载".
    installPack("pc", 2);
    MyEmotionsViewController* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), QStringLiteral("我的表情"));
    ASSERT_EQ(screen->dataSource().size(), 3u);
    EXPECT_EQ(row(screen, "pa")->actionBtn()->currentTitle(), QStringLiteral("下载"));
    EXPECT_EQ(row(screen, "pc")->actionBtn()->currentTitle(), QStringLiteral("移除"));
    EXPECT_EQ(row(screen, "pa")->titleLabel()->text(), QStringLiteral("猫咪"));
    // The row images are fetched from the service. The next line runs the loop for 0.3 s, because
    // its predicate never turns true, so the images can arrive before the screenshot.
    ASSERT_TRUE(service_.waitForRequests("/thumb/pc.png", 1));
    runMainUntil([] { return false; }, 0.3);
    qttest::ScreenDriver::savePng(window_, "input_my_emoticons");

    // Download: busy while the archive comes, "移除" once the pack is in.
    service_.hold("/file/v2/emo/d/z/pa");
    driver.tap(row(screen, "pa")->actionBtn());
    EXPECT_FALSE(row(screen, "pa")->actionBtn()->isEnabled());
    EXPECT_EQ(row(screen, "pa")->actionBtn()->currentTitle(), QStringLiteral("下载..."));
    ASSERT_NE(row(screen, "pa")->progressHUD(), nullptr);
    EXPECT_EQ(row(screen, "pa")->progressHUD()->detailsLabelText(), QStringLiteral("正在下载..."));
    EXPECT_TRUE(row(screen, "pa")->progressHUD()->isVisible());
    qttest::ScreenDriver::savePng(window_, "input_my_emoticons_downloading");
    service_.release("/file/v2/emo/d/z/pa");
    // The request is released, and the loop runs until the title turns to "移除".
    ASSERT_TRUE(runMainUntil([&] { return row(screen, "pa")->actionBtn()->currentTitle() == QStringLiteral("移除"); }));
    qttest::ScreenDriver::advance(2);
    EXPECT_FALSE(row(screen, "pa")->progressHUD()->isVisible());
    EXPECT_NE(std::find(emotions_->getEmotionPackageIdList().begin(), emotions_->getEmotionPackageIdList().end(), "pa"),
              emotions_->getEmotionPackageIdList().end());

    // Remove: the pack leaves the list at once, the row says "下载" again.
    driver.tap(row(screen, "pc")->actionBtn());
    // The list is copied first, so begin and end come from the same vector.
    const auto list = emotions_->getEmotionPackageIdList();
    EXPECT_EQ(std::find(list.begin(), list.end(), "pc"), list.end());
    ASSERT_TRUE(runMainUntil([&] { return row(screen, "pc")->actionBtn()->currentTitle() == QStringLiteral("下载"); }));
}

TEST_F(MyEmotionsTest, AFailedDownloadLeavesTheRowUsable)
{
    addPack("pa", 3);
    addPack("pb", 2);
    addPack("pg", 2);
    MyEmotionsViewController* screen = open();
    ASSERT_NE(screen, nullptr);
    // The archive request answers 500, so the download fails.
    service_.setResponse("GET", "/file/v2/emo/d/z/pg", StandInResponse::json("{}", 500));
    driver.tap(row(screen, "pg")->actionBtn());
    // The button is re-enabled once the failure has been handled.
    ASSERT_TRUE(runMainUntil([&] { return row(screen, "pg")->actionBtn()->isEnabled(); }));
    qttest::ScreenDriver::advance(2);
    EXPECT_EQ(row(screen, "pg")->actionBtn()->currentTitle(), QStringLiteral("下载"));
    EXPECT_FALSE(row(screen, "pg")->progressHUD()->isVisible());
    // The person is told, by the pack's name.
    const auto alert = driver.lastAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isOpen());
    EXPECT_EQ(alert->title, QStringLiteral("下载失败"));
    EXPECT_TRUE(alert->message.contains(QStringLiteral("pg"))) << alert->message.toStdString();
    qttest::ScreenDriver::savePng(window_, "input_my_emoticons_download_failed");
    ASSERT_TRUE(driver.pressAlertButton(QStringLiteral("确定")));
    // The close button still works.
    ASSERT_TRUE(driver.tap(driver.find("closeButton")));
    qttest::ScreenDriver::advance(1);
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

TEST_F(MyEmotionsTest, ThePanelLeftOpenBelowTheScreenShowsTheNewPackOnClose)
{
    addPack("pa", 3, "猫咪");
    addPack("pb", 2);
    addPack("pc", 2);
    MyEmotionsViewController* screen = open();
    ASSERT_NE(screen, nullptr);
    driver.tap(row(screen, "pa")->actionBtn());
    ASSERT_TRUE(runMainUntil([&] { return row(screen, "pa")->actionBtn()->currentTitle() == QStringLiteral("移除"); }));
    ASSERT_TRUE(driver.tap(driver.find("closeButton")));
    qttest::ScreenDriver::advance(1);
    ASSERT_EQ(host_->presentedViewController(), nullptr);

    // bar_ is the bar from open(); its emoticon panel stays open under the presented screen.
    QWidget* panel = bar_->emotionContainer();
    EXPECT_TRUE(driver.isShown(panel)) << "the panel the screen was opened from is still open";
    auto* tabs = panel->findChild<PagingScrollView*>("emotionTabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(driver.isShown(tabs->findChild<StateButton*>("emotionTab10002"))) << "the new pack's tab";
    EXPECT_TRUE(driver.isShown(panel->findChild<QWidget*>("keyboard_EmojiOne")));
    qttest::ScreenDriver::savePng(window_, "input_emoticon_panel_after_download");
}

// ---------------------------------------------------------------- sticker editor

class StickerEditorTest : public PanelTest {
protected:
    CollectionEmotionEditorViewController* open()
    {
        // The editor is presented inside a navigation controller without animation; the one-second
        // advance lets it lay out.
        auto* editor = new CollectionEmotionEditorViewController;
        host_->presentViewController(new ZarvoNavController(editor), false);
        qttest::ScreenDriver::advance(1);
        return editor;
    }
    static int rows(CollectionEmotionEditorViewController* editor)
    {
        // All tiles sit in section 0, one table row per line of tiles.
        return editor->numberOfRowsInSection(*editor->tableView(), 0);
    }
    EmotionEditorImageView* tile(CollectionEmotionEditorViewController* editor, int row, int index)
    {
        auto* cell = qobject_cast<CollectionEmotionEditorCell*>(
            editor->tableView()->cellForRowAtIndexPath(toolkit::IndexPath{0, row}));
        // The result is null when the row has no cell (for example, it is not on screen).
        return cell ? cell->tile(index) : nullptr;
    }
};

TEST_F(StickerEditorTest, WithNoFavouritesOnlyTheAddTileAndAnEmptyEditMode)
{
    CollectionEmotionEditorViewController* editor = open();
    // With no stickers the one row holds only the add tile.
    EXPECT_EQ(rows(editor), 1);
    ASSERT_NE(tile(editor, 0, 0), nullptr);
    EXPECT_TRUE(tile(editor, 0, 0)->isAdd());
    // rightItemHandle switches edit mode. Edit mode hides the add tile, so zero stickers means
    // zero rows.
    editor->rightItemHandle();
    EXPECT_EQ(rows(editor), 0);
    EXPECT_EQ(editor->rightItem()->title(), QStringLiteral("取消"));
    EXPECT_EQ(editor->countLabel()->text(), QStringLiteral("共0个表情"));
    EXPECT_EQ(editor->delButton()->currentTitle(), QStringLiteral("删除"));
    EXPECT_FALSE(editor->delButton()->isEnabled());
}

TEST_F(StickerEditorTest, MarkedStickersAreDeletedWithTheirFiles)
{
    // Four stickers plus the add tile make five tiles in two rows, while the four alone fit in
    // one. A row therefore holds four tiles.
    for (int i = 0; i < 4; ++i) addSticker(QColor::fromHsv(i * 60, 200, 220));
    CollectionEmotionEditorViewController* editor = open();
    EXPECT_EQ(rows(editor), 2) << "the add tile opens the second row";
    qttest::ScreenDriver::savePng(window_, "input_sticker_editor");
    editor->rightItemHandle();
    qttest::ScreenDriver::settle();
    EXPECT_EQ(rows(editor), 1);
    // Marking tiles 0, 1 and 3 shows the count in the delete button. Tapping tile 1 again unmarks
    // it, which gives (2).
    for (int i : {0, 1, 3}) driver.tap(tile(editor, 0, i));
    EXPECT_EQ(editor->delButton()->currentTitle(), QStringLiteral("删除(3)"));
    driver.tap(tile(editor, 0, 1));
    EXPECT_EQ(editor->delButton()->currentTitle(), QStringLiteral("删除(2)"));
    EXPECT_TRUE(tile(editor, 0, 0)->viewSelected());
    qttest::ScreenDriver::savePng(window_, "input_sticker_editor_marking");
    // Leaving and coming back starts unmarked.
    editor->rightItemHandle();
    editor->rightItemHandle();
    qttest::ScreenDriver::settle();
    EXPECT_EQ(editor->delButton()->currentTitle(), QStringLiteral("删除"));
    EXPECT_FALSE(tile(editor, 0, 0)->viewSelected());
    const base::Value before = stickers_->getCollectionFaceList();
    const std::string gone = ImageFacePageView::entryName(before[0]);
    // The path of the first sticker's file is kept so the deletion from disk can be checked.
    const std::string path = *stickers_->getSourcePath(gone);
    driver.tap(tile(editor, 0, 0));
    driver.tap(tile(editor, 0, 2));
    driver.tap(editor->delButton());
    EXPECT_EQ(stickers_->getCollectionFaceList().size(), 2u);
    // Deleting tiles 0 and 2 leaves two stickers, removes the file, ends edit mode and drops the
    // delete bar. Two stickers plus the add tile fit in one row.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(editor->isEditing());
    EXPECT_EQ(editor->delBar(), nullptr);
    EXPECT_EQ(rows(editor), 1);
}

TEST_F(StickerEditorTest, TheAddTileAddsAlbumPicturesAsUprightJpeg)
{
    // A sideways-stored picture (EXIF: turn right) and a PNG.
    media_samples::jpeg(library_ + "/Stickers/sideways.jpg", 120, 80, 6);
    QImage png(60, 60, QImage::Format_RGB32);
    png.fill(Qt::magenta);
    ASSERT_TRUE(png.save(QString::fromStdString(library_ + "/Stickers/plain.png"), "PNG"));
    CollectionEmotionEditorViewController* editor = open();
    driver.tap(tile(editor, 0, 0));
    qttest::ScreenDriver::advance(0.5);
    auto* picker = qobject_cast<ZRImagePickerController*>(editor->presentedViewController());
    ASSERT_NE(picker, nullptr) << "the media layer's photo picker";
    ASSERT_TRUE(driver.tap(QStringLiteral("Stickers")));
    qttest::ScreenDriver::advance(0.5);
    auto* grid = qobject_cast<ZRImageAssetViewController*>(picker->topViewController());
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(driver.tap(grid->assetView(0)));
    ASSERT_TRUE(driver.tap(grid->assetView(1)));
    // Both assets are chosen in the picker's "Stickers" album and sent from its bottom bar.
    ASSERT_TRUE(driver.tap(grid->bottomBar()->sendButton()));
    qttest::ScreenDriver::advance(0.5);

    EXPECT_EQ(editor->presentedViewController(), nullptr) << "the picker goes";
    const base::Value list = stickers_->getCollectionFaceList();
    ASSERT_EQ(list.size(), 2u);
    std::vector<QSize> sizes;
    for (const auto& entry : list) {
        const std::string bytes = readFile(*stickers_->getSourcePath(ImageFacePageView::entryName(entry)));
        // FF D8 FF is how a JPEG file begins, so the PNG was re-encoded.
        EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF")) << "stored as JPEG, the PNG too";
        sizes.push_back(toolkit::ImageCodec::decode(QByteArray::fromStdString(bytes)).size());
    }
    // Sorting by width makes the check independent of the list's order. The sideways 120×80
    // picture comes back as 80×120.
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(60, 60), QSize(80, 120)})) << "turned upright";
    EXPECT_EQ(uploadQuestions_, 1) << "the new local stickers may be uploaded";
    EXPECT_EQ(rows(editor), 1);
    // Two stickers plus the add tile: the add tile is at index 2 of the single row.
    EXPECT_EQ(tile(editor, 0, 2)->isAdd(), true);
}

// The process's own sticker manager asks with an alert before it uploads
// stickers kept only on this device; cancel keeps them local.
TEST_F(StickerEditorTest, TheProcessStickersAskWithAnAlertBeforeUploading)
{
    // This is the process-wide manager, not the fixture's stickers_, so its state outlives this
    // test.
    CollectionFaceManager& shared = CollectionFaceManager::shareInstance();
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QByteArray jpeg = toolkit::ImageCodec::encodeJpeg(picture, 90);
    shared.saveCollectionFaceWithImageData(jpeg.toStdString(), false, base::Value());
    ASSERT_TRUE(shared.hasLocalCollectionFace());
    shared.checkForUploadLocalCollectionFace();
    qttest::ScreenDriver::advance(0.5);
    const auto alert = driver.lastAlert();
    ASSERT_TRUE(alert && alert->isOpen()) << "nobody is asked";
    EXPECT_EQ(alert->title, QString::fromStdString(LocalizedStrings::text("common_prompt")));
    EXPECT_EQ(alert->buttons, (QStringList{QString::fromStdString(LocalizedStrings::text("common_cancel")),
                                           QString::fromStdString(LocalizedStrings::text("common_done_roaming"))}));
    qttest::ScreenDriver::savePng(window_, "input_sticker_upload_question");
    ASSERT_TRUE(driver.pressAlertButton(QString::fromStdString(LocalizedStrings::text("common_cancel"))));
    qttest::ScreenDriver::advance(0.5);
    EXPECT_TRUE(shared.hasLocalCollectionFace());
    // Deletes everything saved here so later tests do not find these stickers in the shared
    // manager.
    shared.delCollectionFaceArr(shared.getCollectionFaceList());
}

// ---------------------------------------------------------------- mention picker

class MentionTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        // Opens a store in this test's home directory.
        store_ = IMDataManager::shareInstanceWihtDBPath(home_.path() + "/data.dat");
        for (const auto& [name, user] : std::vector<std::pair<std::string, std::string>>{
                 {"王小明", "xiaoming"}, {"李雷", "lilei"}, {"韩梅梅", "meimei"}}) {
            // Each user goes in with keys U, N and D. The group member's jid is the stored row's
            // XmppId, or the user id if the row has none.
            store_->bulkInsertUserInfos(base::Value::array({base::Value{{"U", user}, {"N", name}, {"D", ""}}}));
            const base::Value row = store_->selectUserByID(user);
            store_->insertGroupMember(
                base::Value{{"name", name}, {"jid", row.value("XmppId", user)}, {"affiliation", "member"}}, kGroup);
        }
    }
    void TearDown() override
    {
        // The fixture's own teardown runs first; then the store is closed and the manager's cache
        // of stores is cleared.
        PanelTest::TearDown();
        store_->closeDataBase();
        IMDataManager::clearDataBaseCache();
    }
    const std::string kGroup = "team@conference.localhost";
    std::shared_ptr<IMDataManager> store_;
};

TEST_F(MentionTest, AtInAGroupOpensThePickerAndInsertsTheChosenName)
{
    IMTextBar* bar = makeBar([&](IMTextBar& b) {
        b.setHasAtFun(true);
        b.setGroupID(kGroup);
    });
    driver.type(bar->textView(), QStringLiteral("请"));
    // "@" is typed on its own, after "请", so it arrives as a separate insertion.
    driver.type(bar->textView(), QStringLiteral("@"));
    qttest::ScreenDriver::advance(1);
    auto* picker = presentedScreen<VGroupNotifyVC>(host_);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), QStringLiteral("选择提醒的人"));
    EXPECT_EQ(picker->numberOfRowsInSection(*picker->groupMemberListView(), 0), 3);
    qttest::ScreenDriver::savePng(window_, "input_mention_picker");
    // Searching narrows the list; clearing shows everyone again.
    driver.type(picker->searchBar()->textField(), QStringLiteral("李"));
    // Searching for "李" leaves only 李雷.
    EXPECT_EQ(picker->numberOfRowsInSection(*picker->groupMemberListView(), 0), 1);
    picker->searchBar()->setText(QString());
    // Typing an empty string after clearing the text sends the change to the search field, so all
    // three rows return.
    driver.type(picker->searchBar()->textField(), QString());
    QWidget* lilei = nullptr;
    // Cells carry the objectName "member_<name>".
    for (toolkit::TableViewCell* cell : picker->groupMemberListView()->visibleCells())
        if (cell->objectName() == QStringLiteral("member_李雷")) lilei = cell;
    ASSERT_NE(lilei, nullptr);
    driver.tap(lilei);
    qttest::ScreenDriver::advance(1);
    EXPECT_EQ(host_->presentedViewController(), nullptr);
    EXPECT_EQ(bar->plainText(), QStringLiteral("请@李雷"));
    // Caret 4 stands just after "请@李雷": 1 + 1 + 2 characters.
    EXPECT_EQ(bar->selectedRange().location, 4);
    EXPECT_TRUE(bar->textView()->isFirstResponder());
}

TEST_F(MentionTest, BackingOutLeavesASingleAtAndAChatWithoutMentionsTypesIt)
{
    IMTextBar* bar = makeBar([&](IMTextBar& b) {
        b.setHasAtFun(true);
        b.setGroupID(kGroup);
    });
    driver.type(bar->textView(), QStringLiteral("@"));
    qttest::ScreenDriver::advance(1);
    auto* picker = presentedScreen<VGroupNotifyVC>(host_);
    ASSERT_NE(picker, nullptr);
    picker->goBack();
    // A second goBack must not add a second "@".
    picker->goBack();  // handed back once only
    qttest::ScreenDriver::advance(1);
    EXPECT_EQ(bar->plainText(), QStringLiteral("@"));

    // This bar has no mention flag and no group, so "@" stays plain text and nothing is presented.
    IMTextBar* plain = makeBar();
    driver.type(plain->textView(), QStringLiteral("a@b"));
    EXPECT_EQ(plain->plainText(), QStringLiteral("a@b"));
    EXPECT_EQ(host_->presentedViewController(), nullptr);
}

// ---------------------------------------------------------------- text input dialog

class PopRecorder : public InputPopViewDelegate {
public:
    std::vector<std::string> outcomes;
    void inputPopViewWillBackWithText(InputPopView*, const std::string& text) override
    {
        outcomes.push_back("text:" + text);
    }
    void cancelForInputPopView(InputPopView*) override { outcomes.push_back("cancel"); }
};

TEST_F(PanelTest, TheTextInputDialogSlidesUpAndHandsBackTheText)
{
    toolkit::ScreenMetrics metrics;
    metrics.size = QSizeF(320, 568);
    toolkit::Screen::setMetrics(metrics);
    PopRecorder recorder;
    QWidget* view = host_->view();
    QPointer<InputPopView> pop = new InputPopView;
    pop->setTitle(QStringLiteral("请输入会话转移理由"));
    pop->setDelegate(&recorder);
    pop->showInView(view);
    qttest::ScreenDriver::advance(InputPopView::kSlideDuration);
    const QRectF card = toolkit::frame(pop->subViewBgView());
    EXPECT_DOUBLE_EQ(card.width(), 260);
    EXPECT_DOUBLE_EQ(card.height(), 280);
    // The card is 260×280 and centred horizontally. Its centre sits 130 points above the view's
    // middle.
    EXPECT_DOUBLE_EQ(card.x(), view->width() / 2.0 - 130);
    EXPECT_NEAR(card.center().y(), view->height() / 2.0 - 130, 0.5);
    // The buttons split the card: cancel is 115 wide and confirm starts at x 135.
    EXPECT_DOUBLE_EQ(toolkit::frame(pop->cancelBtn()).width(), 115);
    EXPECT_DOUBLE_EQ(toolkit::frame(pop->confirmBtn()).x(), 135);
    EXPECT_TRUE(pop->textView()->hasFocus());
    qttest::ScreenDriver::savePng(window_, "input_text_dialog");
    driver.tap(pop->confirmBtn());
    qttest::ScreenDriver::advance(InputPopView::kSlideDuration);
    qttest::ScreenDriver::settle();
    // The dialog deletes itself after it slides away; the QPointer turns null when that happens.
    EXPECT_TRUE(pop.isNull());
    // Confirming with nothing typed hands back an empty text.
    EXPECT_EQ(recorder.outcomes, std::vector<std::string>{"text:"});

    // A tap on the dimmed area is a cancel.
    pop = new InputPopView;
    pop->setDelegate(&recorder);
    pop->showInView(view);
    qttest::ScreenDriver::advance(InputPopView::kSlideDuration);
    driver.type(pop->textView(), QStringLiteral("客户要找技术"));
    // A click at (5, 5) on the dimmed background, outside the card, cancels the dialog; the text
    // typed is not handed back.
    QTest::mouseClick(pop->bgView(), Qt::LeftButton, {}, QPoint(5, 5));
    qttest::ScreenDriver::advance(InputPopView::kSlideDuration);
    qttest::ScreenDriver::settle();
    EXPECT_TRUE(pop.isNull());
    EXPECT_EQ(recorder.outcomes.back(), "cancel");
    toolkit::Screen::setMetrics(toolkit::ScreenMetrics{});
}

// ---------------------------------------------------------------- sent-text list

TEST_F(PanelTest, HashHOpensTheSentTextListAndAChoiceBecomesTheInput)
{
    for (const char* text : {"第一句", "你好，今天下午三点在三楼会议室开会，请准时参加，带上上周的报表和新方案的草稿", "last"})
        history_->saveMsgText(text);
    IMTextBar* bar = makeBar();
    driver.type(bar->textView(), QStringLiteral("a#hb"));
    EXPECT_EQ(host_->presentedViewController(), nullptr) << "#h in the middle opens nothing";
    // The field now ends in "#H". Typed at the end, the uppercase form opens the list too.
    driver.type(bar->textView(), QStringLiteral("x#H"));
    qttest::ScreenDriver::advance(1);
    auto* list = presentedScreen<HistoryMsgListViewController>(host_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->title(), QStringLiteral("我的消息历史"));
    EXPECT_EQ(list->entries(), (std::vector<std::string>{"last", "你好，今天下午三点在三楼会议室开会，请准时参加，带上上周的报表和新方案的草稿", "第一句"}));
    // A one-line row is 40 high (see the test below), so anything taller means the long entry
    // wraps.
    EXPECT_GT(list->heightForRowAtIndexPath(*list->tableView(), toolkit::IndexPath{0, 1}), 40) << "the long entry wraps";
    qttest::ScreenDriver::savePng(window_, "input_sent_text_list");
    driver.tap(list->tableView()->cellForRowAtIndexPath(toolkit::IndexPath{0, 2}));
    qttest::ScreenDriver::advance(1);
    EXPECT_EQ(host_->presentedViewController(), nullptr);
    // The chosen entry replaces all of the typed input, not just the "#H".
    EXPECT_EQ(bar->plainText(), QStringLiteral("第一句"));
}

TEST(HistoryRowHeightTest, AnEntryAsWideAsTheTableLessThirtyTakesOneLine)
{
    const QString text = QStringLiteral("一二三四五六七八九十");
    // This is the width of the text in the size-15 system font that the list rows use.
    const double width = QFontMetricsF(toolkit::Fonts::systemFont(15)).horizontalAdvance(text);
    EXPECT_EQ(HistoryMsgListViewController::rowHeightForText(text.toStdString(), width + 30), 40);
    // The text column is the table width less 30. At width+30 the text fits in one line (40); one
    // point less wraps it to two lines (60).
    EXPECT_EQ(HistoryMsgListViewController::rowHeightForText(text.toStdString(), width + 29), 60);
}

}  // namespace
