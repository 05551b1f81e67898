// The input bar's row, its layout and the switching between the keyboard
// and the panels.
#include "input/bar/IMTextBar.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "general/categories/UIColorUtility.h"
#include "general/controls/KXViewHelper.h"
#include "general/platform/LocalizedStrings.h"
#include "input/bar/EmojiTextObject.h"
#include "input/bar/IMTextBarDelegate.h"
#include "input/bar/JJTextView.h"
#include "input/dialogs/HistoryMsgListViewController.h"
#include "input/voice/RemoteAudioPlayer.h"
#include "input/voice/VoiceOperator.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cmath>

namespace {

QImage artwork(const char* name)
{
    return toolkit::ImageBundle::shared().image(QString::fromLatin1(name));
}

// A tool button of the row: its image, and the keyboard image while selected.
void setToolImages(StateButton* button, const char* normal, const char* selected)
{
    button->setImage(artwork(normal), StateButton::Normal);
    button->setImage(artwork(selected), StateButton::Selected);
    // Selected and highlighted together keep the keyboard image while a selected button is being
    // pressed.
    button->setImage(artwork(selected), StateButton::Selected | StateButton::Highlighted);
}

}  // namespace

IMTextBar::IMTextBar(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    TK_REQUIRE_GUI_THREAD();
    toolkit::setFrame(this, frame);
    toolkit::setBackgroundColor(this, Qt::white);
    observeNotifications();
}

void IMTextBar::setDelegate(IMTextBarDelegate* delegate)
{
    delegate_ = delegate;
    // delegateIsObject_ records that the delegate was a QObject, so delegate() can tell one whose
    // delegateObject_ now reads null from a plain delegate.
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

IMTextBarDelegate* IMTextBar::delegate() const
{
    if (delegateIsObject_ && !delegateObject_) return nullptr;
    return delegate_;
}

toolkit::ViewController* IMTextBar::hostViewController() const
{
    return dynamic_cast<toolkit::ViewController*>(delegate());
}

QRectF IMTextBar::rootFrame()
{
    // Falls back to the screen bounds while no root frame is set, and caches them.
    if (rootFrame_.isEmpty() || rootFrame_.height() == 0) rootFrame_ = toolkit::Screen::bounds();
    return rootFrame_;
}

void IMTextBar::setRootFrame(const QRectF& frame)
{
    rootFrame_ = frame;
    // The text view keeps 80 points of the width free for the buttons beside it.
    if (textView_) toolkit::setFrame(textView_, 10, 10, frame.width() - 80, 30);
}

void IMTextBar::setFrame(const QRectF& frame)
{
    toolkit::setFrame(this, frame);
}

void IMTextBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (background_) toolkit::setFrame(background_, 0, 0, width(), height());
}

void IMTextBar::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!borderColor_.isValid()) return;
    QPainter painter(this);
    painter.setPen(QPen(borderColor_, 0.5));
    // A half-point hairline along the top edge; centring it at 0.25 keeps the whole stroke inside
    // the widget.
    painter.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
}

void IMTextBar::setBorderColor(const QColor& color)
{
    borderColor_ = color;
    update();
}

void IMTextBar::setBackgroundImage(const QImage& image)
{
    if (!background_) return;
    background_->setImage(image);
    background_->setCapInsets(QMargins(23, 15, 23, 15));
}

void IMTextBar::setTextViewBackgroundColor(const QColor& color)
{
    if (textViewBackground_) toolkit::setBackgroundColor(textViewBackground_, color);
}

void IMTextBar::setTextViewBackgroundImage(const QImage& image, const QMargins& capInsets)
{
    if (!textViewBackground_) return;
    textViewBackground_->setImage(image);
    textViewBackground_->setCapInsets(capInsets);
}

void IMTextBar::setTextViewPlaceholder(const QString& text)
{
    if (placeholderLabel_) placeholderLabel_->setText(text);
}

