/*
 * A QTextEdit that behaves like a phone text view: each user edit from keys, input method commits
 * and pastes is first offered to the delegate through ask(). A change counter then lets it report
 * textViewDidChange only when the text really changed. Document size changes resize the view and
 * its parent within maxLine_ lines and report the height difference. Focus events become begin and
 * end editing calls, and a press flag decides whether focus regained through window activation
 * starts an edit. Selections are location and length ranges.
 */
#include "input/bar/JJTextView.h"

#include "input/bar/FieldMimeData.h"
#include "input/bar/JJTextViewDelegate.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

#include <algorithm>
#include <cmath>

JJTextView::JJTextView(QWidget* parent) : QTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptRichText(false);
    setTabChangesFocus(true);
    // With no frame, background or scroll bars, the viewport margins supply the top and left
    // insets.
    setViewportMargins(int(kLeftInset), int(kTopInset), 0, 0);
    document()->setDocumentMargin(0);
    QTextFrameFormat root = document()->rootFrame()->frameFormat();
    // The line fragment padding of the text container, left and right.
    root.setLeftMargin(5);
    root.setRightMargin(5);
    document()->rootFrame()->setFrameFormat(root);
    setFont(toolkit::Fonts::systemFont(17));
    // This counts every text change, including the bar's own edits; afterUserEdit compares the
    // count taken before a user edit with the count after it.
    connect(this, &QTextEdit::textChanged, this, [this] { ++changes_; });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { setContentSize(QSizeF(size.width(), size.height() + kTopInset)); });
}

double JJTextView::lineHeight() const
{
    return QFontMetricsF(font()).height();
}

void JJTextView::setContentSize(const QSizeF& size)
{
    const double oldHeight = contentSize_.height();
    contentSize_ = size;
    // The first layout of the (empty) text is what later changes are measured from.
    if (!measured_) {
        measured_ = true;
        return;
    }
    // An unchanged height does nothing.
    if (size.height() == oldHeight) return;
    // Heights are clamped to maxLine_ lines. With 20-point lines and maxLine_ 4 the limit is 80,
    // so going from 70 to 90 changes the height by 10, and from 90 to 110 by 0. Left at 0, the
    // limit is 0 and the view never grows.
    const double limit = maxLine_ * lineHeight();
    const double newClamped = std::min(size.height(), limit);
    const double oldClamped = std::min(oldHeight, limit);
    const double change = newClamped - oldClamped;
    if (QWidget* superview = parentWidget()) {
        QRectF frame = toolkit::frame(superview);
        // The parent grows or shrinks by the same change.
        frame.setHeight(frame.height() + change);
        toolkit::setFrame(superview, frame);
    }
    QRectF own = toolkit::frame(this);
    own.setHeight(newClamped);
    toolkit::setFrame(this, own);
    // The change is truncated to int for the delegate.
    if (delegate_) delegate_->textViewHeightChanged(this, int(change));
}

