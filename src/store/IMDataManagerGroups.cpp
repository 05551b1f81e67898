/*
 * Stores groups (IM_Group) and their members (IM_Group_Member) and reads them back, each call
 * wrapped in storeCall. Group card updates share kUpdateGroupCard, whose CASE guards keep a column
 * whenever its new value is null; cardRow binds each value twice to feed those guards, and the
 * card version lands in LastUpdateTime. A member's id is the group id, a slash and the member's
 * nick, which ties together the single insert, the bulk sync, the check and the delete. Member
 * listings join IM_User on the member JID and leave out members with no user row.
 */
#include "store/IMDataManager.h"

#include "base/Clock.h"
#include "store/DataReader.h"
#include "store/Database.h"
#include "store/StoreError.h"
#include "store/StoreValues.h"

#include <set>

using base::Value;
using OptString = IMDataManager::OptString;

namespace {

// On a constraint conflict the existing group row stays as it is, name and LastUpdateTime
// included.
const char* const kInsertGroup =
    "insert or IGNORE into IM_Group(GroupId, Name, LastUpdateTime) values(:GroupId, :Name, :LastUpdateTime);";

// Each field is named twice, once for the null test and once for the new value. A null value keeps
// the stored column, while LastUpdateTime is always overwritten with the given version.
const char* const kUpdateGroupCard =
    "Update IM_Group Set Name=(CASE WHEN :Name ISNULL then Name else :Name1 end),"
    "Introduce=(CASE WHEN :Introduce ISNULL then Introduce else :Introduce1 end), "
    "HeaderSrc=(CASE WHEN :HeaderSrc ISNULL then HeaderSrc else :HeaderSrc1 end),"
    "Topic=(CASE WHEN :Topic ISNULL then Topic else :Topic1 end), "
    "LastUpdateTime=:LastUpdateTime Where GroupId = :GroupId;";

// kGroupKeys names these columns one to one, in the same order, so both must change together.
const char* const kGroupColumns = "GroupId, Name, Introduce, HeaderSrc, Topic, LastUpdateTime";
const std::vector<std::string> kGroupKeys = {"GroupId", "Name", "Introduce", "HeaderSrc", "Topic",
                                             "LastUpdateTime"};

// An absent or empty text becomes null, which the card update reads as keeping the stored value.
Value nonEmpty(const OptString& text) {
    return text && !text->empty() ? Value(*text) : Value();
}

// Ten values in placeholder order: Name, Name1, Introduce, Introduce1, HeaderSrc, HeaderSrc1,
// Topic, Topic1, LastUpdateTime, GroupId.
Value cardRow(const Value& name, const Value& desc, const Value& head, const Value& topic,
              const Value& version, const Value& groupId) {
    return Value::array({name, name, desc, desc, head, head, topic, topic, version, groupId});
}

// Text before the first '@'; e.g. "dev@conf" gives "dev", and a JID without '@' comes back whole
// because find returns npos.
std::string beforeAt(const std::string& jid) { return jid.substr(0, jid.find('@')); }

double now() { return base::Clock::shared()->now(); }

}  // namespace

// Each row is bound as given, so it must list GroupId, Name and LastUpdateTime in that order.
void IMDataManager::bulkinsertGroups(const Value& rows) {
    storeCall([&](Database& db) { writeBulk(db, kInsertGroup, rows); });
}

void IMDataManager::insertGroupName(const OptString& groupId, const OptString& name) {
    storeCall([&](Database& db) {
        // LastUpdateTime starts at 0 for a group created here.
        write(db, kInsertGroup, Value::array({StoreValues::requiredText(groupId, "GroupId"),
                                              StoreValues::text(name), 0}));
    });
}

// With no name given, the group is named after its id's part before '@': "dev@conf" is stored as
// "dev".
void IMDataManager::insertGroup(const OptString& groupId) {
    storeCall([&](Database& db) {
        const std::string& jid = StoreValues::requiredText(groupId, "GroupId");
        write(db, kInsertGroup, Value::array({jid, beforeAt(jid), 0}));
    });
}

