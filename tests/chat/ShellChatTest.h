#pragma once
// The chat screens as the shell hands them out (SingleChatScreens, with its
// spare screen and the laid-out texts it keeps), on the real system of
// ChatScreenTest.
#include "ChatScreenFixture.h"

#include "app/navigation/ZarvoNavController.h"
#include "chat/single/ImChatVC.h"
#include "chat/single/SingleChatScreens.h"
#include "toolkit/lists/TableView.h"

#include <string>

namespace chattest {

class ShellChatTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        if (IsSkipped()) return;
        screens_ = dynamic_cast<SingleChatScreens*>(&ChatScreens::shared());
        ASSERT_NE(screens_, nullptr);
    }
    void TearDown() override {
        if (screens_) screens_->dropSpareChat();
        ChatScreenTest::TearDown();
    }
    // The chat the shell hands out for `jid`, pushed and on its first page.
    ImChatVC* openThroughShell(const std::string& jid = kBob, const std::string& name = "Bob") {
        chat_ = qobject_cast<ImChatVC*>(screens_->makeChatVC(jid, name));
        if (!chat_) return nullptr;
        nav_->pushViewController(chat_, false);
        driver.settle();
        waitUntil([&] { return chat_->tableView() && !chat_->isLoadingNewestPage(); });
        driver.settle();
        return chat_;
    }

    SingleChatScreens* screens_ = nullptr;
};

}  // namespace chattest
