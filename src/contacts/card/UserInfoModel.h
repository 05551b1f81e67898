#pragma once
#include "base/Value.h"

#include <string>

// What the user card's rows show of a user: the display name (the stored
// name, else the user part of the JID), the department and the id.
class UserInfoModel {
public:
    std::string name;
    std::string department;
    std::string ID;
    std::string personalSignature;  // not filled by the card

    // From the stored user row of `userId` (a bare JID); keys the model has
    // no field for are skipped.
    static UserInfoModel fromUserRow(const std::string& userId, const base::Value& row);
    // The text before the first "@".
    static std::string userPart(const std::string& jid);
};
