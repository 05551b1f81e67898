/*
 * Builds a one-line search field: a light strip behind a white rounded box holding a text field.
 * The bar is the field's delegate and forwards each editing question or event to its own
 * SearchBarDelgt. When no delegate is set, every question is answered yes. Beginning an edit moves
 * the text to the left. Ending by return or by resigning re-aligns the text and animates the
 * layout again. Extra buttons, a hint label and a spinner are created hidden and exposed through
 * accessors. Most properties are passed straight through to the text field.
 */
#include "general/controls/SearchBar.h"

#include "general/categories/UIColorUtility.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

using toolkit::TextField;

SearchBar::SearchBar(const QRectF& frame, const QString& buttonTitle, QWidget* parent) : QWidget(parent)
{
    setUp(buttonTitle);
    // The frame is set after setUp(), so the resize it causes lays out parts that already exist.
    toolkit::setFrame(this, frame);
}

SearchBar::SearchBar(QWidget* parent) : QWidget(parent)
{
    setUp(QString());
}

SearchBar::~SearchBar()
{
    // The text field is a child and outlives this body. Clearing its delegate keeps it from
    // calling back into a bar that is half destroyed.
    delegate_ = nullptr;
    textField_->setDelegate(nullptr);
}

void SearchBar::setUp(const QString& buttonTitle)
{
    TK_REQUIRE_GUI_THREAD();
    toolkit::setBackgroundColor(this, Qt::transparent);

    imageViewBG_ = new toolkit::ImageView(this);
    imageViewBG_->setObjectName("imageViewBG");
    toolkit::setBackgroundColor(imageViewBG_, UIColorUtility::spectralColorLightColor());

    searchTextBG_ = new QWidget(this);
    searchTextBG_->setObjectName("searchTextBG");
    toolkit::setBackgroundColor(searchTextBG_, Qt::white);
    toolkit::setCornerRadius(searchTextBG_, 4);

    textField_ = new TextField(this);
    textField_->setObjectName("textField");
    textField_->setBorderStyle(TextField::BorderStyle::None);
    textField_->setFont(toolkit::Fonts::systemFont(14));
    textField_->setClearButtonMode(TextField::ViewMode::WhileEditing);
    textField_->setAutocorrectionType(TextField::AutocorrectionType::No);
    textField_->setAutocapitalizationType(TextField::AutocapitalizationType::None);
    // The bar answers the field's "should" questions through the delegate interface. The begin,
    // change and end-on-exit events arrive by the signals connected below.
    textField_->setDelegate(this);
    connect(textField_, &TextField::editingDidBegin, this, &SearchBar::textFieldDidBegin);
    connect(textField_, &TextField::editingChanged, this, &SearchBar::textFieldDidChange);
    connect(textField_, &TextField::editingDidEndOnExit, this, &SearchBar::textFieldDidEndOnExit);
    // A new bar shows its placeholder at the left, whatever centresEmptyText_ says.
    setCentred(false);

    // Parts no list shows: made, kept out of sight.
    buttonBack_ = new QPushButton(this);
    buttonBack_->setObjectName("buttonBack");
    buttonBack_->hide();
    connect(buttonBack_, &QPushButton::clicked, this, [this] {
        if (delegate_) delegate_->searchBarBackButtonClicked(this);
    });
    buttonBar_ = new QPushButton(buttonTitle, this);
    buttonBar_->setObjectName("buttonBar");
    buttonBar_->hide();
    connect(buttonBar_, &QPushButton::clicked, this, [this] {
        if (delegate_) delegate_->searchBarBarButtonClicked(this);
    });
    labelHint_ = new QLabel(this);
    labelHint_->setObjectName("labelHint");
    labelHint_->hide();
    indicatorView_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, this);
    indicatorView_->setObjectName("indicatorView");
    indicatorView_->setHidesWhenStopped(true);
    indicatorView_->hide();
}

QString SearchBar::placeHolder() const
{
    return textField_->placeholderText();
}

void SearchBar::setPlaceHolder(const QString& placeHolder)
{
    textField_->setPlaceholderText(placeHolder);
}

QString SearchBar::text() const
{
    return textField_->text();
}

void SearchBar::setText(const QString& text)
{
    textField_->setText(text);
}

TextField::AutocapitalizationType SearchBar::autocapitalizationType() const
{
    return textField_->autocapitalizationType();
}

