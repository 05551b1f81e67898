// Burn-after-read: the cell (heights, no menu, the destroyed look), the
// wrapper read from either place, the viewer's countdown on the virtual
// clock for text, image and voice, the tap that closes it, and the
// destroyed message that keeps no content in the store across a restart.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/TestPictures.h"
#include "chat/cells/burn/BurnAfterReadMessages.h"
#include "chat/cells/burn/BurnAfterReadMsgCell.h"
#include "chat/cells/burn/MessageBrowserVC.h"
#include "chat/cells/common/FrameAnimationView.h"
#include "general/categories/UIImageBrom.h"
#include "general/markup/CTLabel.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/BurnAfterReadPayload.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/VoicePayload.h"
#include "store/IMDataManager.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include "base/NotificationCenter.h"

#include <QLabel>

using namespace celltest;

namespace {

// Builds the burn-after-read envelope as the send path serialises it: the inner type, a preview
// description and the inner payload's own JSON. These tests pass 1 for text, 2 for voice and 3 for
// an image, which matches the registration table's voice and image types. For an image, the
// description slot carries the served file's address.
std::string wrapper(int32_t type, const std::string& desc, const std::string& inner) {
    BurnAfterReadPayload payload;
    payload.msgType = type;
    payload.descStr = desc;
    payload.message = inner;
    return payload.toJson();
}

// The wrapper of a voice of that length on the file server.
std::string voiceWrapper(int64_t seconds) {
    VoicePayload voice;
    voice.httpUrl = "voice/none.amr";
    voice.fileName = "none";
    voice.seconds = seconds;
    // The relative httpUrl makes the viewer's player fetch the voice from the file server. The
    // seconds value drives the progress bar; zero seconds gives a bar of no width, as the
    // auto-play test checks.
    return wrapper(2, BurnAfterReadPayload::kVoicePreview, voice.toJson());
}

// A received burn-after-read message as it reached the open chat.
MessagePtr liveBurn(const std::string& wrapped, const std::string& id = {}) {
    // Makes a type-128 incoming, received message with the kText notice beside the wrapper. The
    // text test shows that this wrapper is what the live message holds in extendInformation, and
    // it is also what the store saves as Content.
    return makeMessage(128, Message::kIncoming, Message::kReceived, BurnAfterReadPayload::kText, wrapped, id);
}

// Helpers that find the viewer the chat presented and read its countdown line. They return null or
// empty rather than failing, so tests can also assert that the viewer is gone.
class BurnAfterRead : public CellScreenTest {
protected:
    MessageBrowserVC* viewer(CellHostScreen* chat) {
        // browserMessage presents a navigation wrapper, not the viewer itself, so the
        // MessageBrowserVC has to be searched for among the presented controller's children.
        toolkit::ViewController* shown = chat->presentedViewController();
        if (!shown) return nullptr;
        // The loop returns on its first pass, so the first matching child wins. It reaches the
        // trailing null only when no child matches.
        for (QObject* child : shown->findChildren<MessageBrowserVC*>()) return static_cast<MessageBrowserVC*>(child);
        return nullptr;
    }
    QString countdown(CellHostScreen* chat) {
        MessageBrowserVC* v = viewer(chat);
        // Gives an empty string when no viewer or label exists. A voice that has started playing
        // also reads as empty here.
        return v && v->countdownLabel() ? v->countdownLabel()->text() : QString();
    }
    // Reads the raw store row, so a check sees what the store kept, independent of the in-memory
    // message the cell holds.
    base::Value storedRow(const std::string& id) { return IMDataManager::shareInstance()->getMsgsByMsgId(id); }
};

TEST_F(BurnAfterRead, TheCellShowsANoticeNeverTheContentAndHasNoMenu) {
    const MessagePtr m = liveBurn(wrapper(1, "秘密", "秘密"));
    // The same message is 70 points high in a single chat (1) and 90 in a group chat (2).
    EXPECT_EQ(BurnAfterReadMsgCell::getCellHeightWihtMessage(*m, 1), 70);
    EXPECT_EQ(BurnAfterReadMsgCell::getCellHeightWihtMessage(*m, 2), 90);
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<BurnAfterReadMsgCell>(0);
    EXPECT_EQ(cell->noticeLabel()->text(), QString::fromUtf8("此消息为阅后即焚消息"));
    EXPECT_EQ(toolkit::frame(cell->backView()), QRectF(5, 5, 200, 50));
    EXPECT_EQ(toolkit::frame(cell->flameView()), QRectF(15, 10, 23, 34));
    EXPECT_FALSE(cell->backView()->canShowMenu());
    // Only the notice is drawn; the secret text inside the wrapper must not appear anywhere on
    // screen.
    EXPECT_FALSE(driver.visibleTexts().contains(QString::fromUtf8("秘密")));
}

TEST_F(BurnAfterRead, ADestroyedMessageShowsTheBurntFlameAndIgnoresTaps) {
    const MessagePtr m = liveBurn(wrapper(1, "x", "x"));
    // The kRead state is what marks a burn message as destroyed for the cell.
    m->messageState = Message::kRead;
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<BurnAfterReadMsgCell>(0);
    EXPECT_EQ(cell->noticeLabel()->text(), QString::fromUtf8("此消息为阅后即焚消息,已销毁~"));
    EXPECT_EQ(cell->flameView()->image(), UIImageBrom::imageWithName("fire_icon_fired.png"));
    ASSERT_TRUE(driver.tap(cell->backView()));
    // A destroyed cell's tap never reaches browserMessage, so nothing is recorded as browsed.
    EXPECT_TRUE(chat->browsed.empty());
}

TEST_F(BurnAfterRead, AStoredAndALiveMessageOpenTheSameText) {
    // Wrapped as the send path wraps it; stored by the storage rule (the
    // wrapper becomes the content) and read back as the chat reads it.
    const std::string json = wrapper(1, "见面地点：三号门", "见面地点：三号门");
    const MessagePtr live = liveBurn(json, "BURN-LIVE");
    KX_IMManager::sharedInstance()->saveMsg(*makeMessage(128, Message::kIncoming, Message::kReceived,
                                                         BurnAfterReadPayload::kText, json, "BURN-STORED"),
                                            kPeer);
    std::vector<MessagePtr> loaded;
    // The page arrives through a callback, so the test waits on the virtual clock until it has
    // been filled.
    KX_IMManager::sharedInstance()->getMsgListByUserId(kPeer, 20, 0, [&](std::vector<MessagePtr> page) { loaded = page; });
    ASSERT_TRUE(waitUntil([&] { return !loaded.empty(); }));
    const MessagePtr stored = loaded.front();
    EXPECT_EQ(stored->message, json);
    // Under the storage rule the wrapper moved into the content, so the stored copy has no
    // extendInformation left.
    EXPECT_TRUE(stored->extendInformation.empty());
    for (const MessagePtr& m : {live, stored}) {
        CellHostScreen* chat = showChat({m});
        ASSERT_TRUE(driver.tap(chat->cellAt<BurnAfterReadMsgCell>(0)->backView()));
        // Half a second of virtual clock lets the presented viewer appear before it is looked up.
        driver.advance(0.5);
        MessageBrowserVC* v = viewer(chat);
        ASSERT_TRUE(v);
        // browserMessage unwrapped the message in place, so both the live and the stored message
        // now carry the inner type 1 and the inner text.
        EXPECT_EQ(m->messageType, 1);
        EXPECT_EQ(m->message, "见面地点：三号门");
        ASSERT_TRUE(v->textLabel());
        EXPECT_EQ(v->textLabel()->attributedText().string(), QString::fromUtf8("见面地点：三号门"));
        // Closing, then waiting a second, dismisses this viewer before the next loop pass shows a
        // fresh chat.
        v->onClose();
        driver.advance(1);
    }
}

TEST_F(BurnAfterRead, TheTextCountsDownFiveSecondsThenTheDestroyedMessageKeepsNothingAcrossARestart) {
    const MessagePtr m = liveBurn(wrapper(1, "只看一次的话", "只看一次的话"), "BURN-1");
    KX_IMManager::sharedInstance()->saveMsg(*m, kPeer);
    // Before reading, the store row's Content must equal the wrapper the live message carried.
    ASSERT_EQ(PayloadJson::text(storedRow("BURN-1"), "Content"), m->extendInformation);

    CellHostScreen* chat = showChat({m});
    ASSERT_TRUE(driver.tap(chat->cellAt<BurnAfterReadMsgCell>(0)->backView()));
    driver.settle();
    // Timing is traced on the virtual clock. After settling, the viewer shows 5. Then 0.5 s plus
    // four 1 s steps (4.5 s in total) bring it down to 1.
    EXPECT_EQ(countdown(chat), QString::fromUtf8("该窗口将在 5s 后关闭..."));
    driver.advance(0.5);
    savePng("burn_viewer_text");
    for (const char* left : {"4", "3", "2", "1"}) {
        driver.advance(1);
        EXPECT_EQ(countdown(chat), QString::fromUtf8("该窗口将在 %1s 后关闭...").arg(left));
    }
    ASSERT_TRUE(viewer(chat));
    // The first extra second passes the five-second limit. The second lets the dismissal finish.
    driver.advance(1);
    driver.advance(1);
    EXPECT_FALSE(chat->presentedViewController());

    // The row shows the destroyed look at once; the store keeps the state
    // and none of the content.
    auto* cell = chat->cellAt<BurnAfterReadMsgCell>(0);
    EXPECT_EQ(cell->noticeLabel()->text(), QString::fromUtf8("此消息为阅后即焚消息,已销毁~"));
    base::Value row = storedRow("BURN-1");
    // The stored state column reads 16 after destruction, and it reloads below as kRead. The type
    // stays 128, so the row is still drawn by the burn cell.
    EXPECT_EQ(row["MsgState"], 16);
    EXPECT_EQ(row["MsgType"], 128);
    EXPECT_EQ(PayloadJson::text(row, "Content"), "");

    // The restart drops the in-memory messages, so everything checked afterwards comes only from
    // the store.
    restartSession();
    std::vector<MessagePtr> loaded;
    KX_IMManager::sharedInstance()->getMsgListByUserId(kPeer, 20, 0, [&](std::vector<MessagePtr> page) { loaded = page; });
    ASSERT_TRUE(waitUntil([&] { return !loaded.empty(); }));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->messageState, Message::kRead);
    EXPECT_TRUE(loaded[0]->message.empty());
    CellHostScreen* reopened = showChat(loaded);
    EXPECT_EQ(reopened->cellAt<BurnAfterReadMsgCell>(0)->noticeLabel()->text(),
              QString::fromUtf8("此消息为阅后即焚消息,已销毁~"));
}

