// With no open database (never opened, open failed, or closed at logout)
// every read of the store answers none: no list, no row, NO, 0.
#include "StoreTestSupport.h"

#include <functional>

namespace {

using OptString = IMDataManager::OptString;

// Pairs a read's name, printed when the read fails, with a call that can be made on any manager,
// so both tests below run the same list of reads.
struct ClosedRead {
    const char* name;
    // The read's answer as a value: null for none, a number, a boolean or
    // the list or row it gave.
    std::function<base::Value(IMDataManager&)> read;
};

// An absent optional becomes null. A present string stays a string and so never counts as none.
base::Value text(const OptString& s) { return s ? base::Value(*s) : base::Value(); }

// kUser and kJid match the user, session and message that the first test inserts, so in that test
// the reads keyed by them target rows that exist.
const OptString kUser = std::string("bob");
const OptString kJid = std::string("bob@example.com");
const OptString kRoom = std::string("room@conference.example.com");

// Built once, on the first call. Each lambda takes the manager by reference, so the same entry
// works on the fixture's store and on a local manager. Booleans and numbers are wrapped in
// base::Value, and optional strings go through text(). A read is covered only if it has an entry
// here.
const std::vector<ClosedRead>& closedReads() {
    static const std::vector<ClosedRead> reads = {
        {"getUserHeaderSrcByUserId", [](IMDataManager& s) { return text(s.getUserHeaderSrcByUserId(kJid)); }},
        {"selectUserByID", [](IMDataManager& s) { return s.selectUserByID(kUser); }},
        {"selectUserByJID", [](IMDataManager& s) { return s.selectUserByJID(kJid); }},
        {"selectUserByIndex", [](IMDataManager& s) { return s.selectUserByIndex(kUser); }},
        {"selectXmppIdList", [](IMDataManager& s) { return s.selectXmppIdList(); }},
        {"selectUserIdList", [](IMDataManager& s) { return s.selectUserIdList(); }},
        {"selectUserListBySearchStr", [](IMDataManager& s) { return s.selectUserListBySearchStr(kUser); }},
        {"selectUserListBySearchStrInGroup",
         [](IMDataManager& s) { return s.selectUserListBySearchStrInGroup(kUser, kRoom); }},
        {"selectUsersDicByXmppIds", [](IMDataManager& s) { return s.selectUsersDicByXmppIds({*kJid}); }},
        {"selectUserListByUserIds", [](IMDataManager& s) { return s.selectUserListByUserIds({*kUser}); }},
        {"checkExitsUser", [](IMDataManager& s) { return base::Value(s.checkExitsUser()); }},
        {"getGroupList", [](IMDataManager& s) { return s.getGroupList(); }},
        {"getGroupCardByGroupId", [](IMDataManager& s) { return s.getGroupCardByGroupId(kRoom); }},
        {"getGroupVCardByGroupIds", [](IMDataManager& s) { return s.getGroupVCardByGroupIds({*kRoom}); }},
        {"getGroupHeaderSrc", [](IMDataManager& s) { return text(s.getGroupHeaderSrc(kRoom)); }},
        {"checkGroup", [](IMDataManager& s) { return base::Value(s.checkGroup(kRoom)); }},
        {"getGroupListMsgMaxTime", [](IMDataManager& s) { return s.getGroupListMsgMaxTime(); }},
        {"getGroupMemberInfoByJid", [](IMDataManager& s) { return s.getGroupMemberInfoByJid(kJid, kRoom); }},
        {"checkGroupMember", [](IMDataManager& s) { return base::Value(s.checkGroupMember(kUser, kRoom)); }},
        {"getGroupMember", [](IMDataManager& s) { return s.getGroupMember(kRoom); }},
        {"getPirunGroupMember", [](IMDataManager& s) { return s.getPirunGroupMember(kRoom); }},
        {"getGroupMemberBySearchStr", [](IMDataManager& s) { return s.getGroupMemberBySearchStr(kRoom, kUser); }},
        {"getPirunGroupMemberBySearchStr",
         [](IMDataManager& s) { return s.getPirunGroupMemberBySearchStr(kRoom, kUser); }},
        {"checkMsgId", [](IMDataManager& s) { return base::Value(s.checkMsgId(std::string("m1"))); }},
        {"getMinMsgTimeStampByXmppId", [](IMDataManager& s) { return base::Value(s.getMinMsgTimeStampByXmppId(kJid)); }},
        {"getMaxMsgTimeStampByXmppId", [](IMDataManager& s) { return base::Value(s.getMaxMsgTimeStampByXmppId(kJid)); }},
        {"lastestMessageTime", [](IMDataManager& s) { return base::Value(s.lastestMessageTime()); }},
        {"lastestMessageTimeWithNotMessageState",
         [](IMDataManager& s) { return base::Value(s.lastestMessageTimeWithNotMessageState(1)); }},
        {"getLastMsgIdByJid", [](IMDataManager& s) { return text(s.getLastMsgIdByJid(kJid)); }},
        {"getMgsListBySessionId", [](IMDataManager& s) { return s.getMgsListBySessionId(kJid); }},
        {"getMgsListBySessionIdWithLimitWihtOffset",
         [](IMDataManager& s) { return s.getMgsListBySessionIdWithLimitWihtOffset(kJid, 20, 0); }},
        {"getNotReadMsgListForUserId", [](IMDataManager& s) { return s.getNotReadMsgListForUserId(kJid); }},
        {"getMsgsByMsgType", [](IMDataManager& s) { return s.getMsgsByMsgType(1); }},
        {"getMsgsByMsgId", [](IMDataManager& s) { return s.getMsgsByMsgId(std::string("m1")); }},
        {"getMsgIdsByMsgState", [](IMDataManager& s) { return s.getMsgIdsByMsgState(0, 1); }},
        {"getNotReaderMsgCountByDidReadState",
         [](IMDataManager& s) { return base::Value(s.getNotReaderMsgCountByDidReadState(16, 1)); }},
        {"getNotReaderMsgCountByJid",
         [](IMDataManager& s) { return base::Value(s.getNotReaderMsgCountByJid(kJid, 16, 1)); }},
        {"getNotReaderMsgCount", [](IMDataManager& s) { return base::Value(s.getNotReaderMsgCount()); }},
        {"searchMsgHistoryWithKey", [](IMDataManager& s) { return s.searchMsgHistoryWithKey(kUser); }},
        {"searchMsgIdWithKey", [](IMDataManager& s) { return s.searchMsgIdWithKey(kUser, kJid); }},
        {"existsMessageUsers", [](IMDataManager& s) { return s.existsMessageUsers(); }},
        {"getSessionListWithSingleChatType", [](IMDataManager& s) { return s.getSessionListWithSingleChatType(1); }},
        {"getPSessionListWithSingleChatType",
         [](IMDataManager& s) { return s.getPSessionListWithSingleChatType(1); }},
        {"getChatSessionWithUserId", [](IMDataManager& s) { return s.getChatSessionWithUserId(kJid); }},
        {"getChatSessionWithUserIdChatType",
         [](IMDataManager& s) { return s.getChatSessionWithUserIdChatType(kJid, 1); }},
        {"getGroupSessionList", [](IMDataManager& s) { return s.getGroupSessionList(); }},
        {"getRecentContacts", [](IMDataManager& s) { return s.getRecentContacts(); }},
        {"getPublicNumberVersionList", [](IMDataManager& s) { return s.getPublicNumberVersionList(); }},
        {"getPublicNumberList", [](IMDataManager& s) { return s.getPublicNumberList(); }},
        {"searchPublicNumberListByKeyStr", [](IMDataManager& s) { return s.searchPublicNumberListByKeyStr(kUser); }},
        {"getPublicNumberCardByJId", [](IMDataManager& s) { return s.getPublicNumberCardByJId(kJid); }},
        {"checkPublicNumberMsgById",
         [](IMDataManager& s) { return base::Value(s.checkPublicNumberMsgById(std::string("m1"))); }},
        {"getMsgListByPublicNumberId", [](IMDataManager& s) { return s.getMsgListByPublicNumberId(kJid, 20, 0, {}); }},
        {"getFSMsgListByXmppId", [](IMDataManager& s) { return s.getFSMsgListByXmppId(kRoom); }},
        {"getFSMsgListByReplyMsgId", [](IMDataManager& s) { return s.getFSMsgListByReplyMsgId(std::string("m1")); }},
        {"getNotReadMsgListWithMsgState", [](IMDataManager& s) { return s.getNotReadMsgListWithMsgState(16, 1); }},
        {"selectFriendList", [](IMDataManager& s) { return s.selectFriendList(); }},
        {"selectFriendInfoWithUserId", [](IMDataManager& s) { return s.selectFriendInfoWithUserId(kUser); }},
        {"selectFriendInfoWithXmppId", [](IMDataManager& s) { return s.selectFriendInfoWithXmppId(kJid); }},
        {"getFriendListMaxIncrementVersion",
         [](IMDataManager& s) { return base::Value(s.getFriendListMaxIncrementVersion()); }},
        {"selectFriendNotifys", [](IMDataManager& s) { return s.selectFriendNotifys(); }},
        {"getLastFriendNotify", [](IMDataManager& s) { return s.getLastFriendNotify(); }},
        {"getMaxTimeFriendNotify", [](IMDataManager& s) { return base::Value(s.getMaxTimeFriendNotify()); }},
    };
    return reads;
}

// None as the read's own type gives it: null, false or 0.
bool isNone(const base::Value& v) {
    // An empty list or row is not none, so reads that return lists and rows must answer null.
    // Numbers compare as double, so 0 and 0.0 count as none and -1 does not.
    return v.is_null() || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0);
}

