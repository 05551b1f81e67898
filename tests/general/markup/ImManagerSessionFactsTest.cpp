// The session facts of the text and bubble views read from an IM manager of
// the test's own: the login, the user's display name and the file root.
#include "general/markup/ImManagerSessionFacts.h"

#include "support/TempHome.h"
#include "support/TestImManager.h"

#include "store/IMDataManager.h"

#include <gtest/gtest.h>

namespace {

// Each test builds an IM manager on a running service_ and reads it through ImManagerSessionFacts.
class ImManagerSessionFactsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(service_.start()); }
    void TearDown() override
    {
        // The shared database is closed first, so no open store carries over to the next test.
        if (auto db = IMDataManager::shareInstance()) db->closeDataBase();
        // facts_ holds the manager and its navigation, so it is destroyed before im_, which owns
        // them.
        facts_.reset();
        im_.reset();
        service_.stop();
    }
    void makeManager(const std::string& fileRoot)
    {
        // The file root given here is what innerFileHttpHost later reports, minus its trailing
        // slashes.
        im_ = std::make_unique<TestImManager>(service_, KX_IMManager::Dependencies{}, fileRoot);
        facts_ = std::make_unique<ImManagerSessionFacts>(im_->manager(), &im_->nav());
    }

    TempHome home_;
    StandInService service_;
    std::unique_ptr<TestImManager> im_;
    std::unique_ptr<ImManagerSessionFacts> facts_;
};

TEST_F(ImManagerSessionFactsTest, TheLoginIsTheManagers)
{
    makeManager("http://files.test/root");
    // Before any sign-in there is no last user name.
    EXPECT_EQ(facts_->getLastUserName(), std::nullopt);
    im_->signedInAs("Alice", "K-1");
    // The user name is reported in lower case, whatever case it was signed in with. The jid adds
    // "@localhost".
    EXPECT_EQ(facts_->getLastUserName(), "alice");
    EXPECT_EQ(facts_->getLastJid(), "alice@localhost");
    EXPECT_EQ(facts_->myRemotelogginKey(), "K-1");
}

TEST_F(ImManagerSessionFactsTest, TheNicknameIsTheStoredNameAndNothingWithoutOne)
{
    makeManager("http://files.test/root");
    im_->signedInAs("alice", "K-1");
    // Without an open store, the nickname is empty, not an error.
    EXPECT_EQ(facts_->myNickname(), std::nullopt) << "no store open";

    im_->manager()->saveUserInfoWithName("alice", "secret");
    im_->manager()->initDB();
    EXPECT_EQ(facts_->myNickname(), std::nullopt) << "no row of the user";
    // Stores a user row with "U" as the user id and "N" as the display name. The nickname is then
    // read from that row.
    IMDataManager::shareInstance()->bulkInsertUserInfos(
        base::Value::array({base::Value{{"U", "alice"}, {"N", "Alice A."}, {"D", ""}}}));
    EXPECT_EQ(facts_->myNickname(), "Alice A.");
    EXPECT_EQ(facts_->getUserInfoByUserId("alice@localhost")["Name"], "Alice A.");

    // A later layer's own nickname takes over; without the hook the
    // manager's stored name answers.
    im_->manager()->hooks().myNickname = [] { return std::string("Ally"); };
    EXPECT_EQ(facts_->myNickname(), "Ally");
    im_->manager()->hooks().myNickname = nullptr;
    EXPECT_EQ(facts_->myNickname(), "Alice A.");
}

TEST_F(ImManagerSessionFactsTest, TheFileRootLosesItsTrailingSlashes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"http://files.test/root//", "http://files.test/root"},
        {"http://files.test/root", "http://files.test/root"},
        {"http://files.test/", "http://files.test"},
    };
    for (const auto& [root, expected] : cases) {
        makeManager(root);
        EXPECT_EQ(facts_->innerFileHttpHost(), expected) << root;
        // makeManager replaces both objects on each pass. facts_ is released first because it
        // points into im_.
        facts_.reset();
        im_.reset();
    }
}

}  // namespace
