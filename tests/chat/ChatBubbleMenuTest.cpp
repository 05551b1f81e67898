// The bubble's own menu, reached as a person reaches it: a long press on the
// bubble where it is drawn, then the menu's entry. What the entry does must
// land on the pressed message, although the table hands the pressed cell to
// another row while it acts.
#include "ChatScreenFixture.h"

#include "chat/base/ChatTextCell.h"
#include "chat/single/ImChatVC.h"
#include "general/bubble/EditMenu.h"
#include "general/bubble/MenuImageView.h"
#include "store/IMDataManager.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/lists/TableView.h"
#include "xmpp/facade/XmppEventType.h"

#include <ostream>
#include <string>

namespace chattest {
namespace {

struct MenuCase {
    const char* name;
    const char* entry;  // the menu's title
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class ChatBubbleMenu : public ChatScreenTest, public ::testing::WithParamInterface<MenuCase> {
protected:
    static std::string idOf(int i) { return "m" + std::to_string(100 + i); }
    base::Value storedRow(const std::string& id) { return IMDataManager::shareInstance()->getMsgsByMsgId(id); }
};

TEST_P(ChatBubbleMenu, TheEntryActsOnThePressedMessageOnly) {
    const MenuCase& c = GetParam();
    // More own messages than one page, all recent enough to be taken back.
    constexpr int kCount = 30;
    const int64_t start = static_cast<int64_t>(toolkit::DelayedCalls::now()) - kCount;
    for (int i = 0; i < kCount; ++i) storeMessage(idOf(i), start + i, Message::kMine, Message::kSent);
    openChat();
    // The third row from the end, pressed where it shows.
    const std::string pressed = idOf(kCount - 3);
    const int row = rowOf(pressed);
    ASSERT_GE(row, 0);
    auto* cell = dynamic_cast<ChatTextCell*>(chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(row, 0)));
    ASSERT_TRUE(cell && cell->backView());
    ASSERT_TRUE(driver.longPress(cell->backView(), 1.0));
    ASSERT_TRUE(EditMenu::shared().choose(QString::fromUtf8(c.entry))) << EditMenu::shared().titles().join(',').toStdString();
    driver.settle();

    const bool deleting = std::string(c.entry) == "删除";
    EXPECT_EQ(rowOf(pressed) < 0, deleting);
    for (int i = 0; i < kCount; ++i) {
        const std::string id = idOf(i);
        const base::Value stored = storedRow(id);
        if (id != pressed) {
            ASSERT_TRUE(stored.is_object()) << id << " was lost";
            EXPECT_EQ(stored["MsgType"], 1) << id;
        } else if (deleting) {
            EXPECT_FALSE(stored.is_object()) << id << " is still stored";
        } else {
            EXPECT_EQ(stored["MsgType"], -1) << id;
        }
    }
    if (!deleting) {
        const auto revoke = bob().waitFor(XmppEventRevoke);
        ASSERT_TRUE(revoke) << prosody_->logTail();
        EXPECT_EQ((*revoke)["messageId"], pressed);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, ChatBubbleMenu,
                         ::testing::Values(MenuCase{"Delete", "删除"}, MenuCase{"Revoke", "撤回"}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

struct CloseCase {
    const char* name;
    bool escape;  // else a press on the chat outside the menu
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class ChatBubbleMenuClosed : public ChatScreenTest, public ::testing::WithParamInterface<CloseCase> {};

// A menu closed without a choice leaves no bubble marked as pressed.
TEST_P(ChatBubbleMenuClosed, TheBubbleIsNoLongerHighlighted) {
    storeMessage("m1", static_cast<int64_t>(toolkit::DelayedCalls::now()) - 5, Message::kIncoming, Message::kRead);
    openChat();
    auto* cell = dynamic_cast<ChatTextCell*>(chat_->tableView()->cellForRowAtIndexPath(toolkit::IndexPath::forRow(rowOf("m1"), 0)));
    ASSERT_TRUE(cell && cell->backView());
    ASSERT_TRUE(driver.longPress(cell->backView(), 1.0));
    ASSERT_TRUE(EditMenu::shared().isMenuVisible());
    ASSERT_TRUE(cell->backView()->isHighlighted());

    if (GetParam().escape) {
        driver.pressKey(EditMenu::shared().menu(), Qt::Key_Escape);
    } else {
        QWidget* window = chat_->view()->window();
        const QPoint below = cell->backView()->mapTo(window, cell->backView()->rect().bottomLeft()) + QPoint(0, 200);
        driver.dragAt(window, below, below, 1);
    }
    EXPECT_FALSE(EditMenu::shared().isMenuVisible());
    EXPECT_FALSE(cell->backView()->isHighlighted());
    EXPECT_EQ(MenuImageView::firstResponder(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChatBubbleMenuClosed,
                         ::testing::Values(CloseCase{"Escape", true}, CloseCase{"PressOutside", false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace chattest