// Each card is a server object: MN is the group id, SN, MD, MP and MT fill Name, Introduce,
// HeaderSrc and Topic, and VS is the version. An empty or absent text field keeps the stored
// column.
void IMDataManager::bulkUpdateGroupCards(const Value& cards) {
    storeCall([&](Database& db) {
        Value rows = Value::array();
        for (const auto& card : cards) {
            Value version = StoreValues::optional(card, "VS");
            // A card without VS stores the text "0" as its version.
            if (version.is_null()) version = "0";
            rows.push_back(cardRow(StoreValues::nonEmptyText(card, "SN"),
                                   StoreValues::nonEmptyText(card, "MD"),
                                   StoreValues::nonEmptyText(card, "MP"),
                                   StoreValues::nonEmptyText(card, "MT"), version,
                                   StoreValues::required(card, "MN")));
        }
        // All cards go through one bulk write; a card naming an unknown group updates nothing.
        writeBulk(db, kUpdateGroupCard, rows);
    });
}

void IMDataManager::updateGroupWihtNickNameWithTopicWithDescWithHeaderSrcWithVersion(
    const OptString& groupId, const OptString& name, const OptString& topic, const OptString& desc,
    const OptString& headerSrc, const Value& version) {
    storeCall([&](Database& db) {
        // A null version is refused with StoreError before the update runs.
        if (version.is_null()) throw StoreError("required value \"version\" is absent");
        // Each empty or absent text keeps its column, as in the bulk update.
        write(db, kUpdateGroupCard,
              cardRow(nonEmpty(name), nonEmpty(desc), nonEmpty(headerSrc), nonEmpty(topic), version,
                      StoreValues::text(groupId)));
    });
}

// The given value replaces the column outright, with no keep-if-null rule, unlike the card update;
// the other single-field updates below work the same way.
void IMDataManager::updateGroupWithTopic(const OptString& groupId, const OptString& topic) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Group Set Topic=:Topic Where GroupId = :GroupId;",
              Value::array({StoreValues::text(topic), StoreValues::text(groupId)}));
    });
}

void IMDataManager::updateGroupWihtNickName(const OptString& groupId, const OptString& name) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Group Set Name=:Name Where GroupId = :GroupId;",
              Value::array({StoreValues::text(name), StoreValues::text(groupId)}));
    });
}

void IMDataManager::updateGroupWithDesc(const OptString& groupId, const OptString& desc) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Group Set Introduce=:Introduce Where GroupId = :GroupId;",
              Value::array({StoreValues::text(desc), StoreValues::text(groupId)}));
    });
}

void IMDataManager::updateGroupWithHeaderSrc(const OptString& groupId, const OptString& headerSrc) {
    storeCall([&](Database& db) {
        write(db, "Update IM_Group Set HeaderSrc=:HeaderSrc Where GroupId = :GroupId;",
              Value::array({StoreValues::text(headerSrc), StoreValues::text(groupId)}));
    });
}

// Clears the stored card version of every group, since LastUpdateTime is the column card updates
// write their version into.
void IMDataManager::clearGroupCardVersion() {
    storeCall([](Database& db) { write(db, "Update IM_Group set LastUpdateTime = NULL;"); });
}

// The group and all its member rows are removed with the same bound id, group row first.
void IMDataManager::deleteGroup(const OptString& groupId) {
    storeCall([&](Database& db) {
        Value params = Value::array({StoreValues::text(groupId)});
        write(db, "Delete From IM_Group Where GroupId = :GroupId;", params);
        write(db, "Delete From IM_Group_Member Where GroupId = :GroupId;", params);
    });
}

// Lists every group sorted by Name, keyed by kGroupKeys.
Value IMDataManager::getGroupList() {
    Value result;
    storeCall([&](Database& db) {
        result = readRows(db, std::string("Select ") + kGroupColumns + " From IM_Group Order By Name;",
                          nullptr, kGroupKeys);
    });
    return result;
}

Value IMDataManager::getGroupCardByGroupId(const OptString& groupId) {
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            std::string("Select ") + kGroupColumns + " From IM_Group Where GroupId = :GroupId;",
            Value::array({StoreValues::requiredText(groupId, "GroupId")}));
        // Only the first match is read; the answer stays null when the group is unknown.
        if (reader && reader->read()) result = StoreValues::rowFromReader(*reader, kGroupKeys);
    });
    return result;
}

Value IMDataManager::getGroupVCardByGroupIds(const IdList& groupIds) {
    // An empty id list returns null without a store call, which also keeps the in-list from being
    // empty.
    if (groupIds.empty()) return nullptr;
    Value result;
    storeCall([&](Database& db) {
        Value params = Value::array();
        for (const auto& id : groupIds) params.push_back(id);
        // Ids are bound in list order to as many placeholders as there are ids.
        result = readRows(db,
                          std::string("Select ") + kGroupColumns + " From IM_Group Where GroupId in (" +
                              StoreValues::placeholders(groupIds.size()) + ");",
                          params, kGroupKeys);
    });
    return result;
}

