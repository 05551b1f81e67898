// The contact card cell: heights, the card JSON from either place, the
// recommended user from the store, the failed card's resend and the tap
// that opens the user's card.
#include "chat/cells/CellTestFixture.h"
#include "chat/cells/card/CardShareMsgCell.h"
#include "im/payloads/ContactCardPayload.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/NotificationCenter.h"

#include <QLabel>

using namespace celltest;

namespace {

// The card payload names only a user id. Name and department come from the user stored in SetUp.
const std::string kCardJson = R"({"userId":"carol"})";

class CardCell : public CellScreenTest {
protected:
    void SetUp() override {
        CellScreenTest::SetUp();
        // Stored before any chat is shown, so every card lookup in these tests can find carol.
        storeUsers({{"carol", "卡罗尔", "设计部"}});
    }
};

TEST_F(CardCell, TheCardShowsTheStoredUserFromEitherPlaceOfItsJson) {
    // The live form carries the display text beside the JSON; the stored form carries the JSON
    // alone. Both must resolve to the same stored user.
    const MessagePtr live = makeMessage(256, Message::kIncoming, Message::kReceived,
                                        ContactCardPayload::text("卡罗尔", "设计部"), kCardJson);
    const MessagePtr stored = makeMessage(256, Message::kIncoming, Message::kReceived, kCardJson);
    // A card is 120 points high in a single chat and 140 in a group chat.
    EXPECT_EQ(CardShareMsgCell::getCellHeightWihtMessage(*live, 1), 120);
    EXPECT_EQ(CardShareMsgCell::getCellHeightWihtMessage(*live, 2), 140);
    CellHostScreen* chat = showChat({live, stored});
    for (int row : {0, 1}) {
        auto* cell = chat->cellAt<CardShareMsgCell>(row);
        EXPECT_EQ(cell->cardNameLabel()->text(), QString::fromUtf8("卡罗尔")) << row;
        EXPECT_EQ(cell->cardDescLabel()->text(), QString::fromUtf8("设计部")) << row;
        EXPECT_EQ(toolkit::frame(cell->backView()), QRectF(5, 5, 300, 100)) << row;
    }
    // After the live card is shown, its message holds the card JSON.
    EXPECT_EQ(live->message, kCardJson);
    // No menu on a card.
    EXPECT_FALSE(chat->cellAt<CardShareMsgCell>(0)->backView()->menuActionTypeList());
}

// An id with no stored user leaves the name empty while the avatar still gets a default image, so
// it is not null.
TEST_F(CardCell, AnUnknownUserLeavesTheCardEmptyWithTheDefaultHead) {
    CellHostScreen* chat =
        showChat({makeMessage(256, Message::kIncoming, Message::kReceived, R"({"userId":"nobody"})")});
    auto* cell = chat->cellAt<CardShareMsgCell>(0);
    EXPECT_TRUE(cell->cardNameLabel()->text().isEmpty());
    EXPECT_FALSE(cell->cardAvatar()->image().isNull());
}

TEST_F(CardCell, AFailedCardIsRebuiltBeforeItsResendIsAskedFor) {
    std::vector<MessagePtr> resent;
    // Collects each resend request. The observer is keyed on this test so it can be removed before
    // the captured vector goes away.
    base::NotificationCenter::defaultCenter().addObserver(
        "kXmppStreamReSendMessage",
        [&](const base::Notification& note) { resent.push_back(std::static_pointer_cast<Message>(note.sender)); },
        this);
    const MessagePtr m = makeMessage(256, Message::kMine, Message::kFailed, kCardJson);
    CellHostScreen* chat = showChat({m});
    auto* cell = chat->cellAt<CardShareMsgCell>(0);
    const QRectF bubble = toolkit::frame(cell->backView());
    // A sent bubble sits at the right edge: a table width w gives x = w − 305, which is the
    // 300-point bubble plus a 5-point margin.
    EXPECT_EQ(bubble, QRectF(toolkit::frame(chat->table()).width() - 305, 5, 300, 100));
    ASSERT_TRUE(cell->msgSendFailedImageView()->isVisible());
    // The 30×30 failed mark sits just left of the bubble, with its bottom 5 points above the
    // bubble's bottom.
    EXPECT_EQ(toolkit::frame(cell->msgSendFailedImageView()), QRectF(bubble.left() - 30, bubble.bottom() - 35, 30, 30));
    ASSERT_TRUE(driver.tap(cell->msgSendFailedImageView()));
    ASSERT_EQ(resent.size(), 1u);
    EXPECT_EQ(resent[0], m);
    // Before the resend is posted the message is rebuilt: the JSON moves to extendInformation and
    // the display text becomes the message.
    EXPECT_EQ(m->extendInformation, kCardJson);
    EXPECT_EQ(m->message, ContactCardPayload::text("卡罗尔", "设计部"));

    // Being sent again, the next layout shows no failed mark.
    m->messageState = Message::kSending;
    // A refresh in the sending state hides the failed mark and starts the activity indicator.
    cell->refreshUI();
    EXPECT_FALSE(cell->msgSendFailedImageView()->isVisible());
    EXPECT_TRUE(cell->actIndView()->isAnimating());
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(CardCell, ATapOpensTheUsersCardInThisDomain) {
    CellHostScreen* chat = showChat({makeMessage(256, Message::kIncoming, Message::kReceived, kCardJson)});
    ASSERT_TRUE(driver.tap(chat->cellAt<CardShareMsgCell>(0)->backView()));
    driver.advance(1);
    // The opened card's user id gets the "@localhost" domain appended to the bare "carol".
    EXPECT_EQ(chat->navigationController()->topViewController()->property("userId").toString(), "carol@localhost");
}

// Held past a long press, the press is the long press's (the card has no
// menu): no card opens when it is let go.
TEST_F(CardCell, ALongPressOpensNoCard) {
    CellHostScreen* chat = showChat({makeMessage(256, Message::kIncoming, Message::kReceived, kCardJson)});
    ASSERT_TRUE(driver.longPress(chat->cellAt<CardShareMsgCell>(0)->backView(), 1.0));
    // After a one-second press and release, the chat is still the top controller, so no card was
    // pushed.
    driver.advance(1);
    EXPECT_EQ(chat->navigationController()->topViewController(), chat);
}

TEST_F(CardCell, ReceivedAndSentSideBySide) {
    // A second stored user gives the sent card and the group card a name with a longer department
    // line.
    storeUsers({{"dave", "戴维", "市场部 · 华东区"}});
    const MessagePtr groupCard = makeMessage(256, Message::kIncoming, Message::kReceived, R"({"userId":"dave"})");
    groupCard->nickName = "carol";
    showChat({makeMessage(256, Message::kIncoming, Message::kReceived, kCardJson),
              makeMessage(256, Message::kMine, Message::kSent, R"({"userId":"dave"})"),
              makeMessage(256, Message::kMine, Message::kFailed, kCardJson)});
    savePng("cells_card");
    // The group screenshot passes chat type 2 with a title and shows carol as the card's sender.
    showChat({groupCard, makeMessage(256, Message::kMine, Message::kSending, kCardJson)}, 2,
             QString::fromUtf8("项目群"));
    savePng("cells_card_group");
}

}  // namespace
