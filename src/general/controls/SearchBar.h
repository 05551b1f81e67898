#pragma once
#include "general/controls/SearchBarDelgt.h"
#include "toolkit/input/TextField.h"

#include <QRectF>
#include <QWidget>

class QLabel;
class QPushButton;

namespace toolkit {
class ActivityIndicatorView;
class ImageView;
}  // namespace toolkit

// The search field the contact, member, group and notice lists put at the
// top of their tables: a one-line text field in a white rounded field on a
// light strip. The bar is its field's delegate and passes editing on to its
// own delegate. The text stands left while editing; when a search ends with
// an empty field the placeholder moves to the middle.
//
// The lists make it with an empty frame and no title, then set the
// placeholder, the search return key, no auto-capitalisation, no
// auto-correction, the delegate, an empty text and the frame (0, 0 or 64,
// list width, 44).
class SearchBar : public QWidget, private toolkit::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr double kLayoutDuration = 0.15;

    // initWithFrame:andButton: the bar-button title is kept on the (hidden)
    // bar button.
    SearchBar(const QRectF& frame, const QString& buttonTitle, QWidget* parent = nullptr);
    // Made from a stored interface description: the same, without a title.
    explicit SearchBar(QWidget* parent = nullptr);
    ~SearchBar() override;

    SearchBarDelgt* delegate() const { return delegate_; }
    void setDelegate(SearchBarDelgt* delegate) { delegate_ = delegate; }

    // Forwarded to the text field.
    QString placeHolder() const;
    void setPlaceHolder(const QString& placeHolder);
    QString text() const;
    void setText(const QString& text);
    toolkit::TextField::AutocapitalizationType autocapitalizationType() const;
    void setAutocapitalizationType(toolkit::TextField::AutocapitalizationType type);
    toolkit::TextField::AutocorrectionType autocorrectionType() const;
    void setAutocorrectionType(toolkit::TextField::AutocorrectionType type);
    toolkit::TextField::KeyboardType keyboardType() const;
    void setKeyboardType(toolkit::TextField::KeyboardType type);
    toolkit::TextField::ReturnKeyType returnKeyType() const;
    void setReturnKeyType(toolkit::TextField::ReturnKeyType type);

    bool isFirstResponder() const;
    bool becomeFirstResponder();
    bool canBecomeFirstResponder() const { return true; }
    // Re-aligns the text, lays the bar out (animated), then ends the field's
    // editing; false when the field kept it.
    bool resignFirstResponder();

    // Whether an empty field puts its placeholder in the middle when a
    // search ends (the lists' bars, the default); a bar that does not keeps
    // it at the left, as it first shows.
    bool centresEmptyText() const { return centresEmptyText_; }
    void setCentresEmptyText(bool centres) { centresEmptyText_ = centres; }

    // Places the parts for the bar's width and height, moving them in 0.15 s
    // (ease-in) when animated.
    void reLayout(bool animated);

    toolkit::ImageView* imageViewBG() const { return imageViewBG_; }
    QWidget* searchTextBG() const { return searchTextBG_; }
    toolkit::TextField* textField() const { return textField_; }
    QPushButton* buttonBack() const { return buttonBack_; }
    QPushButton* buttonBar() const { return buttonBar_; }
    QLabel* labelHint() const { return labelHint_; }
    toolkit::ActivityIndicatorView* indicatorView() const { return indicatorView_; }
    bool isBackButtonShow() const { return isBackButtonShow_; }
    bool isButtonShow() const { return isButtonShow_; }
    bool isIndicatorShow() const { return isIndicatorShow_; }
    bool isLabelShow() const { return isLabelShow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setUp(const QString& buttonTitle);
    // Centred for an empty text (when the bar centres it), else left aligned.
    void alignForText();
    void setCentred(bool centred);

    // The text field's delegate.
    bool textFieldShouldBeginEditing(toolkit::TextField* textField) override;
    void textFieldDidBeginEditing(toolkit::TextField* textField) override;
    bool textFieldShouldEndEditing(toolkit::TextField* textField) override;
    void textFieldDidEndEditing(toolkit::TextField* textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(toolkit::TextField* textField,
                                                                 toolkit::TextRange range,
                                                                 const QString& string) override;
    bool textFieldShouldReturn(toolkit::TextField* textField) override { return true; }

    // The text field's events.
    void textFieldDidBegin();
    void textFieldDidChange();
    void textFieldDidEndOnExit();

    SearchBarDelgt* delegate_ = nullptr;
    toolkit::ImageView* imageViewBG_ = nullptr;
    QWidget* searchTextBG_ = nullptr;
    toolkit::TextField* textField_ = nullptr;
    QPushButton* buttonBack_ = nullptr;
    QPushButton* buttonBar_ = nullptr;
    QLabel* labelHint_ = nullptr;
    toolkit::ActivityIndicatorView* indicatorView_ = nullptr;
    bool isBackButtonShow_ = false;
    bool isButtonShow_ = false;
    bool isIndicatorShow_ = false;
    bool isLabelShow_ = false;
    bool centred_ = false;
    bool centresEmptyText_ = true;
};