OptString IMDataManager::getGroupHeaderSrc(const OptString& groupId) {
    OptString result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select HeaderSrc From IM_Group Where GroupId = :GroupId;",
                                       Value::array({StoreValues::requiredText(groupId, "GroupId")}));
        if (reader && reader->read()) {
            Value value = reader->objectForColumnIndex(0);
            // A NULL or non-text HeaderSrc leaves the answer empty, the same as a missing group.
            if (value.is_string()) result = value.get<std::string>();
        }
    });
    return result;
}

bool IMDataManager::checkGroup(const OptString& groupId) {
    bool found = false;
    storeCall([&](Database& db) {
        auto reader = db.executeReader("Select 1 From IM_Group Where GroupId = :GroupId;",
                                       Value::array({StoreValues::requiredText(groupId, "GroupId")}));
        found = reader && reader->read();
    });
    return found;
}

// The left join keeps groups with no messages. Messages are matched by XmppId equal to the group
// id, and a missing maximum becomes 0.
Value IMDataManager::getGroupListMsgMaxTime() {
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select a.GroupId,max(b.LastUpdateTime) FROM IM_Group as a Left join IM_Message as b on "
            "a.GroupId = b.XmppId Group by a.GroupId;");
        while (reader && reader->read()) {
            // The array is made on the first row read, before the empty-id check, so groups whose
            // rows all have empty ids give an empty array, while no groups at all give null.
            if (result.is_null()) result = Value::array();
            Value groupId = reader->objectForColumnIndex(0);
            if (StoreValues::textOf(groupId).empty()) continue;
            Value time = reader->objectForColumnIndex(1);
            result.push_back({{"GroupId", groupId}, {"LastUpdateTime", time.is_null() ? Value(0) : time}});
        }
    });
    return result;
}

// Adds or overwrites one member. Its id joins group and nick, e.g. group "dev@conf" and name "ann"
// give "dev@conf/ann"; LastUpdateTime is the current clock time.
void IMDataManager::insertGroupMember(const Value& member, const OptString& groupId) {
    storeCall([&](Database& db) {
        const std::string& room = StoreValues::requiredText(groupId, "GroupId");
        const Value& name = StoreValues::required(member, "name");
        write(db,
              "insert or Replace into IM_Group_Member(MemberId, GroupId, Name, MemberJid, Affiliation, "
              "LastUpdateTime) values(:MemberId, :GroupId, :Name, :MemberJid, :Affiliation, "
              ":LastUpdateTime);",
              Value::array({room + "/" + StoreValues::textOf(name), room, name,
                            StoreValues::required(member, "jid"),
                            StoreValues::required(member, "affiliation"), now()}));
    });
}

// Syncs the group's members with the list: members of this group missing from it are deleted, and
// the rest are inserted with IGNORE, so a member already stored keeps its old jid, affiliation and
// time, unlike insertGroupMember, which replaces.
void IMDataManager::bulkInsertGroupMember(const Value& members, const OptString& groupId) {
    storeCall([&](Database& db) {
        const std::string& room = StoreValues::requiredText(groupId, "GroupId");
        Value rows = Value::array();
        Value keep = Value::array();
        for (const auto& member : members) {
            const Value& name = StoreValues::required(member, "name");
            std::string memberId = room + "/" + StoreValues::textOf(name);
            rows.push_back(Value::array({memberId, room, name, StoreValues::required(member, "jid"),
                                         StoreValues::required(member, "affiliation"), now()}));
            keep.push_back(memberId);
        }
        // With an empty list the delete is skipped, so no member is removed.
        if (!keep.empty()) {
            // The member ids fill the placeholders first and the room binds :GroupId last,
            // matching their order in the SQL.
            Value params = keep;
            params.push_back(room);
            write(db,
                  "Delete From IM_Group_Member Where MemberId not in (" +
                      StoreValues::placeholders(keep.size()) + ") And GroupId = :GroupId;",
                  params);
        }
        writeBulk(db,
                  "insert or IGNORE into IM_Group_Member(MemberId, GroupId, Name, MemberJid, "
                  "Affiliation, LastUpdateTime)  values(:MemberId, :GroupId, :Name, :MemberJid,"
                  ":Affiliation, :LastUpdateTime);",
                  rows);
    });
}

