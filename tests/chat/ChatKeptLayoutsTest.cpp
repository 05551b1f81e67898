// Opening a conversation again: the texts its last screen laid out are
// taken over, so only what changed is laid out; what the user changed in
// between (chat colours, font size) and pictures that arrived in between
// show as on a screen built afresh.
#include "ShellChatTest.h"

#include "chat/single/ImChatVC.h"
#include "chat/single/KeptChatLayouts.h"
#include "general/appearance/ChatColors.h"
#include "general/appearance/ZRCommon.h"
#include "general/markup/EmotionLookup.h"
#include "general/markup/MarkupServices.h"
#include "general/markup/TextCellCache.h"
#include "input/emotion/EmotionManager.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace chattest {
namespace {

// Emoticons as <folder>/<pack>/<shortcut>.png; a missing one is asked for
// and arrives when the test stores it.
class FolderEmoticons : public EmotionLookup {
public:
    // Pictures are looked up under this folder, one subfolder per pack; the constructor creates
    // nothing, so lookups fail until arrive() has saved a file.
    explicit FolderEmoticons(std::string folder) : folder_(std::move(folder)) {}
    std::optional<std::string> getEmotionImagePathForShortCut(const std::string& shortcut,
                                                              const std::optional<std::string>& pkId) override {
        // With no pack id the path uses a "none" folder; a missing file gives nullopt, which leads
        // the screen to request the picture through the method below.
        const std::string path = folder_ + "/" + pkId.value_or("none") + "/" + shortcut + ".png";
        if (!QFileInfo::exists(QString::fromStdString(path))) return std::nullopt;
        return path;
    }
    void getEmotionImageFromHttpForPkId(const std::optional<std::string>&, const std::string&,
                                        const std::string& signKey) override {
        // Only the sign key of each request is recorded and nothing is fetched, so a test can
        // check which pictures were asked for and how often; repeats are kept in call order.
        asked.push_back(signKey);
    }
    std::string emotionResourcePath() const override { return folder_; }

    // The picture is stored and announced, as the emoticon service does.
    void arrive(const std::string& pack, const std::string& shortcut, const std::string& signKey) const {
        // The pack folder is made first because the save would fail into a missing directory; the
        // file is written before the notification is posted, so a lookup prompted by the notice
        // already finds it.
        QDir().mkpath(QString::fromStdString(folder_ + "/" + pack));
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(QColor(0xE0, 0x40, 0x90));
        picture.save(QString::fromStdString(folder_ + "/" + pack + "/" + shortcut + ".png"));
        base::NotificationCenter::defaultCenter().post(EmotionManager::kNotificationEmotionImageDidLoad, signKey);
    }

