#pragma once
#include "xmpp/stanzas/IMMessageContent.h"

#include <memory>
#include <string>

// Reads a message body given as XML text.
class XmppXMLHelper {
public:
    // id, msgType and platformType of the one element, and its text; nullptr
    // when the text is not well-formed XML.
    static std::shared_ptr<IMMessageContent> getIMMessageContentByXMLStr(const std::string& xml);
};
