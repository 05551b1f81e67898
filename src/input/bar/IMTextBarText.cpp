// The input bar's text model: emoticons as attachment characters, the
// mark-up sent, the unsent-input items, sending and the triggers of the
// typed text.
#include "input/bar/IMTextBar.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "input/bar/AttributedTextEmoji.h"
#include "input/bar/EmojiTextObject.h"
#include "input/bar/IMTextBarDelegate.h"
#include "input/bar/JJTextView.h"
#include "input/emotion/EmotionManager.h"
#include "input/history/HistoryMsgManager.h"
#include "input/services/InputServices.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/platform/ApplicationState.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// A field of a stored emoticon item: what a pack id, shortcut or tip name
// can hold (the mark-up splits attributes at spaces and quotes).
bool isEmoticonField(const QString& field)
{
    // Any space or double quote rejects the field. An empty field passes here, so the caller
    // checks the shortcut's emptiness on its own.
    for (const QChar c : field) {
        if (c.isSpace() || c == QLatin1Char('"')) return false;
    }
    return true;
}

}  // namespace

toolkit::TextRange IMTextBar::selectedRange() const
{
    return textView_ ? textView_->selectedRange() : toolkit::TextRange{};
}

QTextDocument* IMTextBar::getText() const
{
    return textView_ ? textView_->document() : nullptr;
}

QString IMTextBar::plainText() const
{
    // Emoticons read as their visible tip names.
    return textView_ ? AttributedTextEmoji::readableText(*textView_->document()) : QString();
}

std::string IMTextBar::getSendAttributedText() const
{
    return textView_ ? AttributedTextEmoji::getPlainString(*textView_->document()) : std::string();
}

base::Value IMTextBar::getAttributedTextItems() const
{
    return textView_ ? AttributedTextEmoji::getAttributedTextItems(*textView_->document()) : base::Value::array();
}

void IMTextBar::setAttributedTextWithItems(const base::Value& items)
{
    if (!textView_ || !items.is_array()) return;
    QTextDocument* document = textView_->document();
    // The document is cleared first, so the items replace the text rather than add to it. Input
    // that is not an array leaves the text untouched.
    document->clear();
    QTextCursor cursor(document);
    EmotionManager& emotions = InputServices::emotions();
    for (const auto& item : items) {
        if (!item.is_string()) continue;
        const QString text = QString::fromStdString(item.get<std::string>());
        const QStringList fields = text.split(QString::fromLatin1(AttributedTextEmoji::kItemSeparator));
        // An item becomes an emoticon only when it splits into exactly three fields (pack id,
        // shortcut, tip name) with a non-empty shortcut and no space or quote in any field.
        // Anything else goes in verbatim, for example an item that splits into four fields, or
        // three with an empty middle one.
        if (fields.size() == 3 && !fields[1].isEmpty() && isEmoticonField(fields[0]) && isEmoticonField(fields[1]) &&
            isEmoticonField(fields[2])) {
            EmojiTextAttachment attachment;
            attachment.packageId = fields[0].toStdString();
            attachment.shortCut = fields[1].toStdString();
            attachment.tipsName = fields[2].toStdString();
            const auto image = emotions.getEmotionImagePathForShortCut(*attachment.shortCut, attachment.packageId);
            // The emoticon takes one object replacement character whose format carries the
            // attachment and its image path, so each emoticon counts as one position in the
            // document.
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), EmojiTextObject::format(attachment, image));
        } else {
            // The explicit empty format keeps literal text from taking on the format of an
            // emoticon inserted just before it.
            cursor.insertText(text, QTextCharFormat());
        }
    }
    // The placeholder shows only when the rebuilt document is empty and the view is visible.
    placeholderLabel_->setVisible(document->isEmpty() && textView_->isVisible());
    resetTextStyle();
}

