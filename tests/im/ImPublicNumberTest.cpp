// Public accounts: their messages (event 204), time rows, pages and unread
// counts on the store; following, the list, the card sync with head images,
// search and recommendations against the stand-in's robot endpoints; and the
// review accounts that send nothing.
#include "ImSignedInFixture.h"

#include "im/manager/ImNotifications.h"
#include "im/manager/ImSettingsKeys.h"

#include "service/StandInRobots.h"

#include "base/GlobalQueue.h"

#include <set>

namespace public_number_test {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;
namespace fs = std::filesystem;

// The robot jid used by most tests.
constexpr const char* kRobot = "helper@localhost";

class ImPublicNumber : public ImSignedInFixture {
protected:
    void SetUp() override {
        ImSignedInFixture::SetUp();
        // The robot endpoints are served under the API root of the same service the manager talks
        // to.
        robots_ = std::make_unique<StandInRobots>(service_, P::kApiRoot);
        robots_->install();
        log_ = std::make_unique<NotificationLog>(std::vector<std::string>{
            N::kNotificationMessageUpdate, N::kPublicNumberMsgNotReadCountChange, N::kMsgNotReadCountChange});
    }
    void TearDown() override {
        // The log is dropped before the signed-in fixture tears down.
        log_.reset();
        ImSignedInFixture::TearDown();
    }
    // Type 1 is an ordinary message. Types 9 and 6 appear below as ones that are not stored when
    // received or sent.
    Value robotMessage(const std::string& jid, const std::string& id, int type, double date) {
        return Value{{"MsgId", id},      {"MsgType", type},      {"Message", "body " + id},
                     {"PublicNumberId", jid}, {"MsgDate", date}, {"PlatformType", 1}};
    }
    Value card(const std::string& id, const std::string& name, const std::string& header) {
        return Value{{"robotEnName", id}, {"robotCnName", name}, {"headerurl", header}, {"robotDesc", "d " + id}};
    }
    std::vector<std::string> timeRows(const std::string& jid) {
        std::vector<std::string> ids;
        // Reads up to 100 rows from the newest end and keeps only the type-101 time rows.
        for (const auto& m : manager_->getPublicNumberMsgListById(jid, 100, 0))
            if (m->messageType == 101) ids.push_back(m->messageId());
        return ids;
    }

    std::unique_ptr<StandInRobots> robots_;
    std::unique_ptr<NotificationLog> log_;
};

TEST_F(ImPublicNumber, TimeRowsComeAfterTwoMinutesAndPagesRunOldestFirst) {
    const double t0 = now();
    // P2 comes 119 s after P1 and gets no time row. P3 comes 120 s after P2 and gets one, which
    // makes 2 with the first message's row.
    raise(XmppEventPublicNumberMsg, robotMessage(kRobot, "P1", 1, t0));
    raise(XmppEventPublicNumberMsg, robotMessage(kRobot, "P2", 1, t0 + 119));
    raise(XmppEventPublicNumberMsg, robotMessage(kRobot, "P3", 1, t0 + 239));
    // The same id again is dropped: it is not stored, counted or announced.
    raise(XmppEventPublicNumberMsg, robotMessage(kRobot, "P3", 1, t0 + 239));  // repeated: dropped
    settle();
    EXPECT_EQ(timeRows(kRobot).size(), 2u);
    std::vector<std::string> ids;
    for (const auto& m : manager_->getPublicNumberMsgListById(kRobot, 100, 0))
        if (m->messageType != 101) ids.push_back(m->messageId());
    EXPECT_EQ(ids, (std::vector<std::string>{"P1", "P2", "P3"}));
    // Pages count the time rows too: the newest two are P3's time row and P3.
    const auto page = manager_->getPublicNumberMsgListById(kRobot, 2, 0);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0]->messageType, 101);
    // A time row is dated one second before its message: t0 + 239 - 1.
    EXPECT_EQ(page[0]->messageDate, static_cast<int64_t>(t0 + 238));
    EXPECT_EQ(page[1]->messageId(), "P3");
    EXPECT_EQ(page[1]->messageDate, static_cast<int64_t>(t0 + 239));
    EXPECT_EQ(page[1]->messageDirection, 1);
    // Three stored messages give three unread and one count notification each.
    EXPECT_EQ(manager_->getNotReaderMsgCountByPublicNumberId(kRobot), 3);
    EXPECT_EQ(log_->count(N::kPublicNumberMsgNotReadCountChange), 3u);
}

