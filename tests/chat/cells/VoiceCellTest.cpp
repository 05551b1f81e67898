// The voice message cell: the bubble's width and the seconds shown by the
// recording's length (a minute shows as 60, not 0), its place by direction
// and chat, the tap that plays or stops through the screen, the played time
// and the server's receipt.
#include "chat/base/ChatNotifications.h"
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/common/FrameAnimationView.h"
#include "chat/cells/voice/SingleChatVoiceCell.h"
#include "im/manager/ImNotifications.h"
#include "im/payloads/VoicePayload.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"

#include "base/NotificationCenter.h"

#include <QLabel>

#include <ostream>

using namespace celltest;

namespace {

// Builds the voice JSON by hand, so Seconds can be any raw JSON value: a number, a negative or a
// quoted string. The filepath is the local recording that is played when HttpUrl is empty.
std::string voiceBody(const std::string& seconds, const std::string& url = "voice/v1.amr",
                      const std::string& name = "v1") {
    return "{\"HttpUrl\":\"" + url + "\",\"FileName\":\"" + name + "\",\"Seconds\":" + seconds +
           ",\"filepath\":\"/home/alice/rec.amr\"}";
}

// One row of the length table: the Seconds value, and the bubble width and label text it must
// produce.
struct LengthCase {
    const char* name;
    const char* seconds;  // JSON value of "Seconds"; empty: the key is missing
    double width;
    const char* shown;
};

// Prints only the case name, so failures read by name.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class VoiceLength : public CellScreenTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(VoiceLength, TheBubbleGrowsWithTheRecordingAndTheLabelShowsItsSeconds) {
    const LengthCase& c = GetParam();
    // An empty Seconds builds a body without the key and with an empty HttpUrl.
    const std::string body = *c.seconds ? voiceBody(c.seconds) : R"({"HttpUrl":"","FileName":"v1"})";
    CellHostScreen* chat = showChat({makeMessage(2, Message::kIncoming, Message::kReceived, body)});
    auto* cell = chat->cellAt<SingleChatVoiceCell>(0);
    ASSERT_TRUE(cell);
    // The width steps with length: 3 s gives 60, 4 s gives 100, and 9 s and up give 200.
    EXPECT_EQ(toolkit::frame(cell->backView()).width(), c.width);
    EXPECT_EQ(cell->secondsLabel()->text(), QString(c.shown));
}