toolkit::TextRange JJTextView::selectedRange() const
{
    const QTextCursor cursor = textCursor();
    return toolkit::TextRange{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void JJTextView::setSelectedRange(toolkit::TextRange range)
{
    QTextCursor cursor(document());
    // The range is clamped to the text, leaving out the final paragraph separator: {8,5} in 10
    // characters selects 8 to 10.
    const int length = std::max(0, document()->characterCount() - 1);
    const int start = std::clamp(range.location, 0, length);
    const int end = std::clamp(range.location + range.length, start, length);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

bool JJTextView::isFirstResponder() const
{
    return hasFocus();
}

bool JJTextView::becomeFirstResponder()
{
    if (hasFocus()) return true;
    // The window is activated first if needed; the result says whether focus was actually taken.
    if (window() && !window()->isActiveWindow()) window()->activateWindow();
    setFocus(Qt::OtherFocusReason);
    return hasFocus();
}

bool JJTextView::resignFirstResponder()
{
    if (!hasFocus()) return true;
    clearFocus();
    return !hasFocus();
}

void JJTextView::replaceRange(toolkit::TextRange range, const QString& text)
{
    QTextCursor cursor(document());
    // Unlike setSelectedRange, this does not clamp the range.
    cursor.setPosition(range.location);
    cursor.setPosition(range.location + range.length, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

bool JJTextView::ask(toolkit::TextRange range, const QString& replacement)
{
    // Without a delegate every edit is allowed.
    return !delegate_ || delegate_->textViewShouldChangeTextInRange(this, range, replacement);
}

void JJTextView::afterUserEdit(int changesBefore)
{
    if (changes_ != changesBefore && delegate_) delegate_->textViewDidChange(this);
}

void JJTextView::keyPressEvent(QKeyEvent* event)
{
    const int before = changes_;
    const toolkit::TextRange selection = selectedRange();
    const int key = event->key();
    // Enter never reaches QTextEdit. When the delegate refuses "\n" (the bar sends instead)
    // nothing is inserted.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier) {
            // A line break inside the message.
            const QString lineBreak(QChar::LineSeparator);
            if (ask(selection, lineBreak)) textCursor().insertText(lineBreak);
        } else if (ask(selection, QStringLiteral("\n"))) {
            textCursor().insertText(QStringLiteral("\n"));
        }
        event->accept();
        afterUserEdit(before);
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        toolkit::TextRange range = selection;
        // With no selection, Backspace asks about the character before the caret and Delete about
        // the one after. At the text's edges the range stays empty and nothing is asked.
        if (range.length == 0) {
            const int count = document()->characterCount() - 1;
            if (key == Qt::Key_Backspace && range.location > 0) range = toolkit::TextRange{range.location - 1, 1};
            else if (key == Qt::Key_Delete && range.location < count) range = toolkit::TextRange{range.location, 1};
        }
        if (range.length > 0 && !ask(range, QString())) {
            event->accept();
            return;
        }
    } else if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        if (!ask(selection, event->text())) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
    afterUserEdit(before);
}

void JJTextView::inputMethodEvent(QInputMethodEvent* event)
{
    const int before = changes_;
    if (!event->commitString().isEmpty()) {
        toolkit::TextRange range = selectedRange();
        if (event->replacementLength() > 0) {
            // replacementStart is relative to the cursor, so the asked range is offset from the
            // selection's start.
            range = toolkit::TextRange{range.location + event->replacementStart(), event->replacementLength()};
        }
        if (!ask(range, event->commitString())) {
            // The commit is refused; what the input method still composes stays.
            QInputMethodEvent rest(event->preeditString(), event->attributes());
            QTextEdit::inputMethodEvent(&rest);
            event->accept();
            return;
        }
    }
    QTextEdit::inputMethodEvent(event);
    afterUserEdit(before);
}

QMimeData* JJTextView::createMimeDataFromSelection() const
{
    // The mime data carries the selected fragment, so emoticon objects survive a paste into this
    // view.
    return new FieldMimeData(textCursor().selection());
}

void JJTextView::insertFromMimeData(const QMimeData* source)
{
    const int before = changes_;
    if (!source || !source->hasText()) return;
    const auto* own = qobject_cast<const FieldMimeData*>(source);
    QString text = source->text();
    // An object character from elsewhere has no object here: it would be
    // sent along unseen.
    if (!own) text.remove(QChar::ObjectReplacementCharacter);
    if (text.isEmpty()) return;
    if (!ask(selectedRange(), text)) return;
    // A paste from this program's own field keeps its emoticons through the fragment; other text
    // goes in plain.
    if (own) textCursor().insertFragment(own->fragment());
    else textCursor().insertText(text);
    afterUserEdit(before);
}

void JJTextView::focusInEvent(QFocusEvent* event)
{
    // The window coming back hands its focus to this view again (or to the
    // first view that takes focus): that resumes an edit the window's leaving
    // kept, but begins none. A panel the bar shows meanwhile stays up. A
    // press on this view is what activated the window: that begins an edit.
    const bool pressed = pressedBeforeActivation_;
    // The flag is reset on every focus-in, so a press counts only for the next one.
    pressedBeforeActivation_ = false;
    if (event->reason() == Qt::ActiveWindowFocusReason && !editing_ && !pressed) {
        clearFocus();
        return;
    }
    // A delegate that refuses editing takes the focus away again.
    if (delegate_ && !delegate_->textViewShouldBeginEditing(this)) {
        clearFocus();
        return;
    }
    QTextEdit::focusInEvent(event);
    // textViewDidBeginEditing comes once per edit, not on every focus-in.
    if (!editing_) {
        editing_ = true;
        if (delegate_) delegate_->textViewDidBeginEditing(this);
    }
}

void JJTextView::mousePressEvent(QMouseEvent* event)
{
    // The focus this press asks for waits until the window is active.
    pressedBeforeActivation_ = !hasFocus() && window() && !window()->isActiveWindow();
    QTextEdit::mousePressEvent(event);
}

void JJTextView::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    if (!editing_) return;
    // If the delegate refuses to end, editing_ stays set: no end is reported, and a later focus-in
    // begins no new edit.
    if (delegate_ && !delegate_->textViewShouldEndEditing(this)) return;
    editing_ = false;
    if (delegate_) delegate_->textViewDidEndEditing(this);
}