void IMTextBar::setSendButtonTitle(const QString& title, int state)
{
    sendButtonTitles_[state] = title;
}

void IMTextBar::setSendButtonBackgroundImage(const QImage&, int)
{
}

void IMTextBar::initUI()
{
    // Builds once; later calls leave the existing children alone.
    if (built_) return;
    built_ = true;
    const double W = width();
    // A default keyboard of 216 points at y 264 until keyboardWillShow reports the real frame.
    keyboardFrame_ = QRectF(0, 264, 320, 216);
    keyboardDuration_ = 0.3;
    background_ = new toolkit::ImageView(this);
    toolkit::setFrame(background_, 0, 0, W, height());

    double left = 5;
    if (hasShowActionButton_) {
        actionButton_ = new StateButton(this);
        actionButton_->setObjectName("actionButton");
        toolkit::setFrame(actionButton_, 0, 0, 44, 44);
        actionButton_->setImage(artwork("Mode_texttolist@2x.png"));
        actionButton_->setImage(artwork("Mode_texttolistHL@2x.png"), StateButton::Highlighted);
        connect(actionButton_, &StateButton::clicked, this, [this] { onShowActionBarClick(); });
        // Later controls start right of the 44-point action button.
        left = 44;
    }
    if (hasVoice_) {
        voiceButton_ = new StateButton(this);
        voiceButton_->setObjectName("voiceButton");
        toolkit::setFrame(voiceButton_, left, 5, 35, 35);
        setToolImages(voiceButton_, "chat_bottom_voice_nor.png", "chat_bottom_keyboard_nor.png");
        connect(voiceButton_, &StateButton::clicked, this, [this] { toolsBarBtnHandle(voiceButton_); });
    }
    if (hasExpandKeyboard_) {
        expandButton_ = new StateButton(this);
        expandButton_->setObjectName("expandButton");
        toolkit::setFrame(expandButton_, W - 5 - 35, 5, 35, 35);
        setToolImages(expandButton_, "chat_bottom_up_nor.png", "chat_bottom_keyboard_nor.png");
        connect(expandButton_, &StateButton::clicked, this, [this] { toolsBarBtnHandle(expandButton_); });
    }
    double right = 5;
    if (hasEomtion_) {
        emotionButton_ = new StateButton(this);
        emotionButton_->setObjectName("emotionButton");
        // With voice, the emoticon button stands one slot left, at W - 75, beside the expand
        // button; without voice it takes the right slot at W - 40.
        toolkit::setFrame(emotionButton_, W - 5 - (hasVoice_ ? 70 : 35), 5, 35, 35);
        setToolImages(emotionButton_, "chat_bottom_smile_nor.png", "chat_bottom_keyboard_nor.png");
        connect(emotionButton_, &StateButton::clicked, this, [this] { toolsBarBtnHandle(emotionButton_); });
        right = hasVoice_ ? 80 : 45;
    }
    if (hasVoice_) {
        recordButton_ = new StateButton(this);
        recordButton_->setObjectName("recordButton");
        // Centred between equal margins: with W 320 and right 80 the button is 160 wide at x 80.
        toolkit::setFrame(recordButton_, right, 7, W - 2 * right, 36);
        recordButton_->setImage(artwork("chat_bottom_arrowup_nor.png"), StateButton::Normal);
        recordButton_->setImage(artwork("chat_bottom_arrowdown_nor.png"), StateButton::Selected);
        recordButton_->setImage(artwork("chat_bottom_arrowdown_nor.png"), StateButton::Selected | StateButton::Highlighted);
        // Where the text field stood: the field's look, with the arrow.
        for (int state : {int(StateButton::Normal), int(StateButton::Selected),
                          int(StateButton::Selected | StateButton::Highlighted)}) {
            recordButton_->setBackgroundImage(artwork("chat_bottom_textfield@2x.png"), state, QMargins(5, 5, 5, 5));
        }
        KXViewHelper::setRadiusToView(recordButton_);
        recordButton_->hide();
        connect(recordButton_, &StateButton::clicked, this, [this] { recordBtnHandle(); });
        buildVoicePanel();
        // Moves the field's left edge past the voice button, e.g. from 5 to 45.
        left += 40;
    }
    // E.g. W 320 with voice and emoticons but no action button: left 45, right 80, a field 195
    // wide.
    const double fieldWidth = W - left - right;
    textViewBackground_ = new toolkit::ImageView(this);
    textViewBackground_->setObjectName("textViewBackground");
    toolkit::setFrame(textViewBackground_, left, 9, fieldWidth, 30);
    textView_ = new JJTextView(this);
    textView_->setObjectName("textView");
    toolkit::setFrame(textView_, left, 7, fieldWidth, 30);
    // Installed before any emoticon is inserted, so its object characters can be sized and drawn.
    EmojiTextObject::install(textView_->document());
    textView_->setMaxLine(8);
    textView_->setDelegate(this);
    connect(textView_, &QTextEdit::textChanged, this, [this] { textChanged(); });
    placeholderLabel_ = new QLabel(this);
    placeholderLabel_->setObjectName("placeholderLabel");
    // Clicks pass through the placeholder to the text view beneath it.
    placeholderLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::setFrame(placeholderLabel_, left + 10, 10, fieldWidth, 30);
    placeholderLabel_->setFont(toolkit::Fonts::fontWithName("HelveticaNeue", 18));
    QPalette palette = placeholderLabel_->palette();
    palette.setColor(QPalette::WindowText, UIColorUtility::spectralColorGrayColor());
    placeholderLabel_->setPalette(palette);
    placeholderLabel_->setText(QString::fromStdString(LocalizedStrings::text("textbar_input_tips")));
    if (hasExpandKeyboard_) buildExpandPanel();
    // The emoticon panel is built when it is first asked for.
    isScrollToBottom_ = true;
}