    std::vector<std::string> asked;

private:
    std::string folder_;
};

class ChatKeptLayouts : public ShellChatTest {
protected:
    // Texts of both directions, Latin, Chinese and colour emoji, and a link.
    void storeTexts() {
        // Messages stand ten apart from a start well in the past, so their order is fixed and all
        // of them lie before any message stored later with now().
        const int64_t start = now() - 100000;
        const char* texts[] = {"See you at the meeting", "明天上午十点开会，记得带上新版设计稿", "好的 👍",
                               "The build is green again [obj type=\"url\" value=\"http://127.0.0.1:1/b\"]"};
        // Direction is 0 when i is divisible by 3, else 1, and the text cycles by 4, so each of
        // the four texts shows in both directions (i=0 and i=4 both use the first one); the
        // appended index makes all 24 texts distinct.
        for (int i = 0; i < 24; ++i)
            storeMessage("k" + std::to_string(i), start + i * 10, i % 3 == 0 ? 0 : 1, 16, 1,
                         std::string(texts[i % 4]) + " " + std::to_string(i));
    }
    // A screen built for the request with nothing kept: the reference look.
    QImage freshLook() {
        // The screen settles before the grab, and the chat is left afterwards so the next open in
        // the test starts from a closed chat.
        openChat();
        driver.settle();
        const QImage seen = window_->grab().toImage();
        leaveChat();
        return seen;
    }
    std::vector<double> rowHeights() const {
        // Heights are taken from the table's row rects in row order, so comparing two vectors
        // checks the row count and every row's height.
        std::vector<double> heights;
        for (int row = 0; row < chat_->tableView()->numberOfRowsInSection(0); ++row)
            heights.push_back(chat_->tableView()->rectForRowAtIndexPath(toolkit::IndexPath::forRow(row, 0)).height());
        return heights;
    }
};

TEST_F(ChatKeptLayouts, ASecondOpenLaysOutNoTextAndLooksTheSame) {
    storeTexts();
    ASSERT_NE(openThroughShell(), nullptr);
    ASSERT_EQ(chat_->messageList().size(), 20u);
    // The first open has nothing to take over, so some layout must have happened.
    EXPECT_GT(chat_->textLayoutCount(), 0u);
    const QImage first = window_->grab().toImage();
    const std::vector<double> heights = rowHeights();
    leaveChat();
    EXPECT_EQ(screens_->keptLayouts().conversations(), 1u);

    ASSERT_NE(openThroughShell(), nullptr);
    // No layout on the second open means every text was taken over, and the height and pixel
    // checks show the take-over changed nothing visible.
    EXPECT_EQ(chat_->textLayoutCount(), 0u);
    EXPECT_EQ(rowHeights(), heights);
    EXPECT_EQ(window_->grab().toImage(), first);
    // While the screen shows, the records are its own.
    EXPECT_EQ(screens_->keptLayouts().conversations(), 0u);

    // A new message is the one text laid out.
    storeMessage("k-new", now(), 1, 16, 1, "one more");
    // The stored message becomes a new row when the chat opens again, and only its text has no
    // kept layout, hence a count of exactly one.
    leaveChat();
    ASSERT_NE(openThroughShell(), nullptr);
    EXPECT_EQ(chat_->textLayoutCount(), 1u);
}

struct LookChange {
    const char* name;
    std::function<void()> apply;
};

void PrintTo(const LookChange& change, std::ostream* out) { *out << change.name; }

class ChatKeptLayoutsLook : public ChatKeptLayouts, public ::testing::WithParamInterface<LookChange> {};

TEST_P(ChatKeptLayoutsLook, IsLaidOutAgainAndShowsAsOnAFreshScreen) {
    storeTexts();
    ASSERT_NE(openThroughShell(), nullptr);
    const QImage before = window_->grab().toImage();
    leaveChat();

    GetParam().apply();
    const QImage fresh = freshLook();
    // The change must alter the look at all; otherwise equality with the fresh screen below would
    // prove nothing.
    ASSERT_NE(fresh, before);

    ASSERT_NE(openThroughShell(), nullptr);
    // A non-zero count shows the kept layouts were not reused after the change.
    EXPECT_GT(chat_->textLayoutCount(), 0u);
    EXPECT_EQ(window_->grab().toImage(), fresh);
    qttest::ScreenDriver::savePng(window_, QString("chat-kept-after-%1").arg(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChatKeptLayoutsLook,
    ::testing::Values(LookChange{"colours",
                                 [] {
                                     // Starting from the defaults leaves every entry but the two
                                     // font colours as before.
                                     base::Value colours = ChatColors::defaults();
                                     colours[ChatColors::key(ChatColors::Entry::MyFont)] =
                                         ChatColors::toValue({0xC03020, 1});
                                     colours[ChatColors::key(ChatColors::Entry::OtherFont)] =
                                         ChatColors::toValue({0x2040C0, 1});
                                     ZarvoUserCacheManager::shareInstance().setAppObject(colours,
                                                                                         ChatColors::kChatColorInfo);
                                 }},
                      LookChange{"fontsize", [] { ZRCommon::sharedInstance().setCurrentFontSize(23); }}),
    [](const ::testing::TestParamInfo<LookChange>& info) { return std::string(info.param.name); });

TEST_F(ChatKeptLayouts, AMessageWhoseEmoticonArrivedInBetweenIsLaidOutAgain) {
    // The emoticon folder lies in the test's home directory, and this lookup serves all markup for
    // the rest of the test.
    auto emoticons = std::make_shared<FolderEmoticons>(home_->path() + "/emoticons");
    MarkupServices::setEmotions(emoticons);
    storeTexts();
    // No picture file exists yet, so the first layout holds no image and records one request,
    // checked below.
    storeMessage("wave", now(), 1, 16, 1, "hello [obj type=\"emoticon\" value=\"[wave]\" width=p9 height=0 ]");
    ASSERT_NE(openThroughShell(), nullptr);
    const TextCellCachePtr shown = chat_->textCacheFor(*rowMessage("wave"));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->images.empty());
    EXPECT_EQ(emoticons->asked, std::vector<std::string>{"wave"});
    leaveChat();
    // It arrives while no chat shows.
    emoticons->arrive("p9", "wave", "wave");
    driver.settle();

    ASSERT_NE(openThroughShell(), nullptr);
    // That message alone is laid out again, now with its picture.
    EXPECT_EQ(chat_->textLayoutCount(), 1u);
    // This local shadows the fixture's now() helper for the rest of the test.
    const TextCellCachePtr now = chat_->textCacheFor(*rowMessage("wave"));
    ASSERT_TRUE(now);
    ASSERT_EQ(now->images.size(), 1u);
    EXPECT_TRUE(now->images.front().emotion);
    qttest::ScreenDriver::savePng(window_, "chat-kept-emoticon-arrived");
}

TEST_F(ChatKeptLayouts, GoAtLogout) {
    storeTexts();
    ASSERT_NE(openThroughShell(), nullptr);
    leaveChat();
    ASSERT_EQ(screens_->keptLayouts().conversations(), 1u);
    // Dropping the spare chat also empties the kept records, as the next check shows, so the
    // following open lays texts out again.
    screens_->dropSpareChat();
    EXPECT_EQ(screens_->keptLayouts().conversations(), 0u);
    ASSERT_NE(openThroughShell(), nullptr);
    EXPECT_GT(chat_->textLayoutCount(), 0u);
}

}  // namespace
}  // namespace chattest