TEST_F(BurnAfterRead, AnImageStaysThirtySecondsAndATapClosesItAtOnce) {
    // Serves a real 300×400 JPEG. The wrapper's description is its address, and the inner object
    // names the same path.
    const std::string address = serveFile("photos/secret.jpg", picture("JPEG", QSize(300, 400), QColor(0xC0, 0x39, 0x2B)));
    const MessagePtr m = liveBurn(wrapper(3, address, "[obj type=\"image\" value=\"photos/secret.jpg\"]"));
    CellHostScreen* chat = showChat({m});
    ASSERT_TRUE(driver.tap(chat->cellAt<BurnAfterReadMsgCell>(0)->backView()));
    driver.settle();
    MessageBrowserVC* v = viewer(chat);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->limit(), 30);
    EXPECT_EQ(countdown(chat), QString::fromUtf8("该窗口将在 30s 后关闭..."));
    // The full picture is a real download through the file transfers.
    ASSERT_TRUE(waitUntil([&] { return !v->photoView()->image().isNull(); }));
    EXPECT_EQ(v->photoView()->image().size(), QSize(300, 400));
    driver.advance(12);
    // After 12 s of the 30-second limit, 30 − 12 = 18 seconds remain.
    EXPECT_EQ(countdown(chat), QString::fromUtf8("该窗口将在 18s 后关闭..."));
    savePng("burn_viewer_image");
    // A tap on the viewer closes it at once instead of waiting out the limit. Destruction still
    // runs: the state becomes kRead and both payload fields are emptied.
    ASSERT_TRUE(driver.tap(v->view()));
    driver.advance(1);
    EXPECT_FALSE(chat->presentedViewController());
    EXPECT_EQ(m->messageState, Message::kRead);
    EXPECT_TRUE(m->message.empty() && m->extendInformation.empty());
}

