// The owner configuration form of a room: fetched as a table of fields, and
// one field at a time submitted as a form holding that field alone.
#include "RoomSessionFixture.h"

#include "xmpp/rooms/XmppChatroomConfig.h"

namespace {

using base::Value;

// A form answer with a hidden FORM_TYPE, a text field, booleans written "0", "true" and "  +007",
// a list field with options, and a private field with desc and required but no value; title and
// instructions sit beside the fields.
constexpr const char* kForm =
    "<query xmlns='http://jabber.org/protocol/muc#owner'><x xmlns='jabber:x:data' type='form'>"
    "<title>Configuration of the room</title>"
    "<instructions>Fill in the form</instructions>"
    "<field type='hidden' var='FORM_TYPE'><value>http://jabber.org/protocol/muc#roomconfig</value></field>"
    "<field type='text-single' var='muc#roomconfig_roomname' label='Name'><value>Team</value></field>"
    "<field type='boolean' var='muc#roomconfig_passwordprotectedroom'><value>0</value></field>"
    "<field type='boolean' var='muc#roomconfig_persistentroom'><value>true</value></field>"
    "<field type='boolean' var='muc#roomconfig_publicroom'><value>  +007</value></field>"
    "<field type='list-single' var='muc#roomconfig_maxusers' label='Max'><value>50</value>"
    "<option label='10'><value>10</value></option><option label='50'><value>50</value></option></field>"
    "<field type='text-private' var='muc#roomconfig_roomsecret'><desc>Secret</desc><required/></field>"
    "</x></query>";

class XmppChatroomConfigTest : public RoomSessionFixture {
protected:
    // Plays the server for configure(): checks the muc#owner get, answers with kForm, and returns
    // the table, or an empty table after recording a failure when there is none.
    XmppChatRoom::ConfigTable fetch(const std::shared_ptr<XmppChatRoom>& room) {
        auto table = inBackground([room] { return room->configure(); });
        auto iq = nextRequest();
        EXPECT_TRUE(iq && iq->child("query", XmppChatRoom::kMucOwnerNamespace)) << xml(iq);
        EXPECT_EQ(iq->attributeValue("type"), "get");
        answer(iq, kForm);
        EXPECT_TRUE(ready(table));
        auto result = table.get();
        EXPECT_TRUE(result.has_value());
        return result.value_or(XmppChatRoom::ConfigTable{});
    }

    // The one field of a submitted form, after checking the form around it.
    base::XmlElementPtr submittedField(const base::XmlElementPtr& iq, const XmppChatRoom& room) {
        EXPECT_EQ(iq->attributeValue("type"), "set");
        EXPECT_EQ(iq->attributeValue("to"), room.groupId());
        auto query = iq->child("query", XmppChatRoom::kMucOwnerNamespace);
        auto x = query ? query->child("x", "jabber:x:data") : nullptr;
        if (!x) {
            ADD_FAILURE() << xml(iq);
            return nullptr;
        }
        EXPECT_EQ(x->attributeValue("type"), "submit");
        // The form type, then the one field.
        EXPECT_EQ(x->children().size(), 2u) << xml(iq);
        if (x->children().size() != 2u) return nullptr;
        auto formType = x->children()[0];
        EXPECT_EQ(formType->attributeValue("var"), "FORM_TYPE");
        EXPECT_EQ(formType->attributeValue("type"), "hidden");
        EXPECT_EQ(formType->childText("value"), XmppChatroomConfig::kRoomConfigFormType);
        return x->children()[1];
    }
};

TEST_F(XmppChatroomConfigTest, TheFormBecomesATableOfFieldsByKey) {
    login();
    auto room = newRoom();
    auto table = fetch(room);
    std::vector<std::string> keys;
    for (const auto& [key, field] : table) keys.push_back(key);
    // Keys come in sorted order: each field by its var, plus "title"; the instructions get no
    // entry.
    EXPECT_EQ(keys, (std::vector<std::string>{"FORM_TYPE", "muc#roomconfig_maxusers",
                                              "muc#roomconfig_passwordprotectedroom", "muc#roomconfig_persistentroom",
                                              "muc#roomconfig_publicroom", "muc#roomconfig_roomname",
                                              "muc#roomconfig_roomsecret", "title"}));
    // The maxusers value 50 also sets memberMaxCount.
    EXPECT_EQ(room->memberMaxCount(), 50);
    EXPECT_EQ(table["title"]->stringResult(), std::nullopt);
    EXPECT_EQ(table[XmppChatroomMaxUser]->stringResult(), "50");
    EXPECT_FALSE(table[XmppChatroomHasPassword]->boolResult());
    EXPECT_TRUE(table[XmppChatroomPersistentroom]->boolResult());
    // "  +007" reads as true for the public-room boolean, just as "true" does, while "0" reads
    // false.
    EXPECT_TRUE(table[XmppChatroomSearchable]->boolResult());
    // The private field has no value, so it is false and has no string result.
    EXPECT_FALSE(table[XmppChatroomPassword]->boolResult());
    EXPECT_EQ(table[XmppChatroomPassword]->stringResult(), std::nullopt);
    EXPECT_EQ(table["FORM_TYPE"]->stringResult(), XmppChatroomConfig::kRoomConfigFormType);
    // The form-type text alone, outside a field, is keyed by itself.
    auto bare = XmppChatroomConfig::configWithXmlElement(
        base::XmlElement::parse("<value>http://jabber.org/protocol/muc#roomconfig</value>"), nullptr, room->groupId());
    EXPECT_EQ(bare->key(), XmppChatroomConfig::kRoomConfigFormType);
    // A form that is not a result gives no table.
    auto refused = inBackground([room] { return room->configure(); });
    answer(nextRequest(), "<error type='auth'/>", "error");
    ASSERT_TRUE(ready(refused));
    EXPECT_FALSE(refused.get().has_value());
}

TEST_F(XmppChatroomConfigTest, OneFieldIsSubmittedAloneWithItsNewValue) {
    login();
    auto room = newRoom();
    auto table = fetch(room);

    // A list field: only its own value is replaced, the options stay.
    auto maxUsers = table[XmppChatroomMaxUser];
    // setStringResult blocks until the submit is answered, so it runs in the background.
    auto submitted = inBackground([maxUsers] { return maxUsers->setStringResult("10"); });
    auto iq = nextRequest();
    ASSERT_TRUE(iq);
    auto field = submittedField(iq, *room);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->attributeValue("var"), XmppChatroomMaxUser);
    // The old value is replaced by a new one placed after the two options; the option values stay
    // "10" and "50".
    ASSERT_EQ(field->children().size(), 3u) << xml(field);
    EXPECT_EQ(field->children()[0]->name(), "option");
    EXPECT_EQ(field->children()[1]->name(), "option");
    EXPECT_EQ(field->children()[2]->name(), "value");
    EXPECT_EQ(field->children()[2]->text(), "10");
    EXPECT_EQ(field->children()[0]->childText("value"), "10");
    answer(iq, "");
    ASSERT_TRUE(ready(submitted));
    EXPECT_TRUE(submitted.get());
    // After the result the field keeps "10", and its element has no parent.
    EXPECT_EQ(maxUsers->stringResult(), "10");
    EXPECT_EQ(maxUsers->element()->parent(), nullptr);

