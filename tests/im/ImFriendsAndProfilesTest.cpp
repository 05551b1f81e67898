// Customer profiles and signatures from the stand-in, friend requests
// synced over HTTP, the two friend events, drafts and the service ticket.
#include "ImSyncFixture.h"

#include "im/manager/ImNotifications.h"

#include "service/ServicePaths.h"

#include "store/BuildSettings.h"
#include "store/ZarvoUserCacheManager.h"

#include "base/Keychain.h"

#include "xmpp/facade/XmppEventType.h"

#include <filesystem>
#include <fstream>

namespace {

using base::Value;
namespace N = ImNotifications;
namespace P = ServicePaths;

class ImProfiles : public ImSyncFixture {
protected:
    void SetUp() override {
        ImSyncFixture::SetUp();
        // Requests from sign-in are cleared so that each test counts only its own calls.
        signIn();
        service_.clearRequests();
        // Dave's profile points at a picture the service serves, so that storing the profile also
        // fetches the head image.
        accounts_->setFile("/file/pic/dave.jpg", "dave's picture");
        accounts_->setProfile("dave", Value{{"username", "dave"}, {"nickname", "Dave"}, {"webname", "Dave the Buyer"},
                                            {"imageurl", service_.url("/file/pic/dave.jpg")}, {"suppliername", "Shop"}});
    }
    std::string cacheFile(const std::string& name) const {
        // Head images are cached per signed-in account under Documents/<jid>/imageCache.
        return home_.path() + "/Documents/alice@localhost/imageCache/" + name;
    }
};

TEST_F(ImProfiles, ACustomerProfileIsStoredWithItsHeadImageAndAnnounced) {
    NotificationLog log({N::kUpdateUserCard});
    const Value byJid = manager_->getPirunUserInfoForUser(jid("dave"));
    // A full jid and a bare user id both resolve to the same user: each sends strid=dave and
    // returns the same profile.
    const Value byId = manager_->getPirunUserInfoForUser("dave");
    EXPECT_EQ(byJid["nickname"], "Dave");
    EXPECT_EQ(byId, byJid);
    const auto asked = requestsTo(P::kGetUserVcardInfo);
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& r : asked) {
        EXPECT_EQ(r.rawQuery, "v=1.0.7&p=iphone");
        EXPECT_EQ(r.body, "u=alice&k=K-1&strid=dave");
    }
    const Value row = manager_->getUserInfoByUserId(jid("dave"));
    // The row takes Name from webname and DescInfo from suppliername, and it stores only the
    // image's file name as HeaderScr.
    EXPECT_EQ(row["Name"], "Dave the Buyer");
    EXPECT_EQ(row["DescInfo"], "Shop");
    EXPECT_EQ(row["HeaderScr"], "dave.jpg");
    std::ifstream file(cacheFile("dave.jpg"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "dave's picture");
    // Each of the two lookups posts one update, carrying the looked-up jid.
    ASSERT_TRUE(log.waitFor(N::kUpdateUserCard, 2));
    EXPECT_EQ(log.named(N::kUpdateUserCard)[0].object, jid("dave"));

    // A profile of somebody else than asked writes no image and no row.
    accounts_->setProfile("erin", Value{{"username", "dave"}, {"nickname", "Not Erin"},
                                        {"imageurl", service_.url("/file/pic/dave.jpg")}});
    // The cached image is overwritten first, so that a rewrite by the mismatched profile would
    // show.
    std::ofstream(cacheFile("dave.jpg")) << "dave's own";
    EXPECT_EQ(manager_->getPirunUserInfoForUser("erin")["nickname"], "Not Erin");
    EXPECT_TRUE(manager_->getUserInfoByUserId(jid("erin")).is_null());
    std::ifstream kept(cacheFile("dave.jpg"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "dave's own");
    // Nobody known: nothing.
    EXPECT_TRUE(manager_->getPirunUserInfoForUser("ghost").is_null());
}

TEST_F(ImProfiles, SignaturesAreCachedWithTheNewerVersion) {
    manager_->updateUserSignatureForUser(ownJid(), "on holiday");
    const auto set = requestsTo(P::kSetUserProfile);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].rawQuery, "u=alice&k=K-1");
    EXPECT_EQ(json(set[0]), (Value{{"user", "alice"}, {"mood", "on holiday"}}));
    // The cache entry for a user holds U (user), V (version) and M (mood); a successful update
    // stores version "1" here.
    EXPECT_EQ(settings().appObjectForKey("kUsersVCardInfo")[ownJid()],
              (Value{{"U", "alice"}, {"V", "1"}, {"M", "on holiday"}}));

