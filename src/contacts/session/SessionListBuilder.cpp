#include "contacts/session/SessionListBuilder.h"

#include "im/payloads/PayloadJson.h"

using base::Value;

std::string SessionListBuilder::friendNotifyText(const Value& record) {
    const std::string name = PayloadJson::text(record, "Name");
    switch (PayloadJson::integer(record, "State")) {
    case 0: return name + "请求加为好友。";
    case 1: return name + "已同意加为好友。";
    case 2: return name + "已拒绝加为好友。";
    default: return name;
    }
}

Value SessionListBuilder::friendNotifyRow(const Value& record) {
    if (!record.is_object() || record.empty()) return nullptr;
    return Value{{"XmppId", kFriendNotifyJid},
                 {"ChatType", 3},
                 {"MsgType", 1},
                 {"Content", friendNotifyText(record)},
                 {"MsgDateTime", PayloadJson::integer(record, "LastUpdateTime")}};
}

Value SessionListBuilder::build(Value sessions, const Value& friendNotify,
                                const std::function<bool(const std::string&)>& isStick) {
    Value pinned = Value::array();
    Value others = Value::array();
    if (sessions.is_array()) {
        for (auto& row : sessions) {
            if (!row.is_object()) continue;
            const bool stick = isStick && isStick(PayloadJson::text(row, "XmppId"));
            (stick ? pinned : others).push_back(std::move(row));
        }
    }
    const Value notify = friendNotifyRow(friendNotify);
    if (!notify.is_null()) {
        const int64_t time = PayloadJson::integer(notify, "MsgDateTime");
        auto place = others.end();
        for (auto it = others.begin(); it != others.end(); ++it) {
            if (PayloadJson::integer(*it, "MsgDateTime") < time) {
                place = it;
                break;
            }
        }
        others.insert(place, notify);
    }
    for (auto& row : others) pinned.push_back(std::move(row));
    return pinned;
}