void IMTextBar::setMaxLine(unsigned lines)
{
    maxLine_ = lines;
    if (!textView_ || lines == 0) return;
    // Lays the text view out with that many lines once, then puts the input back.
    std::unique_ptr<QTextDocument> kept(textView_->document()->clone());
    // The filler has the given number of lines, e.g. 3 gives "-\n-\n-", so the view lays itself
    // out for that height.
    QString filler = QStringLiteral("-");
    for (unsigned i = 1; i < lines; ++i) filler += QStringLiteral("\n-");
    textView_->setPlainText(filler);
    textView_->document()->setPlainText(QString());
    QTextCursor cursor(textView_->document());
    // The kept input goes back as a fragment, which preserves its emoticon formats.
    cursor.insertFragment(QTextDocumentFragment(kept.get()));
    resetTextStyle();
}

// ---------------------------------------------------------------- position

QWidget* IMTextBar::voiceOrTextView() const
{
    // In voice mode the record button takes the field's place, so bar positions are measured from
    // it.
    if (voiceButton_ && voiceButton_->isSelected()) return voiceButton_;
    return textView_;
}

double IMTextBar::panelY()
{
    const QRectF text = toolkit::frame(textView_);
    // Bar top with a 216-point panel below: e.g. a 480-point root, a 30-point field and the
    // 20-point status bar give 480 - 30 - 20 - 216 = 214.
    return rootFrame().height() - text.height() - (removeStateBarHeight_ ? 0 : 20) - 216;
}

void IMTextBar::moveBarToY(double y, double duration)
{
    QRectF target = toolkit::frame(this);
    target.moveTop(y);
    // Cancels any running move first, so two animations never drive the frame at once.
    toolkit::Animator::cancelAll(this);
    if (duration <= 0) {
        toolkit::setFrame(this, target);
        return;
    }
    toolkit::Animator::animateFrame(this, target, duration, toolkit::Animator::Curve::EaseInOut);
}

void IMTextBar::reportHeight(double height)
{
    // The host also learns whether to scroll its list to the bottom.
    if (auto* host = delegate()) host->setKeyBoardHeight(height, isScrollToBottom_);
}

