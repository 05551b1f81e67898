// Signing in through the manager against prosody with the service's module
// and the stand-in service: work states, the login notification, the user's
// folder and store file, the uploads of the first sync, a wrong password,
// and logout.
#include "ImProsodyFixture.h"

#include "im/manager/ImNotifications.h"

#include "service/ServicePaths.h"

#include "store/DataReader.h"
#include "store/Database.h"

#include "base/Logger.h"

#include <algorithm>
#include <filesystem>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;

class ImLoginProsody : public ImProsodyFixture {};

TEST_F(ImLoginProsody, ASignInWalksTheWorkStatesAndOpensTheUsersStore) {
    // A friend stored by an earlier session: the server does not speak the
    // friend-list request, which must leave it in place.
    openStoreAs("alice", "pa-ss");
    db().insertFriendWithUserId(std::string("carol"), std::string("carol@localhost"), std::string("Carol"),
                                std::string(""), std::string(""), std::string(""), Value(), 1, 1);
    IMDataManager::shareInstance()->closeDataBase();

    std::vector<std::string> lines;
    std::mutex linesMutex;
    base::Logger::shared().setLevel(base::LogLevel::Debug);
    base::Logger::shared().setSink([&](base::LogLevel, const std::string& line) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(line);
    });

    NotificationLog log({N::kAppWorkStateChange, N::kNotificationLoginState});
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    base::Logger::shared().setSink(nullptr);
    base::Logger::shared().setLevel(base::LogLevel::Info);

    std::vector<Value> states;
    for (const auto& e : log.named(N::kAppWorkStateChange)) states.push_back(e.object);
    EXPECT_EQ(states, (std::vector<Value>{1, 2, 3}));
    ASSERT_EQ(log.count(N::kNotificationLoginState), 1u);
    EXPECT_EQ(log.named(N::kNotificationLoginState)[0].object, true);
    for (const auto& e : log.entries()) EXPECT_TRUE(e.onMain) << e.name;
    EXPECT_TRUE(manager_->isLogin());
    EXPECT_EQ(manager_->remoteKey(), "K-alice");
    EXPECT_LT(std::abs(manager_->getServerTimeDiff()), 5);

    const std::string folder = home_.path() + "/Documents/alice@localhost";
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/imageCache"));
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/config"));
    ASSERT_TRUE(IMDataManager::shareInstance());
    EXPECT_EQ(db().dbPath(), folder + "/data.dat");
    EXPECT_EQ(db().selectFriendInfoWithXmppId(std::string("carol@localhost"))["Name"], "Carol");
    // Her own message limit, asked of her own account: the service's default.
    EXPECT_EQ(manager_->getReceiveMsgLimitWithXmppId("alice@localhost"), std::optional<int32_t>(2));

    // The first sync's HTTP calls: the client configuration and the usage
    // events, with the user and the application's version.
    ASSERT_TRUE(service_.waitForRequests(P::kClientConfig, 1));
    EXPECT_EQ(service_.requests(P::kClientConfig)[0].queryValue("u"), std::optional<std::string>("alice"));
    EXPECT_EQ(manager_->redPackageUrlHost(), std::optional<std::string>(service_.url("/web/redpackage")));
    // The usage events leave with whichever upload comes next: the sync's
    // own, or the group history's that the room list starts beside it.
    auto uploaded = [&] {
        std::vector<std::string> described;
        for (const auto& r : service_.requests(P::kUsageUpload)) {
            const Value inner = Value::parse(Value::parse(r.body)["text"].get<std::string>());
            EXPECT_EQ(inner["header"], (Value{{"p", "pirun_iphone"}, {"u", "alice"}, {"v", "1.0.7"}}));
            for (const auto& e : inner["events"]) {
                const std::string d = Value::parse(e["edata"].get<std::string>())["d"];
                if (d.find("GroupHistory") == std::string::npos) described.push_back(d);
            }
        }
        return described;
    };
    ASSERT_TRUE(waitUntil([&] {
        const auto d = uploaded();
        return std::find(d.begin(), d.end(), "LoginAllDone") != d.end();
    }));
    // The connect time came before the sync and was dropped with the list.
    EXPECT_EQ(uploaded(), (std::vector<std::string>{"GetHistory", "UpdateMyCard", "GetPushToken", "LoginAllDone"}));

    // No line logged during the login holds the password or the key.
    std::lock_guard<std::mutex> lock(linesMutex);
    EXPECT_FALSE(lines.empty());
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("pa-ss"), std::string::npos) << line;
        EXPECT_EQ(line.find("K-alice"), std::string::npos) << line;
    }
}

TEST_F(ImLoginProsody, AWrongPasswordEndsInTheFailureNotification) {
    NotificationLog log({N::kAppWorkStateChange, N::kNotificationLoginState});
    manager_->loginWithUserName("alice", "wrong");
    ASSERT_TRUE(log.waitFor(N::kNotificationLoginState, 1, 30)) << server_->logTail();
    settle();
    const auto failed = log.named(N::kNotificationLoginState);
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].object, false);
    ASSERT_TRUE(failed[0].userInfo.is_object());
    EXPECT_TRUE(failed[0].userInfo.contains("errCode"));
    EXPECT_FALSE(failed[0].userInfo["errMsg"].get<std::string>().empty());
    EXPECT_EQ(manager_->appWorkState(), KX_IMManager::kDisconnected);
    EXPECT_FALSE(manager_->isLogin());
    EXPECT_FALSE(IMDataManager::shareInstance());
}

TEST_F(ImLoginProsody, LogoutClosesTheStoreAndTheNextLoginFailsWhatWasLeftSending) {
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    auto unsent = manager_->createImageDefaultMessageToUserId("never sent", "bob@localhost");
    const std::string path = db().dbPath();
    manager_->quitLogin();
    EXPECT_FALSE(IMDataManager::shareInstance());
    EXPECT_FALSE(manager_->isLogin());
    EXPECT_TRUE(waitUntil([&] { return manager_->appWorkState() == KX_IMManager::kDisconnected; }));

    // The file on disk holds the message, still sending.
    {
        auto file = std::make_shared<Database>();
        ASSERT_TRUE(file->open(path, false));
        auto reader = file->executeReader("Select State From IM_Message Where MsgId = ?;",
                                          Value::array({unsent->messageId()}));
        ASSERT_TRUE(reader && reader->read());
        EXPECT_EQ(reader->objectForColumnIndex(0), 1);
        reader.reset();
        file->close();
    }
    ASSERT_TRUE(loginAlice()) << server_->logTail();
    EXPECT_EQ(row(unsent->messageId())["MsgState"], 3);
}

}  // namespace