    accounts_->setUser("alice", Value::object());
    const auto all = manager_->getUserProfileForUserIds({ownJid(), jid("bob")});
    ASSERT_TRUE(all);
    // Each user is asked with the version already cached: "1" for alice and "0" for bob, who has
    // no entry.
    EXPECT_EQ(json(requestsTo(P::kGetUserProfile)[0]),
              Value::array({Value{{"user", "alice"}, {"version", "1"}}, Value{{"user", "bob"}, {"version", "0"}}}));
    EXPECT_EQ((*all)[ownJid()]["M"], "on holiday");

    // A refused update keeps the cache as it was.
    service_.setResponse("POST", P::kSetUserProfile, StandInResponse::json(R"({"ret":false,"data":{"version":"9"}})"));
    manager_->updateUserSignatureForUser(ownJid(), "back");
    EXPECT_EQ(settings().appObjectForKey("kUsersVCardInfo")[ownJid()]["M"], "on holiday");
}

TEST_F(ImProfiles, TheServiceTicketIsKeptInTheKeychainNotTheSettings) {
    base::Keychain::shared().set(BuildSettings::kKeychainService, "kMZPCookie", R"({"ticket":"T-1"})");
    // The ticket is read from the keychain entry, parsed as JSON, and never copied into the
    // settings.
    EXPECT_EQ(manager_->getMZPForPirun(), (Value{{"ticket", "T-1"}}));
    EXPECT_TRUE(settings().appObjectForKey("kMZPCookie").is_null());
    manager_->removeMZPForPirun();
    EXPECT_FALSE(base::Keychain::shared().get(BuildSettings::kKeychainService, "kMZPCookie"));
}

TEST_F(ImProfiles, AProductNoteIsStoredAsSentWithItsId) {
    auto note = manager_->sendNoteToUserId(jid("dave"), std::string("shop"), std::string("1"), std::nullopt,
                                           std::string("10.0.0.1"), Value{{"sku", 7}});
    const Value stored = row(note->messageId());
    // A product note is stored as type -11 with direction 0, outgoing, and its content is the JSON
    // of its fields.
    EXPECT_EQ(stored["MsgType"], -11);
    // (Its state: sent, or failed once the unconnected stream reports it.)
    EXPECT_EQ(stored["MsgDirection"], 0);
    EXPECT_EQ(Value::parse(stored["Content"].get<std::string>()),
              (Value{{"bu", "shop"}, {"type", "1"}, {"ip", "10.0.0.1"}, {"data", {{"sku", 7}}}}));
}

class ImFriendRequests : public ImProfiles {};

TEST_F(ImFriendRequests, RequestsSinceTheNewestStoredOneAreStoredWaiting) {
    // Bob already has a stored card and dave has a profile, so both requests are stored; ghost
    // resolves to nobody and is dropped.
    db().bulkUpdateUserCardsV2(Value::array({Value{{"U", "bob"}, {"X", jid("bob")}, {"N", "Bob"}, {"I", "x"}, {"V", "1"}}}));
    accounts_->setUser("alice", Value{{"invites", Value::array({Value{{"I", "bob"}, {"B", "hi, Bob here"}, {"T", 1700000100}},
                                                                Value{{"I", "dave"}, {"B", "Dave here"}, {"T", 1700000200}},
                                                                Value{{"I", "ghost"}, {"B", "??"}, {"T", 1700000300}}})}});
    NotificationLog log({N::kNotificationSessionListUpdate});
    manager_->updateFriendInviteList();
    const auto asked = requestsTo(P::kGetInviteInfo);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rawQuery, serverQuery());
    EXPECT_EQ(asked[0].header("content-type"), std::optional<std::string>("application/json"));
    // With no stored request, the sync asks from time 0.
    EXPECT_EQ(json(asked[0]), (Value{{"user", "alice"}, {"time", 0}}));
    const Value requests = db().selectFriendNotifys();
    ASSERT_EQ(requests.size(), 2u);  // the ghost could not be found
    for (const auto& r : requests) {
        EXPECT_EQ(r["State"], 0);
        if (r["UserId"] == "bob") EXPECT_EQ(r["UserInfo"], "hi, Bob here");
    }
    ASSERT_TRUE(log.waitFor(N::kNotificationSessionListUpdate));

    // The next sync asks from the newest request; an empty list is still news.
    log.clear();
    accounts_->setUser("alice", Value{{"invites", Value::array()}});
    manager_->updateFriendInviteList();
    // The newest stored request is dave's at 1700000200; ghost's later time was never stored, so
    // it does not count.
    EXPECT_EQ(json(requestsTo(P::kGetInviteInfo)[1])["time"], 1700000200);
    ASSERT_TRUE(log.waitFor(N::kNotificationSessionListUpdate));
    // A failed sync stores and posts nothing.
    log.clear();
    // A nonzero errcode is a failed sync: nothing is stored and no list update is posted.
    service_.setResponse("POST", P::kGetInviteInfo, StandInResponse::json(R"({"errcode":1,"data":[]})"));
    manager_->updateFriendInviteList();
    settleAll();
    EXPECT_EQ(log.count(N::kNotificationSessionListUpdate), 0u);
}

