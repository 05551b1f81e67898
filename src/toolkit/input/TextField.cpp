/*
 * Builds the field on QLineEdit. A validator reduces every user edit to a replaced range and a
 * replacement string for the delegate, and the textChanged handler records the accepted text as
 * the baseline for the next check. Focus events drive the editing state, which beginEditing and
 * endEditing flip, each followed by applyModes. applyModes shows or hides the clear button and the
 * left view for the new state and moves the text margin. Keyboard traits become input method
 * hints, while the return key type is answered on demand through inputMethodQuery.
 */
#include "toolkit/input/TextField.h"

#include "toolkit/core/GuiThread.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QValidator>

#include <algorithm>

namespace toolkit {

// Every change of the text passes the line edit's validator before it shows;
// this one turns the change into the range it replaces and asks the delegate.
// A refused change is undone by the line edit itself.
class TextField::ChangeFilter : public QValidator {
public:
    explicit ChangeFilter(TextField* field) : QValidator(field), field_(field) {}

    State validate(QString& input, int&) const override {
        const QString& before = field_->shownText_;
        // Code-set text, unchanged text and a field without a delegate pass without asking, so
        // repeated validation of the same text never reaches the delegate.
        if (field_->settingText_ || input == before || !field_->delegate_) return Acceptable;
        const int shorter = std::min(before.size(), input.size());
        int prefix = 0;
        while (prefix < shorter && before[prefix] == input[prefix]) ++prefix;
        int suffix = 0;
        while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix])
            ++suffix;
        // An insertion gives length 0: going from "ab" to "aXb" yields range {1, 0} and "X". A
        // deletion gives an empty replacement.
        const TextRange range{prefix, static_cast<int>(before.size()) - prefix - suffix};
        const QString replacement = input.mid(prefix, input.size() - prefix - suffix);
        return field_->delegate_->textFieldShouldChangeCharactersInRangeReplacementString(field_, range, replacement)
                   ? Acceptable
                   : Invalid;
    }

private:
    TextField* field_;
};

// The filter is parented to the field, which owns it.
TextField::TextField(QWidget* parent) : QLineEdit(parent), filter_(new ChangeFilter(this)) {
    setValidator(filter_);
    // Applied here so the borderless default is drawn, not only recorded.
    setBorderStyle(BorderStyle::None);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Follows every change, setText included, so the next validation compares against what is
        // on screen.
        shownText_ = text;
        applyModes();
    });
    // textEdited comes only from user edits, so setText never emits editingChanged.
    connect(this, &QLineEdit::textEdited, this, [this] { emit editingChanged(); });
    applyHints();
}

TextField::~TextField() {
    delegate_ = nullptr;
}

void TextField::setText(const QString& text) {
    TK_REQUIRE_GUI_THREAD();
    // Lets the filter accept the code-set text without asking; the flag covers only the
    // synchronous base call.
    settingText_ = true;
    QLineEdit::setText(text);
    settingText_ = false;
}

bool TextField::shows(ViewMode mode, bool editing) {
    switch (mode) {
    case ViewMode::Never: return false;
    case ViewMode::WhileEditing: return editing;
    case ViewMode::UnlessEditing: return !editing;
    case ViewMode::Always: return true;
    }
    return false;
}

bool TextField::beginEditing() {
    // Already editing counts as success, and the delegate is neither asked nor told again.
    if (editing_) return true;
    if (delegate_ && !delegate_->textFieldShouldBeginEditing(this)) return false;
    editing_ = true;
    // Modes change before the delegate and the signal hear of it, so both see the editing layout.
    applyModes();
    if (delegate_) delegate_->textFieldDidBeginEditing(this);
    emit editingDidBegin();
    return true;
}

void TextField::endEditing() {
    if (!editing_) return;
    editing_ = false;
    applyModes();
    if (delegate_) delegate_->textFieldDidEndEditing(this);
    emit editingDidEnd();
}

bool TextField::becomeFirstResponder() {
    TK_REQUIRE_GUI_THREAD();
    if (editing_) return true;
    // In an inactive window the focus only arrives with the activation:
    // editing begins now all the same.
    if (!window()->isActiveWindow() && !beginEditing()) return false;
    // In an active window, editing begins inside focusInEvent instead. A refused begin there
    // leaves editing_ false, which is what is returned.
    setFocus(Qt::OtherFocusReason);
    return editing_;
}

bool TextField::resignFirstResponder() {
    TK_REQUIRE_GUI_THREAD();
    if (!editing_) return true;
    if (delegate_ && !delegate_->textFieldShouldEndEditing(this)) return false;
    // Tells focusOutEvent that the end is already decided, so the delegate is not asked twice;
    // endEditing runs after the focus has left.
    resigning_ = true;
    clearFocus();
    resigning_ = false;
    endEditing();
    return true;
}

