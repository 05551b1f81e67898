/*
 * Wraps one child of a room's owner configuration form so a single field can be read and
 * resubmitted. configWithXmlElement wires the IQ manager and room address into a config, then
 * derives its key from the XML. Readers take the first value child. setNumberResult and
 * setStringResult pass text to submit, which puts the detached element into a fresh one-field
 * form, sends it synchronously and detaches it again. The element is left holding the last sent
 * value.
 */
#include "xmpp/rooms/XmppChatroomConfig.h"

#include "xmpp/engine/XmppIqManager.h"
#include "xmpp/stream/XMPPStream.h"

#include "store/LooseValue.h"

#include "base/Logger.h"

#include <cmath>
#include <cstdio>

// Field var names; they are compared with key(), which parse takes from a field's var attribute.
const char* const XmppChatroomHasPassword = "muc#roomconfig_passwordprotectedroom";
const char* const XmppChatroomPassword = "muc#roomconfig_roomsecret";
const char* const XmppChatroomSearchable = "muc#roomconfig_publicroom";
const char* const XmppChatroomMaxUser = "muc#roomconfig_maxusers";
const char* const XmppChatroomPersistentroom = "muc#roomconfig_persistentroom";

// The group key must be set before any submit because it supplies the IQ's destination; parse
// needs neither the manager nor the key.
std::shared_ptr<XmppChatroomConfig> XmppChatroomConfig::configWithXmlElement(const base::XmlElementPtr& child,
                                                                             XmppIqManager* iqManager,
                                                                             const std::string& groupId) {
    auto config = std::make_shared<XmppChatroomConfig>(child);
    config->setStack(iqManager);
    config->setGroupKey(groupId);
    config->parse();
    return config;
}

// A null element becomes an empty field in the data namespace. Detaching from the parent form lets
// submit attach the element under each new form it builds.
XmppChatroomConfig::XmppChatroomConfig(base::XmlElementPtr element) : element_(std::move(element)) {
    if (!element_)
        element_ = base::XmlElement::create("field", kDataNamespace);
    if (auto* parent = element_->parent())
        parent->removeChild(element_);
}

void XmppChatroomConfig::setGroupKey(const std::string& groupId) {
    groupId_ = groupId;
    groupJid_ = XMPPJID::parse(groupId);
}

// The var attribute wins; otherwise an element named title gets key "title"; otherwise an element
// whose text is the form-type URI gets that URI as key. Example: field
// var="muc#roomconfig_maxusers" gives that name.
void XmppChatroomConfig::parse() {
    BLOG(Debug, element_->toString());
    if (auto var = element_->attribute("var"))
        key_ = *var;
    else if (element_->name() == "title")
        key_ = "title";
    else if (element_->text() == kRoomConfigFormType)
        key_ = element_->text();
    else
        key_.reset();
}

// A field without a value child reads as false.
bool XmppChatroomConfig::boolResult() const {
    auto value = stringResult();
    return value && LooseValue::boolValue(base::Value(*value));
}

std::optional<std::string> XmppChatroomConfig::stringResult() const {
    auto value = element_->child("value");
    if (!value)
        return std::nullopt;
    return value->text();
}

// Booleans are tested first, and unsigned before signed so large unsigned values keep their range.
// Whole floats below 1e15 print without a fraction (25.0 gives "25"); the bound keeps the int64
// cast in range. Other floats use %.17g (2.5 gives "2.5"). Strings pass unchanged; null, arrays
// and objects give "0".
std::string XmppChatroomConfig::numberText(const base::Value& number) {
    if (number.is_boolean())
        return number.get<bool>() ? "1" : "0";
    if (number.is_number_unsigned())
        return std::to_string(number.get<uint64_t>());
    if (number.is_number_integer())
        return std::to_string(number.get<int64_t>());
    if (number.is_number_float()) {
        double d = number.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<int64_t>(d));
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        return buf;
    }
    if (number.is_string())
        return number.get<std::string>();
    return "0";
}

bool XmppChatroomConfig::setNumberResult(const base::Value& number) {
    return submit(numberText(number));
}

bool XmppChatroomConfig::setStringResult(const std::string& value) {
    return submit(value);
}

// The generated id goes on the IQ and to syncSendIq, which uses it to match the answer.
bool XmppChatroomConfig::submit(const std::string& valueText) {
    const std::string id = XMPPStream::generateUUID();
    auto iq = base::XmlElement::create("iq", "jabber:client");
    iq->setAttribute("type", "set");
    // Falls back to the raw group id text when setGroupKey could not parse a JID.
    iq->setAttribute("to", groupJid_ ? groupJid_->bare() : groupId_);
    iq->setAttribute("id", id);
    auto query = iq->addChild("query", kOwnerNamespace);
    auto x = query->addChild("x", kDataNamespace);
    x->setAttribute("type", "submit");

    // Replacing the old value rather than appending keeps a single value child, the one
    // stringResult reads.
    auto newValue = base::XmlElement::create("value", element_->xmlns());
    newValue->setText(valueText);
    if (auto oldValue = element_->child("value"))
        element_->removeChild(oldValue);
    element_->addChild(newValue);

    // The form type goes with the field: servers refuse a configuration
    // form that does not say what it is.
    if (key_ != std::optional<std::string>("FORM_TYPE")) {
        auto formType = x->addChild("field");
        formType->setAttribute("var", "FORM_TYPE");
        formType->setAttribute("type", "hidden");
        formType->addChild("value")->setText(kRoomConfigFormType);
    }
    // The element belongs to the form only while it is sent; removing it afterwards keeps it
    // detached, ready for the next submit.
    x->addChild(element_);
    // Without an IQ manager nothing is sent and the answer is null.
    base::XmlElementPtr answer = iqmanager_ ? iqmanager_->syncSendIq(iq, id) : nullptr;
    x->removeChild(element_);

    // A null answer or any type other than "result", such as an error, gives false.
    return answer && answer->attributeValue("type") == "result";
}
