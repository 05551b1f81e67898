#pragma once
#include "xmpp/stream/XMPPJID.h"

#include "base/Value.h"
#include "base/XmlElement.h"

#include <memory>
#include <optional>
#include <string>

class XmppIqManager;

// Field names of the room configuration form that the client reads and
// changes.
extern const char* const XmppChatroomHasPassword;     // "muc#roomconfig_passwordprotectedroom"
extern const char* const XmppChatroomPassword;        // "muc#roomconfig_roomsecret"
extern const char* const XmppChatroomSearchable;      // "muc#roomconfig_publicroom"
extern const char* const XmppChatroomMaxUser;         // "muc#roomconfig_maxusers"
extern const char* const XmppChatroomPersistentroom;  // "muc#roomconfig_persistentroom"

// One child of a room's owner configuration form (usually one field): reads
// its current value and submits a new one as a form of that field alone
// (with the form type). Not thread-safe: one caller at a time.
class XmppChatroomConfig {
public:
    static constexpr const char* kOwnerNamespace = "http://jabber.org/protocol/muc#owner";
    static constexpr const char* kDataNamespace = "jabber:x:data";
    static constexpr const char* kRoomConfigFormType = "http://jabber.org/protocol/muc#roomconfig";

    // initWithXmlelement, setStack, setGroupKey, then parse.
    static std::shared_ptr<XmppChatroomConfig> configWithXmlElement(const base::XmlElementPtr& child,
                                                                    XmppIqManager* iqManager,
                                                                    const std::string& groupId);

    // Keeps the child and detaches it from its form.
    explicit XmppChatroomConfig(base::XmlElementPtr element);

    // The session's IQ manager, used to submit; it outlives the object (the
    // engine that owns it lives for the whole process).
    void setStack(XmppIqManager* iqManager) { iqmanager_ = iqManager; }
    // The room's bare JID; the submit goes to it.
    void setGroupKey(const std::string& groupId);
    // Sets the key: the var attribute, "title" for the title, the form-type
    // text, or none.
    void parse();

    const std::optional<std::string>& key() const { return key_; }
    const base::XmlElementPtr& element() const { return element_; }

    // The value child's text read as a boolean: after white space, a sign
    // and zeros it begins with Y, y, T, t or a digit 1 to 9.
    bool boolResult() const;
    // The value child's text; none without a value child.
    std::optional<std::string> stringResult() const;
    // Always none.
    std::optional<std::string> valueResult() const { return std::nullopt; }

    // Submit the number's decimal text ("1"/"0" for a boolean) or the string
    // as the field's new value. True only when the room answers with a result.
    // The element keeps the sent value whatever the answer.
    bool setNumberResult(const base::Value& number);
    bool setStringResult(const std::string& value);

    // Decimal text of a number value: "1"/"0" for booleans.
    static std::string numberText(const base::Value& number);

private:
    bool submit(const std::string& valueText);

    base::XmlElementPtr element_;
    std::optional<std::string> key_;
    XmppIqManager* iqmanager_ = nullptr;
    std::string groupId_;
    std::optional<XMPPJID> groupJid_;
};
