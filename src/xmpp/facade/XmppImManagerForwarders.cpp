// Operations forwarded unchanged to the engine.
#include "xmpp/facade/XmppImManager.h"

#include "xmpp/engine/XmppStack.h"

// Every method in this file dereferences xmppStack_ without a check, so the engine must be set
// before any of them runs. Each one hands back the engine's answer unchanged and keeps no state
// here.
void XmppImManager::goAway() {
    xmppStack_->goAway();
}

// Nothing is added before or after the engine call, so any presence change and its timing come
// from the engine.
void XmppImManager::goDnd() {
    xmppStack_->goDnd();
}

void XmppImManager::goChat() {
    xmppStack_->goChat();
}

// The four presence shortcuts differ only in which engine method they call; none takes an
// argument.
void XmppImManager::goXa() {
    xmppStack_->goXa();
}

// The paired activeReconnect below reverses this. Neither keeps a flag here, so only the engine
// knows which one was called last.
void XmppImManager::deactiveReconnect() {
    xmppStack_->deactiveReconnect();
}

void XmppImManager::activeReconnect() {
    xmppStack_->activeReconnect();
}

// The optional comes from the engine, and a nullopt passes straight through, so callers must
// handle a missing key themselves.
std::optional<std::string> XmppImManager::getRemoteLoginKey() {
    return xmppStack_->getRemoteLoginKey();
}

// No check happens here and nothing is returned, so any outcome of the version check surfaces only
// through the engine.
void XmppImManager::checkInternalVersion(const std::string& clientName, int64_t version) {
    xmppStack_->checkInternalVersion(clientName, version);
}

// Returns the engine's base::Value as it is, without reshaping it.
base::Value XmppImManager::getRecentContact() {
    return xmppStack_->getRecentContact();
}

// A nullopt from the engine's lookup reaches the caller unchanged.
std::optional<std::string> XmppImManager::getDepInfoWithUin(const std::string& uin) {
    return xmppStack_->getDepInfoWithUin(uin);
}

std::optional<std::string> XmppImManager::getMZPForPirun() {
    return xmppStack_->getMZPForPirun();
}

// This getter and the one above it return the engine's optional unchanged.
std::optional<std::string> XmppImManager::getUin() {
    return xmppStack_->getUin();
}

// The facade name differs from the engine's: rosterList forwards to queryRosterList, so a search
// for either name should cover both.
std::optional<base::Value> XmppImManager::rosterList() {
    return xmppStack_->queryRosterList();
}

void XmppImManager::chatTransferTo(const std::string& to, const std::string& message, const std::string& chatId) {
    xmppStack_->chatTransferTo(to, message, chatId);
}

// All six arguments are strings, reson included, and go in the same order the engine takes them. A
// reordering on either side would still compile and would silently mix them up.
void XmppImManager::chatTransferFrom(const std::string& from, const std::string& to, const std::string& user, const std::string& reson, const std::string& chatId, const std::string& msgId) {
    xmppStack_->chatTransferFrom(from, to, user, reson, chatId, msgId);
}

void XmppImManager::receiveChatTransferToUser(const std::string& to, const std::string& msgId) {
    xmppStack_->receiveChatTransferToUser(to, msgId);
}

// Reads a peer's verify mode by jid and returns the engine's optional base::Value.
std::optional<base::Value> XmppImManager::getVerifyFreindModeWithXmppId(const std::string& jid) {
    return xmppStack_->getVerifyFreindModeWithXmppId(jid);
}

// Returns the engine's success flag; mode, question and answer are forwarded without range or
// emptiness checks.
bool XmppImManager::setVerifyFreindMode(int32_t mode, const std::string& question, const std::string& answer) {
    return xmppStack_->setVerifyFreindMode(mode, question, answer);
}

std::optional<std::string> XmppImManager::getFriendsJsonWithVersion(int32_t version) {
    return xmppStack_->getFriendsJsonWithVersion(version);
}

// In the friend-request group, only deleteFriendWithXmppId returns a result. The others, this one
// included, are fire-and-forget here.
void XmppImManager::addFriendPresenceWithXmppId(const std::string& jid, const std::string& answer) {
    xmppStack_->addFriendPresenceWithXmppId(jid, answer);
}

void XmppImManager::validationFriendWihtXmppId(const std::string& jid, const std::string& reason) {
    xmppStack_->validationFriendWihtXmppId(jid, reason);
}

void XmppImManager::agreeFriendRequestWithXmppId(const std::string& jid) {
    xmppStack_->agreeFriendRequestWithXmppId(jid);
}