TEST_F(BurnAfterRead, AVoiceAsksForATapThenPlaysAndATapDuringPlaybackCloses) {
    const MessagePtr m = liveBurn(voiceWrapper(8));
    CellHostScreen* chat = showChat({m});
    ASSERT_TRUE(driver.tap(chat->cellAt<BurnAfterReadMsgCell>(0)->backView()));
    driver.settle();
    MessageBrowserVC* v = viewer(chat);
    ASSERT_TRUE(v);
    // Before playback the line asks for a tap and counts down five seconds to auto-play. After 0.5
    // s plus 1 s it shows 4.
    EXPECT_EQ(countdown(chat), QString::fromUtf8("点击任何地方开始播放\n将在 5s 后自动播放..."));
    driver.advance(0.5);
    savePng("burn_viewer_voice");
    driver.advance(1);
    EXPECT_EQ(countdown(chat), QString::fromUtf8("点击任何地方开始播放\n将在 4s 后自动播放..."));

    // The first tap plays; the player fetches the voice from the file server.
    ASSERT_TRUE(driver.tap(v->view()));
    EXPECT_TRUE(v->isPlaying());
    EXPECT_EQ(v->currentPlayId(), m->messageId());
    EXPECT_TRUE(v->playIcon()->isAnimating());
    // Once playing, the countdown line is emptied.
    EXPECT_TRUE(countdown(chat).isEmpty());
    ASSERT_TRUE(chat->presentedViewController());
    // A second tap during playback closes the viewer and destroys the message.
    ASSERT_TRUE(driver.tap(v->view()));
    driver.advance(1);
    EXPECT_FALSE(chat->presentedViewController());
    EXPECT_EQ(m->messageState, Message::kRead);
}

