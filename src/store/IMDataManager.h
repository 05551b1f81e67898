#pragma once
#include "base/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Database;
class DatabaseOperator;

// The per-user message and contact store: one SQLite file ("data.dat" in the
// user's folder), one shared store at a time. Every operation is one
// synchronous call that runs its statements inside one transaction on the
// database's queue "sqlite3_queue"; a call that fails half-way is rolled back.
//
// Results are base::Value: null for "none", an array for lists, an object for
// rows (a NULL column leaves its key out). With no open database, reads answer
// none / 0 / false and writes change nothing. Never call an operation from
// inside another one's block.
class IMDataManager {
public:
    using OptString = std::optional<std::string>;
    using IdList = std::vector<std::string>;
    using TypeList = std::vector<int>;

    // ---- opening, schema and versions ----------------------------------
    // The open store, or a new one on this path when none is open.
    static std::shared_ptr<IMDataManager> shareInstanceWihtDBPath(const std::string& path);
    // The open store, or nullptr.
    static std::shared_ptr<IMDataManager> shareInstance();
    // Opens the file and runs the schema when the "dbVersion" mark asks for
    // it. The mark is the folder's name and the leading digits of the build
    // version (AppBundle).
    explicit IMDataManager(const std::string& path);
    ~IMDataManager();

    void setDomain(const std::string& domain);
    std::shared_ptr<DatabaseOperator> dbInstance() const;
    const std::string& dbPath() const { return dbPath_; }
    // Creates every table and index that is missing and migrates older shapes.
    bool createDb(Database& db);
    // The indexes added for speed beside the schema (created on every open).
    struct LookupIndex {
        std::string name;
        std::string table;
        std::string columns;
    };
    static const std::vector<LookupIndex>& lookupIndexes();
    static void createLookupIndexes(Database& db);
    static void safeSaveForDic(base::Value& dic, const base::Value& object, const std::string& key);
    static std::string OriginalUUID();
    static std::string UUID();
    void removeAllMessages();
    // Forgets the shared store and closes its database.
    void closeDataBase();
    // Removes "dbVersion" so the next open runs the schema again.
    static void clearDataBaseCache();

    // ---- users ------------------------------------------------------------
    void clearUserDescInfo();
    void bulkUpdateUserSearchIndexs(const base::Value& list);
    void bulkInsertUserInfosNotSaveDescInfo(const base::Value& list);
    void InsertOrUpdateUserInfos(const base::Value& list);
    void bulkInsertUserInfos(const base::Value& list);
    void updateUser(const OptString& userId, const OptString& headerSrc, const base::Value& version);
    void bulkUpdateUserCardsV2(const base::Value& cards);
    void insertUserInfoWihtUserId(const OptString& userId, const OptString& name,
                                  const OptString& descInfo, const OptString& headSrc,
                                  const base::Value& userInfo);
    OptString getUserHeaderSrcByUserId(const OptString& jid);
    base::Value selectUserByID(const OptString& userId);
    base::Value selectUserByJID(const OptString& jid);
    base::Value selectUserByIndex(const OptString& text);
    base::Value selectXmppIdList();
    base::Value selectUserIdList();
    base::Value selectUserListBySearchStr(const OptString& text);
    base::Value selectUserListBySearchStrInGroup(const OptString& text, const OptString& groupJid);
    base::Value selectUsersDicByXmppIds(const IdList& jids);
    base::Value selectUserListByUserIds(const IdList& userIds);
    bool checkExitsUser();

