/*
 * Puts every user change past the owner's check. checkChange compares the text with the last
 * accepted text to find the replaced range and its replacement. It then accepts the new text or
 * puts back the old text and cursor. restoring_ keeps the view's own setPlainText calls from being
 * checked or from moving the saved cursor.
 */
#include "contacts/common/LimitedTextView.h"

#include <QTextCursor>

LimitedTextView::LimitedTextView(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] { checkChange(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (!restoring_ && toPlainText() == accepted_) acceptedCursor_ = textCursor().position();
    });
}

void LimitedTextView::setText(const QString& text) {
    restoring_ = true;
    setPlainText(text);
    accepted_ = text;
    moveCursor(QTextCursor::End);
    acceptedCursor_ = textCursor().position();
    restoring_ = false;
}

void LimitedTextView::checkChange() {
    if (restoring_) return;
    const QString now = toPlainText();
    if (now == accepted_) return;
    // The change is what lies between the common start and the common end.
    int prefix = 0;
    const int oldLength = static_cast<int>(accepted_.size());
    const int newLength = static_cast<int>(now.size());
    while (prefix < oldLength && prefix < newLength && accepted_[prefix] == now[prefix]) ++prefix;
    int suffix = 0;
    // The end search stops at the common start, so a repeated letter is not counted in both.
    while (suffix < oldLength - prefix && suffix < newLength - prefix &&
           accepted_[oldLength - 1 - suffix] == now[newLength - 1 - suffix])
        ++suffix;
    const int removed = oldLength - prefix - suffix;
    const QString replacement = now.mid(prefix, newLength - prefix - suffix);
    const bool allowed = !shouldChange_ || shouldChange_(prefix, removed, replacement);
    // The text is read again because the owner's callback may have set it.
    if (allowed && toPlainText() == now) {
        accepted_ = now;
        acceptedCursor_ = textCursor().position();
        return;
    }
    if (allowed) return;  // the owner changed the text meanwhile
    restoring_ = true;
    const int cursor = acceptedCursor_;
    setPlainText(accepted_);
    QTextCursor c = textCursor();
    c.setPosition(std::min(cursor, static_cast<int>(accepted_.size())));
    setTextCursor(c);
    restoring_ = false;
}
