#pragma once
#include "base/XmlElement.h"

#include <cstdint>
#include <string>

// Read marks: messages of type "readmark" addressed to my own bare JID (the
// service keeps them and hands them to my other devices and, for read type
// 1, to the peer). `id` is a fresh stream identifier.
class XmppReadMarkStanzas {
public:
    // read_type "0": everything read up to timeMs; body {"T": timeMs}.
    static base::XmlElementPtr sendClearAllMsgStateByReadMarkT(int64_t timeMs,
                                                               const std::string& myBareJid,
                                                               const std::string& myFullJid,
                                                               const std::string& id);
    // read_type "1": the JSON array of read message ids of one peer; nullptr
    // for an empty text.
    static base::XmlElementPtr sendReadStateWithMessagesIdArray(const std::string& json,
                                                                const std::string& peerJid,
                                                                const std::string& myBareJid,
                                                                const std::string& myFullJid,
                                                                const std::string& id);
    // read_type "2": a room read up to timeMs; nullptr unless timeMs > 0 and
    // the room name is given.
    static base::XmlElementPtr sendReadStateWithMessageTime(int64_t timeMs,
                                                            const std::string& groupName,
                                                            const std::string& domain,
                                                            const std::string& myBareJid,
                                                            const std::string& myFullJid,
                                                            const std::string& id);

private:
    static base::XmlElementPtr build(const std::string& readType, const std::string& text,
                                     const std::string& extendInfo, const std::string& myBareJid,
                                     const std::string& myFullJid, const std::string& id);
};
