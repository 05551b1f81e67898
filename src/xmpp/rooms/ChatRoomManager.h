#pragma once
#include "base/XmlElement.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class XmppChatRoom;
class XmppStack;

// The process-wide table of room objects by group id (the room's bare JID).
// Routes every presence and group message from the service's rooms to the
// room object it concerns, making the object on first sight. Rooms once
// entered stay for the life of the process. Every table access is locked.
class ChatRoomManager {
public:
    using Room = std::shared_ptr<XmppChatRoom>;

    static ChatRoomManager& sharedInstance();

    ChatRoomManager() = default;
    ChatRoomManager(const ChatRoomManager&) = delete;
    ChatRoomManager& operator=(const ChatRoomManager&) = delete;

    // A room JID is a room name at "conference." followed by the user's
    // domain (compared without regard to case).
    static bool isRoomJid(const std::string& jid, const std::string& domain);

    // Enters the room under its group id, replacing an entry of that id.
    void addChatRoom(const Room& room, const std::string& domain);
    Room chatroomWithGroupId(const std::string& groupId) const;
    // The room name + "@conference." + domain.
    Room chatroomWithRoomName(const std::string& roomName, const std::string& domain) const;
    void joinChatroom(const Room& room);
    // Enters each room whose group id is not known yet; known rooms are kept.
    void mergeGlobalChatRooms(const std::vector<Room>& rooms);
    // The room already known under the same group id, or the given one,
    // entered.
    Room mergeGlobalXmppRoom(const Room& room);
    std::vector<Room> globalRooms() const;
    std::vector<Room> allMyRooms() const;
    void RefreshRoomLists() {}

    // True when the presence came from a room (and was handled there).
    bool filterUserPresence(const base::XmlElementPtr& presence, const std::shared_ptr<XmppStack>& stack,
                            const std::string& domain);
    // True when the message is to be reported as an ordinary group message.
    bool filterUserMessage(const base::XmlElementPtr& message, const std::shared_ptr<XmppStack>& stack,
                           const std::string& domain);

private:
    // The room of a group id, made, named, reported and entered when new.
    Room roomForRouting(const std::string& groupId, const std::shared_ptr<XmppStack>& stack,
                        const std::string& domain);

    mutable std::recursive_mutex mutex_;
    std::map<std::string, Room> groupInfoDic_;
    std::map<std::string, Room> globalGroupDic_;
    std::string groupPrefixName_;
};