Value IMDataManager::getGroupMemberInfoByJid(const OptString& jid, const OptString& groupId) {
    Value result;
    storeCall([&](Database& db) {
        auto reader = db.executeReader(
            "Select  MemberId, GroupId, Name, Affiliation From IM_Group_Member Where MemberJid = "
            ":MemberJid And GroupId = :GroupId;",
            Value::array({StoreValues::text(jid), StoreValues::requiredText(groupId, "GroupId")}));
        if (reader && reader->read()) {
            // The MemberId column lands under "jid", Name under "name" and Affiliation under
            // "affiliation"; GroupId gets an empty key.
            result = StoreValues::rowFromReader(*reader, {"jid", "", "name", "affiliation"});
        }
    });
    return result;
}

bool IMDataManager::checkGroupMember(const OptString& nick, const OptString& groupId) {
    bool found = false;
    storeCall([&](Database& db) {
        // An absent nick gives "group/", which matches only a member stored with an empty name.
        std::string memberId = StoreValues::requiredText(groupId, "GroupId") + "/" + nick.value_or("");
        auto reader = db.executeReader("Select 1 From IM_Group_Member Where MemberId = :MemberId;",
                                       Value::array({memberId}));
        found = reader && reader->read();
    });
    return found;
}

// Shared by the four member listings. userName picks the IM_User name over the member's own. A
// search text adds a LIKE filter on the user's id, name and search index, in which % and _ in the
// text act as wildcards. Rows are ordered by member name, and the answer stays null when no member
// passes.
Value IMDataManager::groupMembers(const OptString& groupId, const OptString& text, bool userName) {
    Value result;
    storeCall([&](Database& db) {
        Value params = Value::array({StoreValues::requiredText(groupId, "GroupId")});
        std::string sql = std::string("Select a.MemberId, ") + (userName ? "b.Name" : "a.Name") +
                          ", b.XmppId as Jid, a.Affiliation, a.LastUpdateTime From IM_Group_Member a "
                          "left join IM_User b on a.MemberJid = b.XmppId Where GroupId = :GroupId";
        // An empty text still adds the filter, with the pattern "%%", which matches any non-null
        // value.
        if (text) {
            std::string pattern = "%" + *text + "%";
            // The pattern is bound three times, once per LIKE, in placeholder order.
            sql += " And (b.UserId like :UserId OR b.Name like :Name OR b.SearchIndex like :SearchIndex)";
            params.push_back(pattern);
            params.push_back(pattern);
            params.push_back(pattern);
        }
        sql += " Order By a.Name;";
        auto reader = db.executeReader(sql, params);
        while (reader && reader->read()) {
            if (reader->objectForColumnIndex(2).is_null()) continue;  // no user row for the member
            if (result.is_null()) result = Value::array();
            // MemberId is keyed "jid", and the joined user's XmppId is keyed "xmppjid".
            result.push_back(StoreValues::rowFromReader(*reader, {"jid", "name", "xmppjid", "affiliation"}));
        }
    });
    return result;
}

Value IMDataManager::getGroupMember(const OptString& groupId) {
    return groupMembers(groupId, std::nullopt, false);
}

Value IMDataManager::getPirunGroupMember(const OptString& groupId) {
    return groupMembers(groupId, std::nullopt, true);
}

Value IMDataManager::getGroupMemberBySearchStr(const OptString& groupId, const OptString& text) {
    // An absent search text becomes empty, so the filter is still applied.
    return groupMembers(groupId, text.value_or(""), false);
}

Value IMDataManager::getPirunGroupMemberBySearchStr(const OptString& groupId, const OptString& text) {
    return groupMembers(groupId, text.value_or(""), true);
}

void IMDataManager::deleteGroupMemberWithGroupId(const OptString& groupId) {
    storeCall([&](Database& db) {
        write(db, "Delete From IM_Group_Member Where GroupId=:GroupId;",
              Value::array({StoreValues::text(groupId)}));
    });
}

void IMDataManager::deleteGroupMemberJid(const OptString& jid, const OptString& groupId) {
    storeCall([&](Database& db) {
        // Removes the member by JID within this one group only.
        write(db, "Delete From IM_Group_Member Where GroupId=:GroupId and MemberJid = :MemberJid;",
              Value::array({StoreValues::text(groupId), StoreValues::text(jid)}));
    });
}

void IMDataManager::deleteGroupMember(const OptString& nick, const OptString& groupId) {
    storeCall([&](Database& db) {
        // The member id is rebuilt the same way insertGroupMember builds it; an absent nick gives
        // "group/".
        std::string memberId = StoreValues::requiredText(groupId, "GroupId") + "/" + nick.value_or("");
        write(db, "Delete From IM_Group_Member Where MemberId = :MemberId;", Value::array({memberId}));
    });
}
