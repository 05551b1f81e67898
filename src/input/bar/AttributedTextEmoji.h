#pragma once
#include "base/Value.h"

#include <QString>

#include <string>

class QTextDocument;

// The typed text as the service and the drafts see it: the mark-up text
// (each emoticon replaced by its emoticon object) and the unsent-input items
// (one string per run: plain text as it is, an emoticon as
// "<pack id>____<shortcut>____<tip name>").
class AttributedTextEmoji {
public:
    AttributedTextEmoji() = delete;

    static constexpr const char* kItemSeparator = "____";

    // Every emoticon replaced by its send text; other objects stay as the
    // object character; line and paragraph breaks as "\n".
    static std::string getPlainString(const QTextDocument& document);
    // The items of the text, in reading order.
    static base::Value getAttributedTextItems(const QTextDocument& document);
    // The characters as typed: one object character per emoticon, breaks as "\n".
    static QString plainText(const QTextDocument& document);
    // The text as it reads: each emoticon as its tip name (the object
    // character when it has none), breaks as "\n".
    static QString readableText(const QTextDocument& document);
};