void XmppImManager::refusedFriendRequestWithXmppId(const std::string& jid) {
    xmppStack_->refusedFriendRequestWithXmppId(jid);
}

bool XmppImManager::deleteFriendWithXmppId(const std::string& jid, int32_t mode) {
    return xmppStack_->deleteFriendWithXmppId(jid, mode);
}

// The per-jid limit read returns the engine's optional. The setter below returns the engine's
// flag.
std::optional<int32_t> XmppImManager::getReceiveMsgLimitWithXmppId(const std::string& jid) {
    return xmppStack_->getReceiveMsgLimitWithXmppId(jid);
}

bool XmppImManager::setReceiveMsgLimitWithMode(int32_t mode) {
    return xmppStack_->setReceiveMsgLimitWithMode(mode);
}

std::optional<XmppVCardResult> XmppImManager::vcardWithJid(const std::string& jid) {
    return xmppStack_->vcardWithJid(jid);
}

std::optional<XmppVCardResult> XmppImManager::myVcard() {
    return xmppStack_->myVcard();
}

// info and photo stay optionals, so a nullopt reaches the engine rather than being replaced here.
bool XmppImManager::updateMyVCardInfoWithPhotoWithName(const std::optional<XmppVCardResult>& info, const std::optional<std::string>& photo, const std::string& name) {
    return xmppStack_->updateMyVCardInfoWithPhotoWithName(info, photo, name);
}

// Forwards to the engine's updateMyVCardInfoWithPhoto, not to a method of the same name. Here
// photo is a plain string, unlike the optional above.
bool XmppImManager::updateVCardInfoWithPhoto(const std::optional<XmppVCardResult>& info, const std::string& photo) {
    return xmppStack_->updateMyVCardInfoWithPhoto(info, photo);
}

// The group push read and write are keyed by room jid; the write returns the engine's success
// flag.
bool XmppImManager::groupPushState(const std::string& roomJid) {
    return xmppStack_->groupPushState(roomJid);
}

bool XmppImManager::updateGroupPushState(const std::string& roomJid, bool on) {
    return xmppStack_->updateGroupPushState(roomJid, on);
}

// The one-to-one voice push pair is keyed by jid and mirrors the group pair above.
bool XmppImManager::updatesinglePushVoiceState(const std::string& jid, bool on) {
    return xmppStack_->updatesinglePushVoiceState(jid, on);
}

bool XmppImManager::singlePushVoiceState(const std::string& jid) {
    return xmppStack_->singlePushVoiceState(jid);
}

void XmppImManager::sendTypingToUserId(const std::string& to) {
    xmppStack_->sendTypingToUserId(to);
}

// Each send below returns the engine's bool unchanged. The one-to-one and group variants take the
// same arguments and differ only in the engine method they call.
bool XmppImManager::sendMessageToJid(const std::string& text, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendMessageToJid(text, to, msgId, chatId);
}

bool XmppImManager::sendGroupMessageToJid(const std::string& text, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendGroupMessageToJid(text, to, msgId, chatId);
}

// sendFile and sendGroupFile forward to the engine's sendFileJson and sendGroupFileJson, whose
// names differ from these.
bool XmppImManager::sendFile(const std::string& json, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendFileJson(json, to, msgId, chatId);
}

bool XmppImManager::sendGroupFile(const std::string& json, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendGroupFileJson(json, to, msgId, chatId);
}

// The image goes over as a url string; nothing here uploads or reads it.
bool XmppImManager::sendImage(const std::string& url, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendImage(url, to, msgId, chatId);
}

bool XmppImManager::sendGroupImage(const std::string& url, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendGroupImage(url, to, msgId, chatId);
}

bool XmppImManager::sendVoiceMsg(const std::string& json, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendVoiceMsg(json, to, msgId, chatId);
}

bool XmppImManager::sendGroupVoiceMsg(const std::string& json, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendGroupVoiceMsg(json, to, msgId, chatId);
}

bool XmppImManager::sendShockMessage(const std::string& text, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendShockMessage(text, to, msgId, chatId);
}

bool XmppImManager::sendGroupShockMessage(const std::string& text, const std::string& to, const std::string& msgId, const std::string& chatId) {
    return xmppStack_->sendGroupShockMessage(text, to, msgId, chatId);
}

// The auto reply takes no chatId, unlike the other sends.
bool XmppImManager::sendAtuoReplyWithMessage(const std::string& text, const std::string& to, const std::string& msgId) {
    return xmppStack_->sendAtuoReplyWithMessage(text, to, msgId);
}