    // ---- groups and members -------------------------------------------
    void bulkinsertGroups(const base::Value& rows);
    void insertGroupName(const OptString& groupId, const OptString& name);
    void insertGroup(const OptString& groupId);
    void bulkUpdateGroupCards(const base::Value& cards);
    void updateGroupWihtNickNameWithTopicWithDescWithHeaderSrcWithVersion(
        const OptString& groupId, const OptString& name, const OptString& topic,
        const OptString& desc, const OptString& headerSrc, const base::Value& version);
    void updateGroupWithTopic(const OptString& groupId, const OptString& topic);
    void updateGroupWihtNickName(const OptString& groupId, const OptString& name);
    void updateGroupWithDesc(const OptString& groupId, const OptString& desc);
    void updateGroupWithHeaderSrc(const OptString& groupId, const OptString& headerSrc);
    void clearGroupCardVersion();
    void deleteGroup(const OptString& groupId);
    base::Value getGroupList();
    base::Value getGroupCardByGroupId(const OptString& groupId);
    base::Value getGroupVCardByGroupIds(const IdList& groupIds);
    OptString getGroupHeaderSrc(const OptString& groupId);
    bool checkGroup(const OptString& groupId);
    base::Value getGroupListMsgMaxTime();
    void insertGroupMember(const base::Value& member, const OptString& groupId);
    void bulkInsertGroupMember(const base::Value& members, const OptString& groupId);
    base::Value getGroupMemberInfoByJid(const OptString& jid, const OptString& groupId);
    bool checkGroupMember(const OptString& nick, const OptString& groupId);
    base::Value getGroupMember(const OptString& groupId);
    base::Value getPirunGroupMember(const OptString& groupId);
    base::Value getGroupMemberBySearchStr(const OptString& groupId, const OptString& text);
    base::Value getPirunGroupMemberBySearchStr(const OptString& groupId, const OptString& text);
    void deleteGroupMemberWithGroupId(const OptString& groupId);
    void deleteGroupMemberJid(const OptString& jid, const OptString& groupId);
    void deleteGroupMember(const OptString& nick, const OptString& groupId);

    // ---- messages -------------------------------------------------------
    // Whether the row is in the store now (also when it was there already);
    // false when the write failed and was rolled back.
    bool insertMessageWihtMsgId(const OptString& msgId, const OptString& sessionId,
                                const OptString& from, const OptString& to,
                                const OptString& content, int platform, int msgType,
                                int msgState, int msgDirection, int64_t msgDate, int readedTag);
    void updateMessageWihtMsgId(const OptString& msgId, const OptString& sessionId,
                                const OptString& from, const OptString& to,
                                const OptString& content, int platform, int msgType,
                                int msgState, int msgDirection, int64_t msgDate, int readedTag,
                                int extendedFlag);
    void revokeMessageByMsgId(const OptString& msgId, const OptString& content, int msgType);
    void updateMessageWithExtendInfo(const OptString& extendInfo, const OptString& msgId);
    void updateMsgsContent(const OptString& content, const OptString& msgId);
    void updateMsgState(int state, const OptString& msgId);
    // Every message in one state moves to another; the ids of those it moved.
    std::vector<std::string> updateMessageFromState(int fromState, int toState);
    void updateMessageReadStateWithMsgId(const OptString& msgId);
    void updateMessageReadStateWithSessionId(const OptString& sessionId);
    void updateMsgIdToDidreadForNotReadMsgIdList(const IdList& notReadMsgIds,
                                                 const IdList& sourceMsgIds, int didReadState);
    void deleteMessageWithXmppId(const OptString& xmppId);
    void deleteMessageByMessageId(const OptString& msgId, const OptString& jid);
    bool checkMsgId(const OptString& msgId);
    void bulkInsertMessage(const base::Value& rows);
    void bulkInsertMessageWihtSessionId(const base::Value& rows, const OptString& sessionId);
    int64_t getMinMsgTimeStampByXmppId(const OptString& xmppId);
    int64_t getMaxMsgTimeStampByXmppId(const OptString& xmppId);
    int64_t lastestMessageTime();
    int64_t lastestMessageTimeWithNotMessageState(int64_t stateMask);
    OptString getLastMsgIdByJid(const OptString& jid);
    base::Value getMgsListBySessionId(const OptString& sessionId);
    base::Value getMgsListBySessionIdWithLimitWihtOffset(const OptString& sessionId, int limit,
                                                          int offset);
    base::Value getNotReadMsgListForUserId(const OptString& sessionId);
    base::Value getMsgsByMsgType(int msgType);
    base::Value getMsgsByMsgId(const OptString& msgId);
    base::Value getMsgIdsByMsgState(int state, int direction);
    int getNotReaderMsgCountByDidReadState(int didReadState, int receiveDirection);
    int getNotReaderMsgCountByJid(const OptString& jid, int didReadState, int receiveDirection);
    int getNotReaderMsgCount();
    base::Value searchMsgHistoryWithKey(const OptString& key);
    base::Value searchMsgIdWithKey(const OptString& key, const OptString& xmppId);
    base::Value existsMessageUsers();

