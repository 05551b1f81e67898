#pragma once
#include "toolkit/input/TextFieldDelegate.h"

#include <QLineEdit>
#include <QPointer>

namespace toolkit {

// A one-line text field as the screens describe one: a delegate that may
// refuse each change, the start and the end of editing and the return key;
// the control events began, changed, ended and ended by the return key; a
// clear button and a left view shown by mode; keyboard traits passed to the
// input method as hints. Editing is keyboard focus: it begins when the field
// takes the focus and ends when it gives it up (not when the window merely
// loses activation). A field without a border (the default) draws no
// background of its own.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };
    enum class AutocorrectionType { Default, No, Yes };
    enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad,
                              EmailAddress, DecimalPad, Twitter, WebSearch };
    enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };

    explicit TextField(QWidget* parent = nullptr);
    ~TextField() override;

    TextFieldDelegate* delegate() const { return delegate_; }
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }

    // The text set by code: the delegate is not asked.
    void setText(const QString& text);

    bool isEditing() const { return editing_; }
    bool isFirstResponder() const { return editing_; }
    // Takes the focus (asking the delegate first); true when editing.
    bool becomeFirstResponder();
    // Gives the focus up unless the delegate refuses; true when no longer editing.
    bool resignFirstResponder();

    BorderStyle borderStyle() const { return border_; }
    void setBorderStyle(BorderStyle style);
    ViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(ViewMode mode);
    // The view at the field's left edge, as wide as it is, full height; the
    // text starts after it while it shows.
    QWidget* leftView() const { return leftView_; }
    void setLeftView(QWidget* view);
    ViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(ViewMode mode);

    AutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(AutocapitalizationType type);
    AutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(AutocorrectionType type);
    KeyboardType keyboardType() const { return keyboard_; }
    void setKeyboardType(KeyboardType type);
    ReturnKeyType returnKeyType() const { return returnKey_; }
    void setReturnKeyType(ReturnKeyType type);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void editingDidBegin();
    void editingChanged();
    void editingDidEnd();
    void editingDidEndOnExit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class ChangeFilter;
    friend class ChangeFilter;

    bool beginEditing();
    void endEditing();
    void applyModes();
    void applyHints();
    static bool shows(ViewMode mode, bool editing);

    TextFieldDelegate* delegate_ = nullptr;
    ChangeFilter* filter_;
    QString shownText_;      // the text before the change being checked
    bool settingText_ = false;
    bool editing_ = false;
    bool resigning_ = false;
    BorderStyle border_ = BorderStyle::None;
    ViewMode clearMode_ = ViewMode::Never;
    QPointer<QWidget> leftView_;
    ViewMode leftMode_ = ViewMode::Never;
    AutocapitalizationType autocapitalization_ = AutocapitalizationType::Sentences;
    AutocorrectionType autocorrection_ = AutocorrectionType::Default;
    KeyboardType keyboard_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
};

}  // namespace toolkit
