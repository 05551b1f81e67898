#pragma once
#include "base/Value.h"

#include <memory>
#include <vector>

#include <functional>
#include <optional>
#include <string>

class Message;

// The operations of the manager's later extensions that the login, the
// message handlers and the conversation rows call: the post-login sync steps
// (history, read states, group history, rooms, online states, the own card,
// push token, cloud settings, roster caches), user cards and profiles, and
// the cloud-settings push.
//
// The manager fills the slots of the operations it has at start
// (KX_IMManager::installSyncHooks); the slots of later subsystems stay empty
// until those are built, and a test may put its own step into any slot
// (KX_IMManager::hooks()). An empty slot is skipped: the login runs its steps
// in the fixed order, whatever each one achieved.
struct ImExtensionHooks {
    // --- post-login sync, in the order the first sync calls them
    std::function<void()> checkMessageState;              // daily store purge check
    std::function<void(bool)> checkRosterList;            // roster and organisation caches
    std::function<void()> updateOfflineMessages;          // offline one-to-one history
    std::function<void()> updateMessageState;             // read states
    std::function<void(bool)> updateGroupMsgMaxTime;      // group history cursors
    std::function<void()> quickLoginAllGroup;             // join every room at once
    std::function<void()> loadOnlineUsers;                // online states (cancels a delayed run first)
    std::function<void()> updateMyCard;                   // the own user card
    std::function<void(const std::string& key)> sendPushtokenWithKey;  // push token
    std::function<void()> updateFriendInviteList;         // friend requests over HTTP
    std::function<void()> updateUserServiceConfig;        // per-user cloud settings

    // --- push token at logout: (token or none, user name, "u", "k")
    std::function<void(const std::optional<std::string>& token, const std::string& userName,
                       const std::string& paramU, const std::string& paramK)>
        sendServer;
    // --- the room list after an in-band registration
    std::function<void()> updateChatRoomList;

    // --- cards and profiles
    // Fetches a customer profile (stores the user and the head image); the
    // first profile of the reply, or null.
    std::function<base::Value(const std::string& userOrJid)> getPirunUserInfoForUser;
    // Refreshes one user's card and head image from the service.
    std::function<void(const std::string& jid)> updateUserHeaderImageWithXmppId;
    // My display name inside groups.
    std::function<std::string()> myNickname;

    // --- a page of a conversation, newest last; the completion runs on the
    // main queue (the page loader also fetches history the store lacks)
    std::function<void(const std::string& jid, int limit, int offset,
                       std::function<void(std::vector<std::shared_ptr<Message>>)> completion)>
        getMsgListByUserId;

    // --- cloud settings: pushes [{"key", "value"}]; true when accepted
    std::function<bool(const base::Value& keyValues)> setConfigForKeyValues;

    // --- used by the group extensions
    // Removes one conversation from the list (its unread state cleared).
    std::function<void(const std::string& jid)> removeSessionById;
    // Refreshes the cards of these groups from the service; true when it
    // answered.
    std::function<bool(const std::vector<std::string>& groupIds)> updateGroupCard;
    // The cards of users by [{"XmppId", "version"}]: rows {"U", "X", "N", "H",
    // "V", ...} (stored by the call), or null.
    std::function<base::Value(const base::Value& userVersions)> getUserCardsForGroup;
    // Records the address of a user's large head image.
    std::function<void(const std::string& address, const std::string& version, const std::string& userId)>
        updateUserBigHeaderImageUrl;
    // Fetches the history of every group from its cursor.
    std::function<void()> getMucHistory;
    // --- served by later subsystems, reached from the sync steps
    // The favourite stickers from the cloud settings (array, or null when
    // the value did not parse): the sticker manager keeps these.
    std::function<void(const base::Value& items)> updateCollectionItems;
    // Refreshes the cards of the listed groups (group operations).
    std::function<void(const std::vector<std::string>& groupIds)> updateMyGroupListCards;
};