void SearchBar::setAutocapitalizationType(TextField::AutocapitalizationType type)
{
    textField_->setAutocapitalizationType(type);
}

TextField::AutocorrectionType SearchBar::autocorrectionType() const
{
    return textField_->autocorrectionType();
}

void SearchBar::setAutocorrectionType(TextField::AutocorrectionType type)
{
    textField_->setAutocorrectionType(type);
}

TextField::KeyboardType SearchBar::keyboardType() const
{
    return textField_->keyboardType();
}

void SearchBar::setKeyboardType(TextField::KeyboardType type)
{
    textField_->setKeyboardType(type);
}

TextField::ReturnKeyType SearchBar::returnKeyType() const
{
    return textField_->returnKeyType();
}

void SearchBar::setReturnKeyType(TextField::ReturnKeyType type)
{
    textField_->setReturnKeyType(type);
}

bool SearchBar::isFirstResponder() const
{
    return textField_->isFirstResponder();
}

bool SearchBar::becomeFirstResponder()
{
    return textField_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder()
{
    // The alignment and layout are set before the field resigns, so the animation starts from the
    // final alignment.
    alignForText();
    reLayout(true);
    return textField_->resignFirstResponder();
}

void SearchBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Not animated, so a resize moves the parts at once.
    reLayout(false);
}

void SearchBar::reLayout(bool animated)
{
    TK_REQUIRE_GUI_THREAD();
    const QRectF bounds = toolkit::frame(this);
    // Only the inner parts use the floored width; the background keeps the fractional width.
    const double width = std::floor(bounds.width());
    const double height = bounds.height();
    // Example: a bar 320 wide and 44 high gives the white box (8, 8, 304, 28) and the field (22,
    // 9, 290, 28), or 276 wide when centred.
    const std::pair<QWidget*, QRectF> frames[] = {
        {imageViewBG_, QRectF(0, 0, bounds.width(), height)},
        {searchTextBG_, QRectF(8, height - 36, width - 16, 28)},
        {textField_, QRectF(22, height - 35, centred_ ? width - 44 : width - 30, 28)},
    };
    for (const auto& [view, to] : frames) {
        // Animations still running are stopped first, so the new frame is not overwritten by an
        // older one.
        toolkit::Animator::cancelAll(view);
        if (animated) {
            toolkit::Animator::animateFrame(view, to, kLayoutDuration, toolkit::Animator::Curve::EaseIn);
        } else {
            toolkit::setFrame(view, to);
        }
    }
}

void SearchBar::setCentred(bool centred)
{
    centred_ = centred;
    textField_->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
}

void SearchBar::alignForText()
{
    // The text is centred only when the bar centres empty text and the field is empty. Otherwise
    // it sits at the left.
    setCentred(centresEmptyText_ && textField_->text().isEmpty());
}

bool SearchBar::textFieldShouldBeginEditing(TextField*)
{
    // With no delegate, editing may begin; the same default holds for the other questions below.
    return !delegate_ || delegate_->searchBarShouldBeginEditing(this);
}

void SearchBar::textFieldDidBeginEditing(TextField*)
{
    if (delegate_) delegate_->searchBarTextDidBeginEditing(this);
}

bool SearchBar::textFieldShouldEndEditing(TextField*)
{
    return !delegate_ || delegate_->searchBarShouldEndEditing(this);
}

void SearchBar::textFieldDidEndEditing(TextField*)
{
    if (delegate_) delegate_->searchBarTextDidEndEditing(this);
}

bool SearchBar::textFieldShouldChangeCharactersInRangeReplacementString(TextField*, toolkit::TextRange range,
                                                                          const QString& string)
{
    return !delegate_ || delegate_->searchBarShouldChangeTextInRangeReplacementText(this, range, string);
}

void SearchBar::textFieldDidBegin()
{
    // Typing always starts at the left, even from a centred placeholder.
    setCentred(false);
    reLayout(true);
}

void SearchBar::textFieldDidChange()
{
    // The current text is read from the field after the change, not taken from the signal.
    if (delegate_) delegate_->searchBarTextDidChange(this, textField_->text());
}

void SearchBar::textFieldDidEndOnExit()
{
    alignForText();
    reLayout(true);
    if (delegate_) delegate_->searchBarSearchButtonClicked(this);
}
