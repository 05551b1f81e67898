// Local queries of the screens and the other extensions.
#include "im/manager/KX_IMManager.h"

#include "im/manager/ImPayload.h"

#include "store/IMDataManager.h"

using base::Value;

// Returns null when there is no store, and an empty Value when the row is not an object. Callers
// that read fields such as "Name" from the result get empty text either way.
Value KX_IMManager::getUserInfoByUserId(const std::string& jid) {
    auto db = store();
    if (!db) return nullptr;
    Value row = db->selectUserByJID(jid);
    return row.is_object() ? row : Value();
}

// Copies the store columns into a new Message. The integer columns are narrowed to int32_t, while
// MsgDateTime keeps the full width of ImPayload::integer.
MessagePtr KX_IMManager::messageFromStoreRow(const Value& row) {
    auto message = std::make_shared<Message>();
    message->setMessageId(ImPayload::text(row, "MsgId"));
    message->from = ImPayload::text(row, "From");
    message->to = ImPayload::text(row, "To");
    message->message = ImPayload::text(row, "Content");
    message->platform = static_cast<int32_t>(ImPayload::integer(row, "Platform"));
    message->messageType = static_cast<int32_t>(ImPayload::integer(row, "MsgType"));
    message->messageState = static_cast<int32_t>(ImPayload::integer(row, "MsgState"));
    message->messageDirection = static_cast<int32_t>(ImPayload::integer(row, "MsgDirection"));
    message->messageDate = ImPayload::integer(row, "MsgDateTime");
    return message;
}