// The label keeps the seconds between 1 and 60: 75 shows 60, while zero, negative and missing show
// 01. A quoted "12" still reads as 12 and gets the full width.
INSTANTIATE_TEST_SUITE_P(
    Seconds, VoiceLength,
    ::testing::Values(LengthCase{"Three", "3", 60, "03''"}, LengthCase{"Four", "4", 100, "04''"},
                      LengthCase{"Nine", "9", 200, "09''"}, LengthCase{"FiftyNine", "59", 200, "59''"},
                      LengthCase{"AWholeMinute", "60", 200, "60''"}, LengthCase{"LongerThanAMinute", "75", 200, "60''"},
                      LengthCase{"Zero", "0", 60, "01''"}, LengthCase{"Negative", "-4", 60, "01''"},
                      LengthCase{"Missing", "", 60, "01''"}, LengthCase{"AsText", "\"12\"", 200, "12''"}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

class VoiceCell : public CellScreenTest {};

TEST_F(VoiceCell, RowsAndBubblesStandWhereTheChatPutsThem) {
    const MessagePtr received = makeMessage(2, Message::kIncoming, Message::kReceived, voiceBody("5"));
    const MessagePtr sent = makeMessage(2, Message::kMine, Message::kSent, voiceBody("5"));
    // A one-to-one row is 37 high, the 32 bubble plus 5. A group row (chat type 2) adds 20.
    EXPECT_EQ(SingleChatVoiceCell::getCellHeightWihtMessage(*received, 1), 37);
    EXPECT_EQ(SingleChatVoiceCell::getCellHeightWihtMessage(*received, 2), 57);
    CellHostScreen* chat = showChat({received, sent});
    auto* in = chat->cellAt<SingleChatVoiceCell>(0);
    auto* out = chat->cellAt<SingleChatVoiceCell>(1);
    // The received bubble hangs left at 5, and its seconds label follows at 129, 4 past the
    // bubble's right edge at 125. The sent bubble is placed from the table's width, with its label
    // 29 to the left: the 25 label plus the same gap of 4.
    EXPECT_EQ(toolkit::frame(in->backView()), QRectF(5, 2.5, 120, 32));
    EXPECT_EQ(toolkit::frame(in->speakerView()), QRectF(15, 7, 18, 18));
    EXPECT_EQ(toolkit::frame(in->secondsLabel()), QRectF(129, 2.5, 25, 32));
    const double width = toolkit::frame(chat->table()).width();
    EXPECT_EQ(toolkit::frame(out->backView()), QRectF(width - 125, 5, 120, 32));
    EXPECT_EQ(toolkit::frame(out->secondsLabel()).left(), width - 125 - 29);
    // The bubble's background image must be loaded.
    EXPECT_FALSE(in->backView()->image().isNull());

    // Making the cell a group voice in chat type 2 and laying it out again moves the bubble to x
    // 50, right of the 35 head at 5,5. It also moves the bubble down 20, and the name becomes
    // visible.
    in->setIsGroupVoice(true);
    in->setChatType(2);
    in->refreshUI();
    EXPECT_EQ(toolkit::frame(in->backView()), QRectF(50, 22.5, 120, 32));
    EXPECT_TRUE(in->HeadView()->isVisible());
    EXPECT_EQ(toolkit::frame(in->HeadView()), QRectF(5, 5, 35, 35));
    EXPECT_TRUE(in->nameLabel()->isVisible());
}

TEST_F(VoiceCell, ATapPlaysThroughTheScreenAndASecondTapStops) {
    const MessagePtr remote = makeMessage(2, Message::kIncoming, Message::kReceived, voiceBody("7"));
    const MessagePtr local = makeMessage(2, Message::kMine, Message::kSent, voiceBody("4", ""));
    CellHostScreen* chat = showChat({remote, local});
    auto* cell = chat->cellAt<SingleChatVoiceCell>(0);

    // Delete, withdraw and forward, no copy.
    EXPECT_EQ(*cell->backView()->menuActionTypeList(), (std::vector<int>{3, 4, 1}));
    // Delete hands this cell's message to the screen as an event.
    cell->onMenuActionWithType(MenuImageView::kDelete);
    ASSERT_EQ(chat->events.size(), 1u);
    EXPECT_EQ(chat->events[0].second, remote);

    // The first tap asks the screen to play by message id, file name and address. It restarts the
    // label at 00 and animates the speaker.
    ASSERT_TRUE(driver.tap(cell->backView()));
    ASSERT_EQ(chat->playCalls.size(), 1u);
    EXPECT_EQ(chat->playCalls[0].messageId, remote->messageId());
    EXPECT_EQ(chat->playCalls[0].fileName, "v1");
    EXPECT_EQ(chat->playCalls[0].voiceUrl, "voice/v1.amr");
    EXPECT_EQ(cell->secondsLabel()->text(), "00''");
    EXPECT_TRUE(cell->speakerView()->isAnimating());

    // The screen reports the time played; another message's report changes nothing.
    auto report = [](const std::string& id, double seconds) {
        base::NotificationCenter::defaultCenter().post(
            ChatNotifications::kNotifyPlayProcess, nullptr,
            base::Value{{ChatNotifications::kNotifyPlayVoiceTimeTime, seconds},
                        {ChatNotifications::kNotifyPlayVoiceTimeMsgId, id}});
    };
    // 2.6 seconds played shows as 03.
    report(remote->messageId(), 2.6);
    EXPECT_EQ(cell->secondsLabel()->text(), "03''");
    report(local->messageId(), 5);
    EXPECT_EQ(cell->secondsLabel()->text(), "03''");

    ASSERT_TRUE(driver.tap(cell->backView()));
    ASSERT_EQ(chat->playCalls.size(), 2u);
    // The second tap sends a play call with no message id, and the speaker stops animating.
    EXPECT_FALSE(chat->playCalls[1].messageId);
    EXPECT_FALSE(cell->speakerView()->isAnimating());

    // A voice without an address plays from its recording.
    ASSERT_TRUE(driver.tap(chat->cellAt<SingleChatVoiceCell>(1)->backView()));
    ASSERT_EQ(chat->playCalls.size(), 3u);
    EXPECT_EQ(chat->playCalls[2].filePath, "/home/alice/rec.amr");
}

TEST_F(VoiceCell, APeersFileNameReachesTheVoiceCacheOnlyAsOnePlainName) {
    // Each name tries a climb, a folder part, a leading dot or nothing at all. Each must reach the
    // play call as the message id alone.
    for (const char* name : {"../../Documents/data", "sub/dir", ".hidden", ""}) {
        const MessagePtr m = makeMessage(2, Message::kIncoming, Message::kReceived,
                                         voiceBody("3", "voice/x.amr", name), {}, "VOICE-ID");
        // A new chat is made for each name, so every loop sees exactly one play call.
        CellHostScreen* chat = showChat({m});
        ASSERT_TRUE(driver.tap(chat->cellAt<SingleChatVoiceCell>(0)->backView()));
        ASSERT_EQ(chat->playCalls.size(), 1u) << name;
        EXPECT_EQ(chat->playCalls[0].fileName, "VOICE-ID") << name;
    }
}

TEST_F(VoiceCell, AFailedVoiceShowsItsMarkUntilTheReceiptOfAResend) {
    const MessagePtr m = makeMessage(2, Message::kMine, Message::kFailed, voiceBody("6"));
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<SingleChatVoiceCell>(0);
    EXPECT_TRUE(cell->msgSendFailedImageView()->isVisible());
    // The failed mark sits left of the seconds label: its right edge is no more than one past the
    // label's left edge.
    EXPECT_LT(toolkit::frame(cell->msgSendFailedImageView()).right(), toolkit::frame(cell->secondsLabel()).left() + 1);
    // The state is set back to sending, as a resend would, so the receipt finds a sending message
    // to complete.
    m->messageState = Message::kSending;
    // The receipt names the message id. The cell marks the message sent and hides both the failed
    // mark and the spinner.
    base::NotificationCenter::defaultCenter().post(ImNotifications::kXmppStreamDidSendMessage,
                                                   base::Value{{"messageId", m->messageId()}});
    EXPECT_EQ(m->messageState, Message::kSent);
    EXPECT_FALSE(cell->msgSendFailedImageView()->isVisible());
    EXPECT_FALSE(cell->actIndView()->isVisible());
}

TEST_F(VoiceCell, ReceivedAndSentSideBySide) {
    CellHostScreen* chat = showChat({makeMessage(2, Message::kIncoming, Message::kReceived, voiceBody("3")),
                                     makeMessage(2, Message::kMine, Message::kSent, voiceBody("8")),
                                     makeMessage(2, Message::kIncoming, Message::kReceived, voiceBody("60")),
                                     makeMessage(2, Message::kMine, Message::kSending, voiceBody("15")),
                                     makeMessage(2, Message::kMine, Message::kFailed, voiceBody("5"))});
    // Sets the screen's playing id to the third message, the 60 second voice, and reloads so every
    // row is drawn again with it.
    chat->playing = chat->messages()[2]->messageId();
    chat->table()->reloadData();
    savePng("cells_voice");
}

}  // namespace