TEST_F(ImPublicNumber, CookiesAndMenuCommandsAreAnnouncedCountedNotStored) {
    // Type 9 is announced and counted and plays a sound, but it leaves neither a row nor a time
    // row.
    raise(XmppEventPublicNumberMsg, robotMessage(kRobot, "C9", 9, now()));
    settle();
    EXPECT_FALSE(db().checkPublicNumberMsgById("C9"));
    EXPECT_TRUE(timeRows(kRobot).empty());
    ASSERT_EQ(log_->count(N::kNotificationMessageUpdate), 1u);
    EXPECT_EQ(log_->named(N::kNotificationMessageUpdate)[0].message->messageType, 9);
    EXPECT_EQ(manager_->getNotReaderMsgCountByPublicNumberId(kRobot), 1);
    EXPECT_EQ(app_->playedSounds().size(), 1u);

    // Creating stores whatever the type; sending 6, 9 and 10 stores nothing.
    auto created = manager_->createPublicNumberMessageWithMsg("menu", "", kRobot, 6);
    // Creating stores type 6. Sending the same type stores nothing, yet it returns a message typed
    // as a public number chat.
    EXPECT_TRUE(db().checkPublicNumberMsgById(created->messageId()));
    auto sent = manager_->sendMessageToPublicNumberId("menu", kRobot, "SEND6", 6);
    EXPECT_FALSE(db().checkPublicNumberMsgById("SEND6"));
    EXPECT_EQ(sent->chatType, Message::kPublicNumberChat);
}

TEST_F(ImPublicNumber, NoticeRobotsAreConversationsAndTheOneOnScreenIsNotCounted) {
    // A notice robot's message goes into the ordinary message table as a conversation of chat type
    // 3. It is counted per conversation, not per public number.
    raise(XmppEventPublicNumberMsg, robotMessage("rbt-notice@localhost", "N1", 1, now()));
    settle();
    EXPECT_EQ(row("N1")["XmppId"], "rbt-notice@localhost");
    EXPECT_EQ(sessionRow("rbt-notice@localhost")["ChatType"], 3);
    EXPECT_EQ(manager_->getNotReadMsgCountByJid(std::string("rbt-notice@localhost")), 1);
    EXPECT_EQ(manager_->getNotReaderMsgCountByPublicNumberId("rbt-notice@localhost"), 0);

    // With this robot on screen, its message is not counted, and only one sound has played across
    // both messages.
    manager_->setCurrentSessionUserId(std::string(kRobot));
    raise(XmppEventPublicNumberMsg, robotMessage(kRobot, "S1", 1, now()));
    settle();
    EXPECT_EQ(manager_->getNotReaderMsgCountByPublicNumberId(kRobot), 0);
    EXPECT_EQ(app_->playedSounds().size(), 1u);
}

TEST_F(ImPublicNumber, CountsSurviveARestart) {
    // Counts live in the user settings as a map. Clearing other@localhost removes its entry, so
    // after the restart only kRobot with 4 is left.
    manager_->setNotReaderMsgCountForPublicNumberId(4, kRobot);
    manager_->setNotReaderMsgCountForPublicNumberId(2, "other@localhost");
    manager_->clearNotReadMsgByPublicNumberId("other@localhost");
    settle();
    restartManager();
    EXPECT_EQ(manager_->getNotReaderMsgCountByPublicNumberId(kRobot), 4);
    EXPECT_EQ(manager_->getNotReaderMsgCountByPublicNumberId("other@localhost"), 0);
    EXPECT_EQ(settings().userObjectForKey(ImSettingsKeys::kNotReadPublicNumberMsgCount), (Value{{kRobot, 4}}));
}