TEST_F(ImFriendRequests, TheFriendEventsStoreFriendsAndRequests) {
    NotificationLog log({N::kFriendPresence, N::kNotificationSessionListUpdate});
    const Value refused{{"from", jid("dave")}, {"to", ownJid()}, {"direction", 1}, {"result", "refused"}, {"reason", ""}};
    // A refused answer is still posted with the event's fields unchanged, but it stores no friend.
    raise(XmppEventFriendPresence, refused);
    ASSERT_TRUE(log.waitFor(N::kFriendPresence));
    settleAll();
    EXPECT_TRUE(db().selectFriendInfoWithXmppId(jid("dave")).is_null());
    EXPECT_EQ(log.named(N::kFriendPresence)[0].userInfo, refused);

    Value accepted = refused;
    accepted["result"] = "success";
    raise(XmppEventFriendPresence, accepted);
    // An accepted answer stores dave as a friend, with the name taken from his profile.
    ASSERT_TRUE(waitUntil([&] { return !db().selectFriendInfoWithXmppId(jid("dave")).is_null(); }));
    EXPECT_EQ(db().selectFriendInfoWithXmppId(jid("dave"))["Name"], "Dave");

    // A request to me replaces an answered one and waits again.
    db().insertFriendNotifyWihtUserId(std::string("dave"), jid("dave"), std::string("Dave"), std::string(),
                                      std::string(), std::string(), Value("old"), 0, 1, 1);
    raise(XmppEventFriendValidation, Value{{"from", jid("dave")}, {"body", "let's be friends"}});
    ASSERT_TRUE(waitUntil([&] {
        const Value r = db().selectFriendNotifys();
        return r.is_array() && r.size() == 1 && r[0]["State"] == 0;
    }));
    EXPECT_EQ(db().selectFriendNotifys()[0]["UserInfo"], "let's be friends");
    manager_->refusedFriendRequestWithXmppId(jid("dave"));
    // Refusing sets the stored request's state to 2.
    EXPECT_EQ(db().selectFriendNotifys()[0]["State"], 2);
}

TEST_F(ImFriendRequests, DraftsAreKeptPerUser) {
    manager_->setNotSendText(std::string("half a thought"), Value(), jid("bob"));
    // A draft is returned with its text and an empty inputItems array when none was given.
    EXPECT_EQ(manager_->getNotSendTextByJid(jid("bob")),
              (Value{{"text", "half a thought"}, {"inputItems", Value::array()}}));
    EXPECT_EQ(settings().userObjectForKey("kNotSendTextDic")[jid("bob")]["text"], "half a thought");
    // Empty text removes the draft, even when input items are passed.
    manager_->setNotSendText(std::string(""), Value::array({1}), jid("bob"));
    EXPECT_TRUE(manager_->getNotSendTextByJid(jid("bob")).is_null());
    // An empty jid stores nothing at all.
    manager_->setNotSendText(std::string("x"), Value(), "");
    EXPECT_TRUE(settings().userObjectForKey("kNotSendTextDic").empty());
    EXPECT_EQ(manager_->getDownloadFilePath(), std::optional<std::string>(manager_->imageCachePath()));
}

}  // namespace