void IMTextBar::insertEmojiTextWithTipsName(const std::string& tipsName, const std::string& shortCut)
{
    if (!textView_) return;
    EmojiTextAttachment attachment;
    // currentPKId_ is the pack last given to SendTheFaceStr, which stores it just before calling
    // selectedEmotion_.
    attachment.packageId = currentPKId_;
    attachment.shortCut = shortCut;
    attachment.tipsName = tipsName;
    const auto image = InputServices::emotions().getEmotionImagePathForShortCut(shortCut, currentPKId_);
    const toolkit::TextRange selection = textView_->selectedRange();
    QTextCursor cursor(textView_->document());
    // The emoticon goes in at the selection's start, and any selected text stays.
    cursor.setPosition(selection.location);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), EmojiTextObject::format(attachment, image));
    // The caret moves just past the emoticon and keeps the old selection length, clamped to the
    // text. For example, selection {3,2} in 9 characters: the text becomes 10 long, and the
    // location is min(4, 10-2) = 4, giving {4,2}.
    const int length = textView_->document()->characterCount() - 1;
    const int location = std::min(selection.location + 1, length - selection.length);
    textView_->setSelectedRange(toolkit::TextRange{location, selection.length});
    placeholderLabel_->hide();
    resetTextStyle();
}

void IMTextBar::resetTextStyle()
{
    if (!textView_) return;
    const QFont font = toolkit::Fonts::systemFont(17);
    QTextCursor all(textView_->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(font);
    // Merging changes only the font and keeps the emoticon properties already on the characters.
    all.mergeCharFormat(format);
    textView_->setFont(font);
    // The format for the next typed characters loses the object type and the four emoticon
    // properties, so text typed after an emoticon does not take on its object format.
    QTextCharFormat typing = textView_->currentCharFormat();
    typing.setFont(font);
    typing.setObjectType(QTextFormat::NoObject);
    for (int property : {EmojiTextObject::kPackageId, EmojiTextObject::kShortCut, EmojiTextObject::kTipsName,
                         EmojiTextObject::kImagePath}) {
        typing.clearProperty(property);
    }
    textView_->setCurrentCharFormat(typing);
}

void IMTextBar::setText(const QString& text)
{
    if (!textView_) return;
    textView_->setSelectedRange(currentRange_);
    textView_->setPlainText(text);
    // The caret ends at the end of the new text.
    textView_->moveCursor(QTextCursor::End);
    // Empty text leaves the placeholder as it is.
    if (!text.isEmpty()) placeholderLabel_->hide();
}

void IMTextBar::setAttributedText(const QTextDocumentFragment& text)
{
    if (!textView_) return;
    textView_->setSelectedRange(currentRange_);
    textView_->document()->clear();
    QTextCursor cursor(textView_->document());
    // The fragment replaces the whole document, along with any emoticon objects it carries.
    cursor.insertFragment(text);
    if (!text.isEmpty()) placeholderLabel_->hide();
}

void IMTextBar::setSelectedEmotion(std::function<void(const std::string& shortCut)> block)
{
    selectedEmotion_ = std::move(block);
}

// With isDelete set this acts as a backspace and ignores faceStr. Otherwise an empty face string
// or a missing selectedEmotion_ callback does nothing.
void IMTextBar::SendTheFaceStr(const std::string& faceStr, const std::string& packageId, bool isDelete)
{
    if (!textView_) return;
    if (isDelete) {
        deleteBackward();
        return;
    }
    if (faceStr.empty() || !selectedEmotion_) return;
    placeholderLabel_->hide();
    // The pack is stored before the callback runs, so an insertion it triggers
    // (insertEmojiTextWithTipsName) tags the emoticon with this pack.
    currentPKId_ = packageId;
    selectedEmotion_(faceStr);
}

void IMTextBar::deleteBackward()
{
    // Needs textView_, which SendTheFaceStr checks before calling.
    QTextDocument* document = textView_->document();
    const int length = document->characterCount() - 1;
    // The length leaves out the trailing paragraph separator. An empty text is cleared and still
    // reported as changed.
    if (length <= 0) {
        document->clear();
        textViewDidChange(textView_);
        return;
    }
    const toolkit::TextRange selection = textView_->selectedRange();
    // A selection is deleted whole. A caret at 2 or later deletes the character before it. A caret
    // at 0 or 1 deletes the last character of the text, so a caret at 1 in "abc" removes "c".
    if (selection.length > 0) {
        textView_->replaceRange(selection, QString());
    } else if (selection.location >= 2) {
        textView_->replaceRange(toolkit::TextRange{selection.location - 1, 1}, QString());
    } else {
        textView_->replaceRange(toolkit::TextRange{length - 1, 1}, QString());
    }
    // replaceRange does not ask or notify the delegate, so the change is reported by hand.
    textViewDidChange(textView_);
}

void IMTextBar::SendTheContent()
{
    sendButtonClick();
}

void IMTextBar::sendButtonClick()
{
    if (!textView_) return;
    IMTextBarDelegate* host = delegate();
    // An empty document only gives the host kEmptyInputTip; nothing is saved or cleared.
    if (textView_->document()->isEmpty()) {
        if (host) host->emptyText(IMTextBarDelegate::kEmptyInputTip);
        return;
    }
    // The text is sent in readable form, with emoticons as tip names. It is saved to history
    // before the host sees it, even when it turns out to be reply-only.
    const std::string text = plainText().toStdString();
    InputServices::history().saveMsgText(text);
    if (host) {
        // Text that is exactly replyName_ gets kReplyOnlyTip instead of being sent, but the field
        // is still cleared below.
        if (replyName_ && *replyName_ == text) {
            host->emptyText(IMTextBarDelegate::kReplyOnlyTip);
        } else {
            isScrollToBottom_ = true;
            host->sendText(text);
        }
    }
    // The view is checked again after the host's callbacks, before it is touched.
    if (!textView_) return;
    textView_->document()->clear();
    resetTextStyle();
    textViewDidChange(textView_);
    const QRectF field = toolkit::frame(textView_);
    // While editing, the reported height is the keyboard height plus the field height minus 30.
    // For example, a 300-high keyboard and a 36-high field give 306. When expanded it is the field
    // height plus 216 minus 30.
    if (textView_->isFirstResponder()) reportHeight(keyboardFrame_.height() + field.height() - 30);
    else if (isExpand_) reportHeight(field.height() + 216 - 30);
    // Neither keyboard nor panel (text that reached the field without the
    // keyboard): the bar is at rest, and the host's table stays so.
    else reportHeight(toolkit::frame(voiceOrTextView()).height() - 30);
}

void IMTextBar::textChanged()
{
    if (!placeholderLabel_ || !textView_) return;
    // This only hides the placeholder; showing it again is left to textViewDidChange and
    // textViewShouldChangeTextInRange.
    if (!textView_->document()->isEmpty()) placeholderLabel_->hide();
}

bool IMTextBar::textViewShouldChangeTextInRange(JJTextView* textView, toolkit::TextRange range,
                                                const QString& replacement)
{
    placeholderLabel_->hide();
    // Returning false makes JJTextView drop the edit. A typed "@" opens the member picker when
    // hasAtFun_ is set, and a plain Enter ("\n") sends.
    if (replacement == QLatin1String("@") && hasAtFun_) {
        presentMemberPicker();
        return false;
    }
    if (replacement == QLatin1String("\n")) {
        sendButtonClick();
        return false;
    }
    // Deleting at position 0 while the document is already empty brings the placeholder back.
    if (replacement.isEmpty() && range.location == 0 && textView->document()->isEmpty()) {
        placeholderLabel_->show();
    }
    return true;
}

void IMTextBar::textViewDidChange(JJTextView* textView)
{
    const QString text = textView->toPlainText();
    if (text.isEmpty()) {
        placeholderLabel_->setVisible(textView->isVisible());
        return;
    }
    placeholderLabel_->hide();
    // Each change that leaves the text ending in "#h" or "#H" opens the history list.
    if (text.endsWith(QLatin1String("#h")) || text.endsWith(QLatin1String("#H"))) presentHistoryList();
}

bool IMTextBar::textViewShouldBeginEditing(JJTextView*)
{
    // Every start of editing tells the host the user is typing, and editing is always allowed.
    if (auto* host = delegate()) host->sendTyping();
    return true;
}

bool IMTextBar::textViewShouldEndEditing(JJTextView* textView)
{
    // Before editing ends, a caret inside an emoticon's brackets moves past them and is saved in
    // currentRange_, which setText and setAttributedText restore.
    setCurrentRangeForTextView(textView);
    // While the application is not active the keyboard stays.
    return toolkit::ApplicationState::isActive();
}

void IMTextBar::textViewDidBeginEditing(JJTextView*)
{
    // The physical keyboard takes no room: 0 high at the bottom of the screen.
    const QRectF root = rootFrame();
    keyboardWillShow(QRectF(0, root.height(), root.width(), 0), keyboardDuration_);
}

void IMTextBar::textViewDidEndEditing(JJTextView*)
{
    keyboardWillHide();
}

namespace {

// Finds the "[" opening a bracket around index: index itself if it holds "[", otherwise the
// nearest "[" before it, or -1 if a "]" comes first. In "ab[cd]e", index 4 gives 2 and index 6
// gives -1.
int leftBorderIndexForText(const QString& text, int index)
{
    if (index >= 0 && index < text.size() && text[index] == QLatin1Char('[')) return index;
    for (int i = index - 1; i >= 0; --i) {
        // Positions past the end are skipped, so an index beyond the text still scans back.
        if (i >= text.size()) continue;
        if (text[i] == QLatin1Char('[')) return i;
        if (text[i] == QLatin1Char(']')) return -1;
    }
    return -1;
}

// The mirror of leftBorderIndexForText: the nearest "]" at or after index, or -1 if a "[" comes
// first or none is found. From 2 in "ab[cd]e" it gives 5.
int rightBorderIndexForText(const QString& text, int index)
{
    if (index >= 0 && index < text.size() && text[index] == QLatin1Char(']')) return index;
    for (int i = index + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char(']')) return i;
        if (text[i] == QLatin1Char('[')) return -1;
    }
    return -1;
}

}  // namespace