TEST_F(BurnAfterRead, AVoiceLeftAlonePlaysByItselfAndClosesFourSecondsLater) {
    // A zero-second voice: nothing plays at 4 s, auto-play starts at 5 s, and the viewer is still
    // shown 3 s later but gone after another 1.5 s.
    const MessagePtr m = liveBurn(voiceWrapper(0));
    CellHostScreen* chat = showChat({m});
    ASSERT_TRUE(driver.tap(chat->cellAt<BurnAfterReadMsgCell>(0)->backView()));
    driver.settle();
    MessageBrowserVC* v = viewer(chat);
    ASSERT_TRUE(v);
    driver.advance(4);
    EXPECT_FALSE(v->isPlaying());
    driver.advance(1);
    EXPECT_TRUE(v->isPlaying());
    // A voice of no length plays with an empty bar.
    EXPECT_EQ(toolkit::frame(v->progressBar()).width(), 0);
    driver.advance(3);
    ASSERT_TRUE(chat->presentedViewController());
    driver.advance(1.5);
    EXPECT_FALSE(chat->presentedViewController());
}

TEST_F(BurnAfterRead, AWrapperThatDoesNotParseShowsAWhitePageAndIsDestroyed) {
    // The wrapper is not JSON, so unwrapping leaves the message type 0 and the viewer shows an
    // empty page.
    const MessagePtr m = liveBurn("not json");
    CellHostScreen* chat = showChat({m});
    ASSERT_TRUE(driver.tap(chat->cellAt<BurnAfterReadMsgCell>(0)->backView()));
    driver.settle();
    EXPECT_EQ(m->messageType, 0);
    // Six seconds covers the same five-second limit as text plus the dismissal, after which the
    // message is marked read.
    driver.advance(6);
    EXPECT_FALSE(chat->presentedViewController());
    EXPECT_EQ(m->messageState, Message::kRead);
}

TEST_F(BurnAfterRead, ReceivedAndSentSideBySide) {
    const MessagePtr destroyed = liveBurn(wrapper(1, "x", "x"));
    destroyed->messageState = Message::kRead;
    const MessagePtr mine = makeMessage(128, Message::kMine, Message::kSent, BurnAfterReadPayload::kText,
                                        wrapper(1, "y", "y"));
    const MessagePtr failed = makeMessage(128, Message::kMine, Message::kFailed, BurnAfterReadPayload::kText,
                                          wrapper(1, "z", "z"));
    // A screenshot of received, sent, destroyed and failed burn cells in one single chat.
    showChat({liveBurn(wrapper(1, "a", "a")), mine, destroyed, failed});
    savePng("cells_burn");
    const MessagePtr group = liveBurn(wrapper(1, "g", "g"));
    group->nickName = "carol";
    // The group variant passes chat type 2 and a title, and carol's nick name is set on the
    // received row.
    showChat({group, makeMessage(128, Message::kMine, Message::kSending, BurnAfterReadPayload::kText,
                                 wrapper(1, "y", "y"))},
             2, QString::fromUtf8("项目群"));
    savePng("cells_burn_group");
}

}  // namespace