    // A field without a value gets one; its other children stay. A boolean
    // number is sent as "1"; a refusal leaves the sent value in place.
    struct Case {
        const char* key;
        Value number;
        const char* sent;
        std::vector<std::string> children;
    } cases[] = {
        {XmppChatroomPassword, Value("s3cret"), "s3cret", {"desc", "required", "value"}},
        {XmppChatroomHasPassword, Value(true), "1", {"value"}},
        {XmppChatroomPersistentroom, Value(0), "0", {"value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto config = table[c.key];
        // Strings go through setStringResult and other values through setNumberResult, so true is
        // sent as "1" and 0 as "0".
        auto refused = inBackground([config, &c] {
            return c.number.is_string() ? config->setStringResult(c.number.get<std::string>())
                                        : config->setNumberResult(c.number);
        });
        auto sent = nextRequest();
        ASSERT_TRUE(sent);
        auto f = submittedField(sent, *room);
        ASSERT_TRUE(f);
        std::vector<std::string> names;
        for (const auto& child : f->children()) names.push_back(child->name());
        EXPECT_EQ(names, c.children);
        EXPECT_EQ(f->childText("value"), c.sent);
        // An error answer makes the submit return false, yet stringResult keeps the value that was
        // sent.
        answer(sent, "<error type='modify'/>", "error");
        ASSERT_TRUE(ready(refused));
        EXPECT_FALSE(refused.get());
        EXPECT_EQ(config->stringResult(), c.sent);
    }
    // After the refused submit, HasPassword still reads true from the "1" it kept.
    EXPECT_TRUE(table[XmppChatroomHasPassword]->boolResult());
}

// numberText writes booleans as 1 or 0, integers in decimal, and doubles without a needless
// fraction: 30.0 gives "30", 2.5 gives "2.5".
TEST(XmppChatroomConfigNumbersTest, DecimalTextOfNumbers) {
    EXPECT_EQ(XmppChatroomConfig::numberText(Value(true)), "1");
    EXPECT_EQ(XmppChatroomConfig::numberText(Value(false)), "0");
    EXPECT_EQ(XmppChatroomConfig::numberText(Value(-12)), "-12");
    EXPECT_EQ(XmppChatroomConfig::numberText(Value(200u)), "200");
    EXPECT_EQ(XmppChatroomConfig::numberText(Value(30.0)), "30");
    EXPECT_EQ(XmppChatroomConfig::numberText(Value(2.5)), "2.5");
}

}  // namespace