    // ---- history import -------------------------------------------------
    base::Value bulkInsertIphoneHistoryGroupMsg(const base::Value& items, const std::string& groupJid,
                                                const OptString& myNickName,
                                                const TypeList& supportMsgTypes, int64_t readMarkT,
                                                int didReadState, const OptString& myRtxId);
    base::Value bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypesWithReadMarkTWithDidReadState(
        const base::Value& items, const std::string& groupJid, const OptString& myNickName,
        const TypeList& supportMsgTypes, int64_t readMarkT, int didReadState);
    base::Value bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickNameWihtSupportMsgTypes(
        const base::Value& items, const std::string& groupJid, const OptString& myNickName,
        const TypeList& supportMsgTypes);
    base::Value bulkInsertHistoryGroupMsgWithXmppIdWihtMyNickName(const base::Value& items,
                                                                  const std::string& groupJid,
                                                                  const OptString& myNickName);
    base::Value bulkInsertHistoryChatMsgToSupportedMsgTypesWithDidReadState(
        const base::Value& items, const std::string& to, const TypeList& supportedMsgTypes,
        int didReadState);
    base::Value bulkInsertHistoryChatMsgDomainToSupportedMsgTypesWithDidReadState(
        const base::Value& items, const std::string& domain, const std::string& to,
        const TypeList& supportedMsgTypes, int didReadState);
    base::Value bulkInsertHistoryChatMsgDomainToSupportedMsgTypes(const base::Value& items,
                                                                  const std::string& domain,
                                                                  const std::string& to,
                                                                  const TypeList& supportedMsgTypes);
    base::Value bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypesWithDidReadState(
        const base::Value& items, const std::string& xmppId, const TypeList& supportMsgTypes,
        int didReadState);
    base::Value bulkInsertHistoryChatMsgWithXmppIdWihtSupportMsgTypes(
        const base::Value& items, const std::string& xmppId, const TypeList& supportMsgTypes);
    static base::Value dictionaryWithJsonString(const OptString& json);

    // ---- conversations and recent contacts --------------------------------
    void insertSessionWithSessionId(const OptString& sessionId, const OptString& userId,
                                    const OptString& lastMsgId, int64_t lastUpdateTime,
                                    int chatType);
    void insertGroupSessionWithSessionId(const OptString& sessionId, const OptString& groupId,
                                         const OptString& lastMsgId, int64_t lastUpdateTime,
                                         int chatType);
    void updateSessionLastMsgIdWihtSessionId(const OptString& sessionId, const OptString& lastMsgId);
    void deleteSession(const OptString& sessionId);
    base::Value getSessionListWithSingleChatType(int singleChatType);
    base::Value getPSessionListWithSingleChatType(int singleChatType);
    base::Value getChatSessionWithUserId(const OptString& sessionId);
    base::Value getChatSessionWithUserIdChatType(const OptString& sessionId, int singleChatType);
    base::Value getGroupSessionList();
    void insertRecentContact(const base::Value& contact);
    void removeRecentContact(const OptString& jid);
    base::Value getRecentContacts();

    // ---- public accounts ------------------------------------------------
    void checkPublicNumbers(const IdList& publicNumberIds);
    void bulkInsertPublicNumbers(const base::Value& cards);
    void insertPublicNumberXmppId(const OptString& xmppId, const OptString& publicNumberId,
                                  int publicNumberType, const OptString& name,
                                  const OptString& headerSrc, const OptString& descInfo,
                                  const OptString& searchIndex, const base::Value& publicInfo,
                                  int version);
    void deletePublicNumberId(const OptString& publicNumberId);
    base::Value getPublicNumberVersionList();
    base::Value getPublicNumberList();
    base::Value searchPublicNumberListByKeyStr(const OptString& key);
    base::Value getPublicNumberCardByJId(const OptString& jid);
    void insetPublicNumberMsgWihtMsgId(const OptString& msgId, const OptString& sessionId,
                                       const OptString& from, const OptString& to,
                                       const OptString& content, int platform, int msgType,
                                       int msgState, int msgDirection, int64_t msgDate,
                                       int readedTag);
    bool checkPublicNumberMsgById(const OptString& msgId);
    base::Value getMsgListByPublicNumberId(const OptString& jid, int limit, int offset,
                                           const TypeList& filterTypes);

    // ---- reply index ----------------------------------------------------
    void insertFSMsgWithMsgId(const OptString& msgId, const OptString& xmppId,
                              const OptString& fromUser, const OptString& replyMsgId,
                              const OptString& replyUser, const OptString& content,
                              int64_t msgDate, const base::Value& extendedFlag);
    void bulkInsertFSMsgWithMsgList(const base::Value& list);
    base::Value getFSMsgListByXmppId(const OptString& xmppId);
    base::Value getFSMsgListByReplyMsgId(const OptString& msgId);

