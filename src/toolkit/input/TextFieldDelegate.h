#pragma once
#include <QString>

namespace toolkit {

class TextField;

// A span of a field's text in UTF-16 units: where it starts and how long it is.
struct TextRange {
    int location = 0;
    int length = 0;
    bool operator==(const TextRange&) const = default;
};

// What a text field asks of and tells its delegate. Every operation is
// optional: the defaults allow everything and do nothing.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;

    virtual bool textFieldShouldBeginEditing(TextField* textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField* textField) {}
    virtual bool textFieldShouldEndEditing(TextField* textField) { return true; }
    virtual void textFieldDidEndEditing(TextField* textField) {}
    // Before the user's change replaces `range` of the text with `string`;
    // false refuses it and the text stays as it was.
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField* textField, TextRange range,
                                                                         const QString& string) {
        return true;
    }
    // The return key; false ignores it.
    virtual bool textFieldShouldReturn(TextField* textField) { return true; }
};

}  // namespace toolkit
