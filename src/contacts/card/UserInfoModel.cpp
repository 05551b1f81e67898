/*
 * Fills the card's user model from a stored row; an empty Name falls back to the user part of the
 * JID.
 */
#include "contacts/card/UserInfoModel.h"

#include "im/payloads/PayloadJson.h"

// With no "@", find returns npos and the whole JID comes back.
std::string UserInfoModel::userPart(const std::string& jid) { return jid.substr(0, jid.find('@')); }

UserInfoModel UserInfoModel::fromUserRow(const std::string& userId, const base::Value& row) {
    UserInfoModel model;
    const std::string name = PayloadJson::text(row, "Name");
    model.name = name.empty() ? userPart(userId) : name;
    model.department = PayloadJson::text(row, "DescInfo");
    model.ID = userPart(userId);
    return model;
}