TEST_F(ImPublicNumber, FollowListAndCardSyncAgainstTheService) {
    // Helper's head image is a 60x60 PNG; news's image answers 404.
    robots_->addCard(card("helper", "机器人", service_.url("/img/helper.png")));
    robots_->addCard(card("news", "新闻", service_.url("/img/news.png")));
    service_.setResponse("GET", "/img/helper.png", StandInResponse::bytes(pngOfSize(60, 60), "image/png"));
    service_.setResponse("GET", "/img/news.png", StandInResponse::bytes("gone", "text/plain", 404));

    // No id, and an id the service has no card for, both fail without following.
    EXPECT_FALSE(manager_->focusOnPublicNumberId(std::nullopt));
    EXPECT_TRUE(manager_->focusOnPublicNumberId(std::string("helper")));
    EXPECT_TRUE(manager_->focusOnPublicNumberId(std::string("news")));
    EXPECT_FALSE(manager_->focusOnPublicNumberId(std::string("nobody")));
    EXPECT_EQ(robots_->followed("alice"), (std::set<std::string>{"helper", "news"}));
    auto follow = service_.requests(P::kUserRobot)[0];
    // Each follow posts a JSON body with the user, robot and method, and carries u, k and p in the
    // query.
    EXPECT_EQ(Value::parse(follow.body), (Value{{"user", "alice"}, {"rbt", "helper"}, {"method", "add"}}));
    EXPECT_EQ(follow.header("content-type"), "application/json");
    EXPECT_EQ(follow.queryValue("u"), "alice");
    EXPECT_EQ(follow.queryValue("k"), "K-alice");
    EXPECT_EQ(follow.queryValue("p"), "iphone");

    manager_->updatePublicNumberList();
    // The card is written by work the list update queued, so the test waits for it and then for
    // the image file.
    ASSERT_TRUE(waitUntil([&] { return db().getPublicNumberCardByJId(std::string(kRobot)).contains("PublicNumberInfo"); }));
    ASSERT_TRUE(waitUntil([&] { return fs::exists(manager_->imageCachePath() + "helper.png"); }));
    const Value stored = db().getPublicNumberCardByJId(std::string(kRobot));
    EXPECT_EQ(stored["Name"], "机器人");
    // The search index is derived from the Chinese name, and the head image is stored by file name
    // only.
    EXPECT_EQ(stored["SearchIndex"], "jiqiren");
    EXPECT_EQ(stored["HeaderSrc"], "helper.png");
    EXPECT_EQ(stored["PublicNumberInfo"]["headerSrc"], "helper.png");
    EXPECT_EQ(stored["PublicNumberInfo"]["searchIndex"], "jiqiren");
    // The news account's head image was refused: no file.
    ASSERT_TRUE(waitUntil([&] { return service_.requestCount("/img/news.png") == 1; }));
    settle();
    // The refused image leaves no file, but news is still one of the two listed accounts.
    EXPECT_FALSE(fs::exists(manager_->imageCachePath() + "news.png"));
    EXPECT_EQ(manager_->getPublicNumberList().size(), 2u);

    // A card whose file is there is not fetched again, whatever its address.
    robots_->addCard(card("helper", "机器人", service_.url("/other/helper.png")));
    // Version -1 with the file already cached: the card is updated and returned, and its new
    // address is not fetched.
    EXPECT_EQ(manager_->updatePublicNumberCardByIds(Value::array({{{"robot_name", "helper"}, {"version", -1}}}), false)
                  .size(),
              1u);
    base::GlobalQueue::shared()->sync([] {});
    EXPECT_EQ(service_.requestCount("/other/helper.png"), 0u);

    // Unfollowing removes the stored account only when the service agrees.
    EXPECT_TRUE(manager_->cancelFocusOnPublicNumberId("news"));
    EXPECT_TRUE(db().getPublicNumberCardByJId(std::string("news@localhost")).is_null());
    // errcode 3 is a refusal: the call fails and helper's card stays.
    service_.setResponse("POST", P::kUserRobot, StandInResponse::json(R"({"errcode":3})"));
    EXPECT_FALSE(manager_->cancelFocusOnPublicNumberId("helper"));
    EXPECT_FALSE(db().getPublicNumberCardByJId(std::string(kRobot)).is_null());
    // An empty list drops every stored account.
    service_.setResponse("POST", P::kUserRobot, StandInResponse::json(R"({"errcode":0,"data":[]})"));
    manager_->updatePublicNumberList();
    EXPECT_EQ(manager_->getPublicNumberList().size(), 0u);

    std::vector<std::string> events;
    for (const auto& e : manager_->logEvents()) {
        // Each logged event's edata is JSON, with its name in d and its type t equal to 2.
        const Value data = Value::parse(e["edata"].get<std::string>());
        events.push_back(data["d"]);
        EXPECT_EQ(data["t"], 2);
    }
    // Four follow calls log three AddRobotUser events. The other counts cover the two unfollows,
    // the two list updates and at least two card updates.
    EXPECT_EQ(std::count(events.begin(), events.end(), "AddRobotUser"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "DelRobotUser"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "UpdateNumList"), 2);
    EXPECT_GE(std::count(events.begin(), events.end(), "UpdateNumCards"), 2);
}