class ClosedStoreTest : public StoreTest {};

// The rows are inserted first so that the test passes only if closing the store, rather than
// missing data, makes the reads answer none.
TEST_F(ClosedStoreTest, EveryReadAnswersNoneAfterTheStoreIsClosed) {
    // Something to find, had the database still been open.
    store_->insertUserInfoWihtUserId(kUser, std::string("Bob"), std::nullopt, std::nullopt, nullptr);
    // The session and message m1 at time 100 give the session, message and time reads something
    // they would have found.
    store_->insertSessionWithSessionId(kJid, kUser, std::string("m1"), 100, 1);
    store_->insertMessageWihtMsgId(std::string("m1"), kJid, kUser, std::string("alice"), std::string("hi"), 0, 1,
                                   0, 1, 100, 0);
    // Every read below runs after this close.
    store_->closeDataBase();
    // Each read is made on the closed manager. EXPECT keeps going after a failure, so every read
    // that answers something is reported, not just the first.
    for (const auto& r : closedReads()) {
        const base::Value answer = r.read(*store_);
        // dump() prints the answer in the failure, next to the read's name.
        EXPECT_TRUE(isNone(answer)) << r.name << " answered " << answer.dump();
    }
}

TEST_F(ClosedStoreTest, EveryReadAnswersNoneWhenTheFileCannotBeOpened) {
    store_->closeDataBase();
    // The path lies under a folder that does not exist, and the next line checks that no database
    // was opened.
    IMDataManager unopened(home_.path() + "/no-such-folder/x@example.com/data.dat");
    // ASSERT rather than EXPECT: with a database open, the loop would not be testing the unopened
    // case, so the test stops here.
    ASSERT_EQ(unopened.dbInstance(), nullptr);
    // The same reads as in the first test, now made on a manager whose open failed.
    for (const auto& r : closedReads()) {
        const base::Value answer = r.read(unopened);
        EXPECT_TRUE(isNone(answer)) << r.name << " answered " << answer.dump();
    }
}

}  // namespace