void IMTextBar::setCurrentRangeForTextView(JJTextView* textView)
{
    const QString text = textView->toPlainText();
    const toolkit::TextRange selection = textView->selectedRange();
    const int end = selection.location + selection.length;
    // In "ab[cd]e" a caret at 4 becomes {6,0}, just past the "]". Outside any bracket the range
    // collapses to a caret at the selection's end.
    int caret = end;
    const int left = leftBorderIndexForText(text, end);
    if (left >= 0) {
        const int right = rightBorderIndexForText(text, left);
        if (right >= 0) caret = right + 1;
    }
    currentRange_ = toolkit::TextRange{caret, 0};
    textView->setSelectedRange(currentRange_);
}

void IMTextBar::atSomeOne(const std::string& name)
{
    if (!textView_) return;
    if (textView_->document()->isEmpty()) placeholderLabel_->hide();
    // The whole text is rebuilt as plain text with "@" and the name appended, and the caret goes
    // to the end.
    const QString text = textView_->toPlainText() + QStringLiteral("@") + QString::fromStdString(name);
    textView_->setPlainText(text);
    textView_->moveCursor(QTextCursor::End);
    resetTextStyle();
}

void IMTextBar::setObservesNotifications(bool observes)
{
    // A repeated value does nothing, so this method never adds the observers twice.
    if (observes == observing_) return;
    if (observes)
        observeNotifications();
    else
        base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    observing_ = observes;
}

void IMTextBar::observeNotifications()
{
    observing_ = true;
    auto& center = base::NotificationCenter::defaultCenter();
    // The QPointer lets each handler skip the call once the bar is destroyed. Handlers run on the
    // main queue.
    QPointer<IMTextBar> self(this);
    auto main = base::MainQueue::shared();
    center.addObserver(
        kATSomeOneNotifacation,
        [self](const base::Notification& note) {
            // Payloads of the wrong type are ignored.
            if (self && note.object.is_string()) self->atSomeOne(note.object.get<std::string>());
        },
        this, main);
    center.addObserver(
        kExpandViewItemHandleNotification,
        [self](const base::Notification& note) {
            if (self && note.object.is_number_integer()) self->expandItemHandled(note.object.get<int>());
        },
        this, main);
    center.addObserver(kPerloadEmotionsFinishNotification, [](const base::Notification&) {}, this, main);
    center.addObserver(
        EmotionManager::kEmotionListUpdateNotification,
        [self](const base::Notification&) {
            if (self) self->emotionListUpdate();
        },
        this, main);
}