void TextField::focusInEvent(QFocusEvent* event) {
    // A refused begin gives the focus back up and skips the base handler.
    if (!editing_ && !beginEditing()) {
        clearFocus();
        return;
    }
    QLineEdit::focusInEvent(event);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    const auto reason = event->reason();
    // Losing window activation or opening a popup keeps editing going, as does a focus-out caused
    // by resignFirstResponder, which ends editing itself.
    if (!editing_ || resigning_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    if (delegate_ && !delegate_->textFieldShouldEndEditing(this)) {
        // A refused end pulls the focus back, so the field keeps editing.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    endEditing();
}

void TextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepted even when the delegate refuses, so Return never reaches the base key handling
        // or the parent.
        event->accept();
        if (delegate_ && !delegate_->textFieldShouldReturn(this)) return;
        emit editingDidEndOnExit();
        // The signal goes out before resigning, even if the delegate then refuses to end editing.
        resignFirstResponder();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // The left view's height follows the field, so it is refitted on every resize.
    applyModes();
}

void TextField::setBorderStyle(BorderStyle style) {
    border_ = style;
    setFrame(style != BorderStyle::None);
    // Without a border the field is see-through: what lies under it shows.
    QPalette p = palette();
    // A bordered field takes the application's Base colour back, undoing an earlier transparent
    // one.
    p.setColor(QPalette::Base, style == BorderStyle::None ? QColor(Qt::transparent) : QGuiApplication::palette().color(QPalette::Base));
    setPalette(p);
}

void TextField::setClearButtonMode(ViewMode mode) {
    clearMode_ = mode;
    applyModes();
}

void TextField::setLeftView(QWidget* view) {
    // The old view is scheduled for deletion unless it is the one being set again; parenting makes
    // the field the new view's owner.
    if (leftView_ && leftView_ != view) leftView_->deleteLater();
    leftView_ = view;
    if (view) view->setParent(this);
    applyModes();
}

void TextField::setLeftViewMode(ViewMode mode) {
    leftMode_ = mode;
    applyModes();
}

void TextField::applyModes() {
    const bool clear = shows(clearMode_, editing_);
    // The clear button is toggled only on a real change.
    if (isClearButtonEnabled() != clear) setClearButtonEnabled(clear);
    int left = 0;
    if (leftView_) {
        const bool show = shows(leftMode_, editing_);
        leftView_->setVisible(show);
        if (show) {
            // Example: a 24-wide view in a 30-high field is placed at (0, 0, 24, 30) and the text
            // starts at margin 24; hidden or absent, the view leaves the margin at 0.
            leftView_->setGeometry(0, 0, leftView_->width(), height());
            left = leftView_->width();
        }
    }
    const QMargins margins = textMargins();
    // Only the left margin is managed; top, right and bottom keep their values.
    if (margins.left() != left) setTextMargins(left, margins.top(), margins.right(), margins.bottom());
}

void TextField::setAutocapitalizationType(AutocapitalizationType type) {
    autocapitalization_ = type;
    applyHints();
}

void TextField::setAutocorrectionType(AutocorrectionType type) {
    autocorrection_ = type;
    applyHints();
}

void TextField::setKeyboardType(KeyboardType type) {
    keyboard_ = type;
    applyHints();
}

void TextField::setReturnKeyType(ReturnKeyType type) {
    returnKey_ = type;
    // The input method reads the new type through inputMethodQuery; it is asked to refresh only
    // while this field holds the focus.
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImEnterKeyType);
}

void TextField::applyHints() {
    Qt::InputMethodHints hints;
    // Words and Sentences add no hint and are left to the input method's defaults.
    if (autocapitalization_ == AutocapitalizationType::None) hints |= Qt::ImhNoAutoUppercase;
    if (autocapitalization_ == AutocapitalizationType::AllCharacters) hints |= Qt::ImhPreferUppercase;
    if (autocorrection_ == AutocorrectionType::No) hints |= Qt::ImhNoPredictiveText;
    switch (keyboard_) {
    case KeyboardType::URL: hints |= Qt::ImhUrlCharactersOnly; break;
    case KeyboardType::NumberPad: hints |= Qt::ImhDigitsOnly; break;
    case KeyboardType::DecimalPad: hints |= Qt::ImhFormattedNumbersOnly; break;
    case KeyboardType::PhonePad: hints |= Qt::ImhDialableCharactersOnly; break;
    case KeyboardType::EmailAddress: hints |= Qt::ImhEmailCharactersOnly; break;
    case KeyboardType::ASCIICapable: hints |= Qt::ImhLatinOnly; break;
    // Types with no matching hint, such as Twitter or WebSearch, add nothing.
    default: break;
    }
    // Hints are rebuilt from scratch each time, replacing any set directly on the widget.
    setInputMethodHints(hints);
}

QVariant TextField::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnterKeyType) {
        switch (returnKey_) {
        case ReturnKeyType::Go:
        case ReturnKeyType::Route:
        case ReturnKeyType::Join: return Qt::EnterKeyGo;
        case ReturnKeyType::Google:
        case ReturnKeyType::Yahoo:
        case ReturnKeyType::Search: return Qt::EnterKeySearch;
        case ReturnKeyType::Next: return Qt::EnterKeyNext;
        case ReturnKeyType::Send: return Qt::EnterKeySend;
        case ReturnKeyType::Done: return Qt::EnterKeyDone;
        // Default and EmergencyCall fall back to the default enter key.
        default: return Qt::EnterKeyDefault;
        }
    }
    return QLineEdit::inputMethodQuery(query);
}

}  // namespace toolkit