    // ---- bulk read states -------------------------------------------------
    void updateGroupMsgWihtMsgState(int state, const base::Value& groupMsgList);
    void updateUserMsgWihtMsgState(int state, const base::Value& msgList);
    void bulkUpdateChatMsgWithMsgState(int state, const base::Value& msgIdList);
    void updateAllMsgWithMsgState(int state, int direction, int64_t readMarkT);
    void updateSystemMsgState(int state, const OptString& xmppId);
    base::Value getNotReadMsgListWithMsgState(int didReadState, int receiveDirection);
    void clearHistoryMsg();

    // ---- friends and friend requests ---------------------------------------
    void bulkInsertFriendList(const base::Value& list);
    void insertFriendWithUserId(const OptString& userId, const OptString& xmppId,
                                const OptString& name, const OptString& searchIndex,
                                const OptString& descInfo, const OptString& headSrc,
                                const base::Value& userInfo, int64_t lastUpdateTime,
                                int incrementVersion);
    void deleteFriendListWithXmppId(const OptString& xmppId);
    void deleteFriendListWithUserId(const OptString& userId);
    void deleteFriendList();
    void deleteSessionList();
    base::Value selectFriendList();
    base::Value selectFriendInfoWithUserId(const OptString& userId);
    base::Value selectFriendInfoWithXmppId(const OptString& xmppId);
    int getFriendListMaxIncrementVersion();
    void bulkInsertFriendNotifyList(const base::Value& list);
    void bulkInsertNotifyList(const base::Value& list);
    void insertFriendNotifyWihtUserId(const OptString& userId, const OptString& xmppId,
                                      const OptString& name, const OptString& descInfo,
                                      const OptString& headSrc, const OptString& searchIndex,
                                      const base::Value& userInfo, int version, int state,
                                      int64_t lastUpdateTime);
    void deleteFriendNotifyWithUserId(const OptString& userId);
    base::Value selectFriendNotifys();
    base::Value getLastFriendNotify();
    void updateFriendNotifyWithXmppId(const OptString& xmppId, int state);
    void updateFriendNotifyWithUserId(const OptString& userId, int state);
    int64_t getMaxTimeFriendNotify();

private:
    using Block = std::function<void(Database&)>;

    // Runs the block as one store call; false when no database is open or
    // the call did not commit.
    bool storeCall(const Block& block) const;
    std::string domain() const;
    std::string versionText() const;
    // Reads every row of a query into dictionaries (null when none).
    static base::Value readRows(Database& db, const std::string& sql, const base::Value& params,
                                const std::vector<std::string>& keys);
    // Runs a write; throws StoreError when it fails, so the call rolls back.
    static void write(Database& db, const std::string& sql, const base::Value& params = nullptr);
    static void writeBulk(Database& db, const std::string& sql, const base::Value& rows);
    // Bulk rows of messages into IM_Message (rows without an id or a
    // conversation are left out); throws StoreError when the write fails.
    static void writeMessageRows(Database& db, const std::vector<const base::Value*>& rows);
    // Runs `make`, which hands each row it makes to its argument, on a thread
    // of its own (for long lists) while this thread writes the rows, batch
    // after batch, in one store call; answers every row made, in order.
    // `make` must not call the store.
    using MakeRows = std::function<void(const std::function<void(base::Value)>&)>;
    base::Value writeMessageRowsWhileMaking(size_t expectedRows, const MakeRows& make);
    // The conversation rows shared by the two list queries.
    base::Value sessionRows(Database& db, int singleChatType, bool ownTimeForPublic);
    base::Value groupMembers(const OptString& groupId, const OptString& text, bool userName);
    base::Value friendRow(Database& db, const std::string& column, const std::string& value);
    void storeFriendRequests(const base::Value& list, bool versionFromItem);

    // History import helpers.
    base::Value importGroup(const base::Value& items, const std::string& groupJid,
                            const OptString& myNickName, const TypeList& types,
                            int64_t readMarkT, int didReadState, const OptString& myRtxId,
                            int variant);
    base::Value importChatGrouped(const base::Value& items, const OptString& domain,
                                  const std::string& to, const TypeList& types,
                                  int didReadState, int variant);
    base::Value importChatSingle(const base::Value& items, const std::string& xmppId,
                                 const TypeList& types, int didReadState, bool withReadState);

    std::string dbPath_;
    mutable std::mutex domainMutex_;
    std::string domain_;
};