// info and msgType sit between text and the addresses; the group and share-location variants keep
// this order.
bool XmppImManager::sendMessageWithInfo(const std::string& text, const std::string& info, const std::string& to, const std::string& msgId, int32_t msgType, const std::string& chatId) {
    return xmppStack_->sendMessageWithInfo(text, info, to, msgId, msgType, chatId);
}

bool XmppImManager::sendGroupMessageWithInfo(const std::string& text, const std::string& info, const std::string& to, const std::string& msgId, int32_t msgType, const std::string& chatId) {
    return xmppStack_->sendGroupMessageWithInfo(text, info, to, msgId, msgType, chatId);
}

bool XmppImManager::sendShareLocationMessage(const std::string& text, const std::string& info, const std::string& to, const std::string& msgId, int32_t msgType, const std::string& chatId) {
    return xmppStack_->sendShareLocationMessage(text, info, to, msgId, msgType, chatId);
}

// Takes the same fields as sendMessageWithInfo minus chatId.
bool XmppImManager::sendPublicNumberMessage(const std::string& text, const std::string& info, const std::string& to, const std::string& msgId, int32_t msgType) {
    return xmppStack_->sendPublicNumberMessage(text, info, to, msgId, msgType);
}

// The three location-sharing calls take a list of users, and an empty vector is forwarded as is.
bool XmppImManager::joinShareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId, int32_t msgType) {
    return xmppStack_->joinShareLocationToUsers(users, shareId, msgType);
}

bool XmppImManager::quitShareLocationToUsers(const std::vector<std::string>& users, const std::string& shareId, int32_t msgType) {
    return xmppStack_->quitShareLocationToUsers(users, shareId, msgType);
}

bool XmppImManager::sendMyLocationToUsers(const std::vector<std::string>& users, const std::string& locationInfo, const std::string& shareId, int32_t msgType) {
    return xmppStack_->sendMyLocationToUsers(users, locationInfo, shareId, msgType);
}

// msgId comes first, then message and target; group revoke uses the same order.
bool XmppImManager::revokeMessageId(const std::string& msgId, const std::string& message, const std::string& to) {
    return xmppStack_->revokeMessageId(msgId, message, to);
}

bool XmppImManager::revokeGroupMessageId(const std::string& msgId, const std::string& message, const std::string& to) {
    return xmppStack_->revokeGroupMessageId(msgId, message, to);
}

// groupId is the last argument and is forwarded even when it is empty.
bool XmppImManager::sendReplyMessageId(const std::string& replyMsgId, const std::string& replyUser, const std::string& msgId, const std::string& message, const std::string& groupId) {
    return xmppStack_->sendReplyMessageId(replyMsgId, replyUser, msgId, message, groupId);
}

// timeMs goes through as the same int64_t, with no unit conversion here.
bool XmppImManager::sendClearAllMsgStateByReadMarkT(int64_t timeMs) {
    return xmppStack_->sendClearAllMsgStateByReadMarkT(timeMs);
}

// Read state for several messages travels as one JSON string plus the xmppId.
bool XmppImManager::sendReadStateWithMessagesIdArray(const std::string& json, const std::string& xmppId) {
    return xmppStack_->sendReadStateWithMessagesIdArray(json, xmppId);
}

bool XmppImManager::sendReadStateWithMessageTime(int64_t timeMs, const std::string& groupName, const std::string& domain) {
    return xmppStack_->sendReadStateWithMessageTime(timeMs, groupName, domain);
}

void XmppImManager::sendNoteToUserId(const std::string& to, const std::string& msgId, const std::string& json, const std::string& chatId) {
    xmppStack_->sendNoteToUserId(to, msgId, json, chatId);
}

// Returns the engine's optional string. The six strings go in the order strId, pid, ip, line,
// type, seatId.
std::optional<std::string> XmppImManager::beginChatWithStrId(const std::string& strId, const std::string& pid, const std::string& ip, const std::string& line, const std::string& type, const std::string& seatId) {
    return xmppStack_->beginChatWithStrId(strId, pid, ip, line, type, seatId);
}

void XmppImManager::endChatByChatId(const std::string& chatId, const std::string& userId) {
    xmppStack_->endChatByChatId(chatId, userId);
}

// The photo address is not sent: the engine publishes a fixed placeholder.
void XmppImManager::updateMyPhotoUrl(const std::string&) { xmppStack_->updateMyPhotoUrl(""); }
