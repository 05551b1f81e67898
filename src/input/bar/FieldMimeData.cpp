/*
 * Makes the plain-text payload by inserting the fragment into a scratch document and reading its
 * emoticons as tip names.
 */
#include "input/bar/FieldMimeData.h"

#include "input/bar/AttributedTextEmoji.h"

#include <QTextCursor>
#include <QTextDocument>

FieldMimeData::FieldMimeData(const QTextDocumentFragment& fragment) : fragment_(fragment)
{
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(fragment);
    setText(AttributedTextEmoji::readableText(copy));
}
