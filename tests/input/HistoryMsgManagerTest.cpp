/*
 * Checks that sent texts go into one app-wide history, newest first and capped at thirty. The
 * history is not tied to the signed-in account and is read back after the defaults are reset.
 */
#include "input/history/HistoryMsgManager.h"

#include "base/UserDefaults.h"
#include "store/ZarvoUserCacheManager.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

TEST(HistoryMsgManagerTest, TheLastThirtySentTextsAreKeptNewestFirstAcrossAccounts)
{
    TempHome home;
    ZarvoUserCacheManager settings;
    HistoryMsgManager history(&settings);
    EXPECT_TRUE(history.getMsgHistoryList().empty());

    settings.setAppObject("alice", "kLastUserId");
    for (int i = 1; i <= 20; ++i) history.saveMsgText("text " + std::to_string(i));
    settings.setAppObject("bob", "kLastUserId");
    for (int i = 21; i <= 31; ++i) history.saveMsgText("text " + std::to_string(i));
    // Duplicates are not merged. Thirty-two saves leave thirty entries, both copies of text 31 and
    // then text 30 down to 3, after texts 1 and 2 are dropped.
    history.saveMsgText("text 31");  // sent twice, listed twice

    std::vector<std::string> expected = {"text 31"};
    for (int i = 31; i >= 3; --i) expected.push_back("text " + std::to_string(i));
    EXPECT_EQ(history.getMsgHistoryList(), expected);

    // Another start reads the same list, whoever signs in.
    base::UserDefaults::resetStandard();
    ZarvoUserCacheManager restarted;
    restarted.setAppObject("carol", "kLastUserId");
    EXPECT_EQ(HistoryMsgManager(&restarted).getMsgHistoryList(), expected);
    EXPECT_EQ(restarted.appObjectForKey(HistoryMsgManager::kMsgHistoryKey).size(), 30u);
}

}  // namespace
