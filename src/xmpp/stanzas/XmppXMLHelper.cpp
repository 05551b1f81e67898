/*
 * Parses a message body given as XML text and copies the root element's id, msgType and
 * platformType attributes and its text into a new IMMessageContent.
 */
#include "xmpp/stanzas/XmppXMLHelper.h"

#include "xmpp/stanzas/XmppStanzaValues.h"

#include "base/XmlElement.h"

std::shared_ptr<IMMessageContent> XmppXMLHelper::getIMMessageContentByXMLStr(const std::string& xml) {
    auto body = base::XmlElement::parse(xml);
    // Unparsable input yields nullptr rather than an empty content, so callers can tell bad XML
    // from an element with no attributes.
    if (!body)
        return nullptr;
    auto content = std::make_shared<IMMessageContent>();
    content->msgId = body->attribute("id");
    content->msgType = XmppStanzaValues::intValue(body->attribute("msgType"));
    content->platform = XmppStanzaValues::intValue(body->attribute("platformType"));
    content->msgContent = body->text();
    return content;
}