QWidget* IMTextBar::exportExpandButton() const
{
    return hasExpandKeyboard_ ? expandButton_ : nullptr;
}

// ---------------------------------------------------------------- modes

void IMTextBar::toolsBarBtnHandle(StateButton* pressed)
{
    // Every tool press first returns the row to text mode; voice mode below hides the field again.
    isFirst_ = true;
    isExpand_ = true;
    if (recordButton_) recordButton_->hide();
    textView_->show();
    textViewBackground_->show();
    placeholderLabel_->setVisible(textView_->document()->isEmpty());

    // Pressing the selected button goes back to the keyboard instead of switching panels.
    if (pressed->isSelected()) {
        pressed->setSelected(false);
        textView_->becomeFirstResponder();
        return;
    }
    for (StateButton* button : {voiceButton_, emotionButton_, expandButton_}) {
        if (button) button->setSelected(false);
    }
    pressed->setSelected(true);
    if (voicePanel_) voicePanel_->hide();
    if (emotionContainer_) emotionContainer_->hide();
    if (expandPanel_) expandPanel_->hide();
    // The record button shows its down arrow while any panel is open.
    if (recordButton_) recordButton_->setSelected(true);

    if (pressed == voiceButton_) {
        textView_->hide();
        textViewBackground_->hide();
        placeholderLabel_->hide();
        if (voicePanel_) {
            voicePanel_->show();
            voicePanel_->raise();
        }
        recordButton_->show();
        recordButton_->raise();
    } else if (pressed == emotionButton_) {
        showEmotionPanel();
    } else if (pressed == expandButton_) {
        showExpandPanel();
    }
    if (textView_->isFirstResponder()) textView_->resignFirstResponder();
    moveBarToY(panelY(), keyboardDuration_);
    // The reported height is the field plus the panel, less the 30-point base field: a 30-point
    // field reports 216.
    reportHeight(toolkit::frame(textView_).height() + 216 - 30);
}

void IMTextBar::recordBtnHandle()
{
    if (!voiceButton_ || !voiceButton_->isSelected()) return;
    // A selected record button means the panel is open: a press lowers the bar to the bottom,
    // otherwise it lifts the bar above the panel.
    isFirst_ = !recordButton_->isSelected();
    if (recordButton_->isSelected()) {
        moveBarToY(rootFrame().height() - toolkit::frame(voiceOrTextView()).bottom() - 10, keyboardDuration_);
        reportHeight(toolkit::frame(voiceOrTextView()).height() - 27);
    } else {
        moveBarToY(panelY(), keyboardDuration_);
        reportHeight(toolkit::frame(textView_).height() + 216 - 30);
    }
    recordButton_->setSelected(!recordButton_->isSelected());
    isExpand_ = !isExpand_;
}

void IMTextBar::keyboardWillShow(const QRectF& endFrame, double duration)
{
    if (recordButton_ && voiceButton_) recordButton_->setSelected(voiceButton_->isSelected());
    isFirst_ = true;
    for (StateButton* button : {voiceButton_, emotionButton_, expandButton_}) {
        if (button) button->setSelected(false);
    }
    keyboardFrame_ = endFrame;
    keyboardDuration_ = duration;
    const QRectF text = toolkit::frame(textView_);
    // E.g. a 480-point root, field bottom 37 and a 216-point keyboard put the bar's top at 480 -
    // 37 - 13 - 216 = 214.
    moveBarToY(rootFrame().height() - text.bottom() - 13 - keyboardFrame_.height(), keyboardDuration_);
    reportHeight(keyboardFrame_.height() + text.height() - 30);
    // Height reports after the keyboard has shown no longer ask the host to scroll to the bottom.
    isScrollToBottom_ = false;
}

