// Incoming messages and presences: sorted by the dispatcher, reported to the
// delegate.
#include "xmpp/engine/XmppStack.h"

#include "xmpp/peers/XmppContact.h"

#include "xmpp/rooms/ChatRoomManager.h"
#include "xmpp/facade/XmppIncomingDispatcher.h"
#include "xmpp/engine/XmppStackMessageDelegate.h"

// dispatchIncoming reads both filters under the same mutex. An empty function means the room
// registry's own filter is used for that kind of stanza.
void XmppStack::setRoomFilters(std::function<bool(const base::XmlElementPtr&)> messageFilter,
                               std::function<bool(const base::XmlElementPtr&)> presenceFilter) {
    std::lock_guard<std::mutex> lock(mutex_);
    roomMessageFilter_ = std::move(messageFilter);
    roomPresenceFilter_ = std::move(presenceFilter);
}

void XmppStack::dispatchIncoming(const base::XmlElementPtr& stanza, bool isPresence) {
    // Keep the delegate alive while it is reported to.
    auto delegate = this->delegate();
    XmppIncomingDispatcher::Context context;
    // The cast gives null when there is no delegate or the delegate is of another type; the
    // dispatcher then gets a null delegate.
    context.delegate = dynamic_cast<XmppStackMessageDelegate*>(delegate.get());
    context.myJID = xmppStream_->myJID();
    context.domain = domain();
    {
        // The filters are copied and the lock dropped before dispatching. The default filters call
        // roomRegistry(), which locks this same non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        context.filterUserMessage = roomMessageFilter_;
        context.filterUserPresence = roomPresenceFilter_;
    }
    // Unless told otherwise, the room registry has its say.
    if (!context.filterUserMessage)
        context.filterUserMessage = [this](const base::XmlElementPtr& m) {
            // shared_from_this requires the stack to be owned by a shared_ptr whenever a message
            // is filtered.
            return roomRegistry().filterUserMessage(m, shared_from_this(), domain());
        };
    if (!context.filterUserPresence)
        context.filterUserPresence = [this](const base::XmlElementPtr& p) {
            return roomRegistry().filterUserPresence(p, shared_from_this(), domain());
        };
    context.ensureChatUser = [this](const std::string& user) { chatUserWithUserId(user); };
    auto stream = xmppStream_;
    // The lambda holds its own copy of the stream pointer, so sending uses the stream that was
    // current when the stanza arrived.
    context.send = [stream](const base::XmlElementPtr& e) { stream->sendElement(e); };
    context.clock = clock_;
    if (isPresence) {
        XmppIncomingDispatcher::didReceivePresence(stanza, context);
    } else {
        XmppIncomingDispatcher::didReceiveMessage(stanza, context);
    }
}

void XmppStack::xmppStreamDidReceiveMessage(XMPPStream&, const base::XmlElementPtr& message) {
    dispatchIncoming(message, false);
}

void XmppStack::xmppStreamDidReceivePresence(XMPPStream&, const base::XmlElementPtr& presence) {
    dispatchIncoming(presence, true);
}

std::shared_ptr<XmppContact> XmppStack::chatUserWithUserId(const std::string& userName) {
    if (userName.empty()) return nullptr;
    const std::string bare = userName + "@" + domain();
    std::lock_guard<std::mutex> lock(mutex_);
    auto& contact = chatUserMappings_[bare];
    if (!contact) contact = std::make_shared<XmppContact>(xmppStream_, bare);
    return contact;
}