TEST_F(ImPublicNumber, CardRepliesWithoutCards) {
    // errcode 0 without data, or with entries that hold no card, yields an empty array.
    service_.setResponse("POST", P::kGetRobot, StandInResponse::json(R"({"errcode":0})"));
    EXPECT_EQ(manager_->updatePublicNumberCardByIds(Value::array(), true), Value::array());
    service_.setResponse("POST", P::kGetRobot,
                         StandInResponse::json(R"({"errcode":0,"data":[{"rbt_ver":"3"},{"x":1}]})"));
    EXPECT_EQ(manager_->updatePublicNumberCardByIds(Value::array(), true), Value::array());
    // A nonzero errcode, or no errcode at all, yields null; none of these replies stores an
    // account.
    service_.setResponse("POST", P::kGetRobot, StandInResponse::json(R"({"errcode":5,"data":[]})"));
    EXPECT_TRUE(manager_->updatePublicNumberCardByIds(Value::array(), true).is_null());
    service_.setResponse("POST", P::kGetRobot, StandInResponse::json(R"({})"));
    EXPECT_TRUE(manager_->updatePublicNumberCardByIds(Value::array(), true).is_null());
    EXPECT_EQ(manager_->getPublicNumberList().size(), 0u);
}

TEST_F(ImPublicNumber, SearchRecommendAndRegister) {
    robots_->addCard(card("helper", "机器人助手", ""));
    robots_->addCard(card("news", "新闻", ""));
    const Value found = manager_->searchRobotByKeyStr("助手");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["rbt_body"]["robotEnName"], "helper");
    // Search posts the keyword with type "1".
    EXPECT_EQ(Value::parse(service_.requests(P::kSearchRobot)[0].body), (Value{{"keyword", "助手"}, {"type", "1"}}));
    EXPECT_EQ(manager_->recommendRobot().size(), 2u);
    manager_->registerPublicNumber();
    // Registration posts the manager's own robot card, which then shows up as a third
    // recommendation.
    EXPECT_EQ(Value::parse(service_.requests(P::kRegisterRobot)[0].body), KX_IMManager::getZarvoRobotDic());
    EXPECT_EQ(manager_->recommendRobot().size(), 3u);
    // A file name that steps out of the folder with ".." returns no image.
    EXPECT_EQ(manager_->getPublicNumberHeaderImageByFileName("../secret"), nullptr);
}

TEST_F(ImPublicNumber, AReviewAccountSendsNothingButRegistration) {
    // The reserved name "Alice" matches the signed-in "alice", so the match ignores case here.
    manager_->setReservedAccounts({"Alice"});
    // Requests are cleared so that only the calls below are counted.
    service_.clearRequests();
    EXPECT_FALSE(manager_->focusOnPublicNumberId(std::string("helper")));
    EXPECT_FALSE(manager_->cancelFocusOnPublicNumberId("helper"));
    manager_->updatePublicNumberList();
    EXPECT_TRUE(manager_->updatePublicNumberCardByIds(Value::array(), true).is_null());
    EXPECT_TRUE(manager_->searchRobotByKeyStr("a").is_null());
    EXPECT_TRUE(manager_->recommendRobot().is_null());
    manager_->registerPublicNumber();
    // Of all the calls above, only registration reached the service.
    auto sent = service_.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].path, P::kRegisterRobot);
}

}  // namespace public_number_test
