// With no open database (never opened, open failed, or closed at logout)
// every read of the store answers none: no list, no row, NO, 0.
#include "StoreTestSupport.h"

#include <functional>

namespace {

using OptString = IMDataManager::OptString;

struct ClosedRead {
    const char* name;
    // The read's answer as a value: null for none, a number, a boolean or
    // the list or row it gave.
    std::function<base::Value(IMDataManager&)> read;
};

base::Value text(const OptString& s) { return s ? base::Value(*s) : base::Value(); }

const OptString kClosedUser = std::string("bob");
const OptString kClosedJid = std::string("bob@example.com");
const OptString kClosedRoom = std::string(kRoom);

const std::vector<ClosedRead>& closedReads() {
    static const std::vector<ClosedRead> reads = {
        {"getUserHeaderSrcByUserId", [](IMDataManager& s) { return text(s.getUserHeaderSrcByUserId(kClosedJid)); }},
        {"selectUserByID", [](IMDataManager& s) { return s.selectUserByID(kClosedUser); }},
        {"selectUserByJID", [](IMDataManager& s) { return s.selectUserByJID(kClosedJid); }},
        {"selectUserByIndex", [](IMDataManager& s) { return s.selectUserByIndex(kClosedUser); }},
        {"selectXmppIdList", [](IMDataManager& s) { return s.selectXmppIdList(); }},
        {"selectUserIdList", [](IMDataManager& s) { return s.selectUserIdList(); }},
        {"selectUserListBySearchStr", [](IMDataManager& s) { return s.selectUserListBySearchStr(kClosedUser); }},
        {"selectUserListBySearchStrInGroup",
         [](IMDataManager& s) { return s.selectUserListBySearchStrInGroup(kClosedUser, kClosedRoom); }},
        {"selectUsersDicByXmppIds", [](IMDataManager& s) { return s.selectUsersDicByXmppIds({*kClosedJid}); }},
        {"selectUserListByUserIds", [](IMDataManager& s) { return s.selectUserListByUserIds({*kClosedUser}); }},
        {"checkExitsUser", [](IMDataManager& s) { return base::Value(s.checkExitsUser()); }},
        {"getGroupList", [](IMDataManager& s) { return s.getGroupList(); }},
        {"getGroupCardByGroupId", [](IMDataManager& s) { return s.getGroupCardByGroupId(kClosedRoom); }},
        {"getGroupVCardByGroupIds", [](IMDataManager& s) { return s.getGroupVCardByGroupIds({*kClosedRoom}); }},
        {"getGroupHeaderSrc", [](IMDataManager& s) { return text(s.getGroupHeaderSrc(kClosedRoom)); }},
        {"checkGroup", [](IMDataManager& s) { return base::Value(s.checkGroup(kClosedRoom)); }},
        {"getGroupListMsgMaxTime", [](IMDataManager& s) { return s.getGroupListMsgMaxTime(); }},
        {"getGroupMemberInfoByJid", [](IMDataManager& s) { return s.getGroupMemberInfoByJid(kClosedJid, kClosedRoom); }},
        {"checkGroupMember", [](IMDataManager& s) { return base::Value(s.checkGroupMember(kClosedUser, kClosedRoom)); }},
        {"getGroupMember", [](IMDataManager& s) { return s.getGroupMember(kClosedRoom); }},
        {"getPirunGroupMember", [](IMDataManager& s) { return s.getPirunGroupMember(kClosedRoom); }},
        {"getGroupMemberBySearchStr", [](IMDataManager& s) { return s.getGroupMemberBySearchStr(kClosedRoom, kClosedUser); }},
        {"getPirunGroupMemberBySearchStr",
         [](IMDataManager& s) { return s.getPirunGroupMemberBySearchStr(kClosedRoom, kClosedUser); }},
        {"checkMsgId", [](IMDataManager& s) { return base::Value(s.checkMsgId(std::string("m1"))); }},
        {"getMinMsgTimeStampByXmppId", [](IMDataManager& s) { return base::Value(s.getMinMsgTimeStampByXmppId(kClosedJid)); }},
        {"getMaxMsgTimeStampByXmppId", [](IMDataManager& s) { return base::Value(s.getMaxMsgTimeStampByXmppId(kClosedJid)); }},
        {"lastestMessageTime", [](IMDataManager& s) { return base::Value(s.lastestMessageTime()); }},
        {"lastestMessageTimeWithNotMessageState",
         [](IMDataManager& s) { return base::Value(s.lastestMessageTimeWithNotMessageState(1)); }},
        {"getLastMsgIdByJid", [](IMDataManager& s) { return text(s.getLastMsgIdByJid(kClosedJid)); }},
        {"getMgsListBySessionId", [](IMDataManager& s) { return s.getMgsListBySessionId(kClosedJid); }},
        {"getMgsListBySessionIdWithLimitWihtOffset",
         [](IMDataManager& s) { return s.getMgsListBySessionIdWithLimitWihtOffset(kClosedJid, 20, 0); }},
        {"getNotReadMsgListForUserId", [](IMDataManager& s) { return s.getNotReadMsgListForUserId(kClosedJid); }},
        {"getMsgsByMsgType", [](IMDataManager& s) { return s.getMsgsByMsgType(1); }},
        {"getMsgsByMsgId", [](IMDataManager& s) { return s.getMsgsByMsgId(std::string("m1")); }},
        {"getMsgIdsByMsgState", [](IMDataManager& s) { return s.getMsgIdsByMsgState(0, 1); }},
        {"getNotReaderMsgCountByDidReadState",
         [](IMDataManager& s) { return base::Value(s.getNotReaderMsgCountByDidReadState(16, 1)); }},
        {"getNotReaderMsgCountByJid",
         [](IMDataManager& s) { return base::Value(s.getNotReaderMsgCountByJid(kClosedJid, 16, 1)); }},
        {"getNotReaderMsgCount", [](IMDataManager& s) { return base::Value(s.getNotReaderMsgCount()); }},
        {"searchMsgHistoryWithKey", [](IMDataManager& s) { return s.searchMsgHistoryWithKey(kClosedUser); }},
        {"searchMsgIdWithKey", [](IMDataManager& s) { return s.searchMsgIdWithKey(kClosedUser, kClosedJid); }},
        {"existsMessageUsers", [](IMDataManager& s) { return s.existsMessageUsers(); }},
        {"getSessionListWithSingleChatType", [](IMDataManager& s) { return s.getSessionListWithSingleChatType(1); }},
        {"getPSessionListWithSingleChatType",
         [](IMDataManager& s) { return s.getPSessionListWithSingleChatType(1); }},
        {"getChatSessionWithUserId", [](IMDataManager& s) { return s.getChatSessionWithUserId(kClosedJid); }},
        {"getChatSessionWithUserIdChatType",
         [](IMDataManager& s) { return s.getChatSessionWithUserIdChatType(kClosedJid, 1); }},
        {"getGroupSessionList", [](IMDataManager& s) { return s.getGroupSessionList(); }},
        {"getRecentContacts", [](IMDataManager& s) { return s.getRecentContacts(); }},
        {"getPublicNumberVersionList", [](IMDataManager& s) { return s.getPublicNumberVersionList(); }},
        {"getPublicNumberList", [](IMDataManager& s) { return s.getPublicNumberList(); }},
        {"searchPublicNumberListByKeyStr", [](IMDataManager& s) { return s.searchPublicNumberListByKeyStr(kClosedUser); }},
        {"getPublicNumberCardByJId", [](IMDataManager& s) { return s.getPublicNumberCardByJId(kClosedJid); }},
        {"checkPublicNumberMsgById",
         [](IMDataManager& s) { return base::Value(s.checkPublicNumberMsgById(std::string("m1"))); }},
        {"getMsgListByPublicNumberId", [](IMDataManager& s) { return s.getMsgListByPublicNumberId(kClosedJid, 20, 0, {}); }},
        {"getFSMsgListByXmppId", [](IMDataManager& s) { return s.getFSMsgListByXmppId(kClosedRoom); }},
        {"getFSMsgListByReplyMsgId", [](IMDataManager& s) { return s.getFSMsgListByReplyMsgId(std::string("m1")); }},
        {"getNotReadMsgListWithMsgState", [](IMDataManager& s) { return s.getNotReadMsgListWithMsgState(16, 1); }},
        {"selectFriendList", [](IMDataManager& s) { return s.selectFriendList(); }},
        {"selectFriendInfoWithUserId", [](IMDataManager& s) { return s.selectFriendInfoWithUserId(kClosedUser); }},
        {"selectFriendInfoWithXmppId", [](IMDataManager& s) { return s.selectFriendInfoWithXmppId(kClosedJid); }},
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
    return v.is_null() || (v.is_boolean() && !v.get<bool>()) || (v.is_number() && v.get<double>() == 0);
}

class ClosedStoreTest : public StoreTest {};

TEST_F(ClosedStoreTest, EveryReadAnswersNoneAfterTheStoreIsClosed) {
    // Something to find, had the database still been open.
    store_->insertUserInfoWihtUserId(kClosedUser, std::string("Bob"), std::nullopt, std::nullopt, nullptr);
    store_->insertSessionWithSessionId(kClosedJid, kClosedUser, std::string("m1"), 100, 1);
    store_->insertMessageWihtMsgId(std::string("m1"), kClosedJid, kClosedUser, std::string("alice"), std::string("hi"), 0, 1,
                                   0, 1, 100, 0);
    store_->closeDataBase();
    for (const auto& r : closedReads()) {
        const base::Value answer = r.read(*store_);
        EXPECT_TRUE(isNone(answer)) << r.name << " answered " << answer.dump();
    }
}

TEST_F(ClosedStoreTest, EveryReadAnswersNoneWhenTheFileCannotBeOpened) {
    store_->closeDataBase();
    IMDataManager unopened(home_.path() + "/no-such-folder/x@example.com/data.dat");
    ASSERT_EQ(unopened.dbInstance(), nullptr);
    for (const auto& r : closedReads()) {
        const base::Value answer = r.read(unopened);
        EXPECT_TRUE(isNone(answer)) << r.name << " answered " << answer.dump();
    }
}

}  // namespace