void IMTextBar::keyboardWillHide()
{
    const bool voiceSelected = voiceButton_ && voiceButton_->isSelected();
    // A panel is replacing the keyboard, so the bar stays where the panel put it.
    if (isExpand_) {
        if (recordButton_) recordButton_->setSelected(voiceSelected);
        return;
    }
    if (recordButton_) recordButton_->setSelected(!voiceSelected);
    for (StateButton* button : {emotionButton_, expandButton_}) {
        if (button) button->setSelected(false);
    }
    const QRectF anchor = toolkit::frame(voiceOrTextView());
    // Lowered to rest 13 points above the root's bottom edge.
    moveBarToY(rootFrame().height() - anchor.bottom() - 13, 0.3);
    reportHeight(anchor.height() - 30);
}

bool IMTextBar::becomeFirstResponder()
{
    if (!textView_) return false;
    return textView_->becomeFirstResponder();
}

bool IMTextBar::resignFirstResponder()
{
    if (!textView_) return false;
    if (textView_->isFirstResponder()) textView_->resignFirstResponder();
    const QRectF anchor = toolkit::frame(voiceOrTextView());
    moveBarToY(rootFrame().height() - anchor.bottom() - 10, keyboardDuration_);
    reportHeight(anchor.height() - 27);
    return true;
}

void IMTextBar::needFirstResponder(bool flag)
{
    if (!textView_) return;
    if (flag && !isFirst_) {
        isFirst_ = true;
        textView_->becomeFirstResponder();
    } else if (!flag && isFirst_) {
        isFirst_ = false;
        // isExpand_ is cleared first so keyboardWillHide lowers the bar instead of returning
        // early.
        isExpand_ = false;
        if (textView_->isFirstResponder()) textView_->resignFirstResponder();
        else keyboardWillHide();
    }
}

void IMTextBar::onShowActionBarClick()
{
    if (!isFirst_) {
        showAction();
        return;
    }
    needFirstResponder(false);
    // Waits the 0.3 s that lowering takes before showing the action view; the bar's destructor
    // cancels this call.
    toolkit::DelayedCalls::after(this, 0.3, [this] { showAction(); });
}

void IMTextBar::showAction()
{
    if (auto* host = delegate()) host->showActionBottomView();
}

void IMTextBar::textViewHeightChanged(JJTextView*, int change)
{
    // Changes of 9 points or less are ignored; larger ones grow the bar upward so its bottom stays
    // put.
    if (std::abs(change) <= 9) return;
    QRectF bar = toolkit::frame(this);
    bar.setTop(bar.top() - change);
    toolkit::setFrame(this, bar);
    const QRectF text = toolkit::frame(textView_);
    // The field's background sits 2.5 points above it, 5 points taller, and never below 30 points.
    toolkit::setFrame(textViewBackground_, text.x(), text.y() - 2.5, text.width(), std::max(text.height() + 5, 30.0));
    for (QWidget* panel : {static_cast<QWidget*>(expandPanel_), static_cast<QWidget*>(voicePanel_)}) {
        if (!panel) continue;
        const QRectF frame = toolkit::frame(panel);
        // Panels move by the same change and stay 220 points high.
        toolkit::setFrame(panel, 0, frame.y() + change, width(), 220);
    }
    // The emoticon container sits 3 points below the field.
    if (emotionContainer_) toolkit::setFrame(emotionContainer_, 0, text.bottom() + 3, width(), 220);
}

IMTextBar::~IMTextBar()
{
    // The panel goes first: it stops its preview and forgets the player.
    delete voicePanel_;
    voicePanel_ = nullptr;
    // The shared emoticon keyboards outlive the bar.
    removeEmotionPanel();
    // Detaches the history list so it cannot call back into a destroyed bar.
    if (auto* list = qobject_cast<HistoryMsgListViewController*>(historyList_.data())) list->setDelegate(nullptr);
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
    toolkit::DelayedCalls::cancelAll(this);
    // Delayed calls and animations hold this bar, so they are cancelled before it goes.
    toolkit::Animator::cancelAll(this);
}
