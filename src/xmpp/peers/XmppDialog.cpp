/*
 * Sends plain chat messages from a fixed user id to a fixed peer id, both used verbatim as the
 * "from" and "to" attributes; with a null stream, sending writes nothing and still reports true.
 */
#include "xmpp/peers/XmppDialog.h"

#include "base/XmlElement.h"

XmppDialog::XmppDialog(XMPPStreamPtr stream, std::string destUserId, std::string userId)
    : xmppStream_(std::move(stream)), destUserId_(std::move(destUserId)), userId_(std::move(userId)) {}

bool XmppDialog::sendMessage(const std::string& text) {
    if (text.empty())
        return true;
    auto message = base::XmlElement::create("message", "jabber:client");
    message->setAttribute("type", "chat");
    message->setAttribute("to", destUserId_);
    message->setAttribute("from", userId_);
    message->addChild("body")->setText(text);
    if (xmppStream_)
        xmppStream_->sendElement(message);
    return true;
}
