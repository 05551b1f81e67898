/*
 * The constructor builds a dimmed backdrop and a white card holding the title, the text area and
 * two buttons. showInView sizes the dialog to the host view and runs layout, which places the
 * card's children and animates the card from below the bottom edge to its resting place. Either
 * button, or a tap on the backdrop, reports to the delegate and then calls close. close slides the
 * card back down and deletes the dialog when that animation ends. closing_ makes later taps and
 * any second close do nothing.
 */
#include "input/dialogs/InputPopView.h"

#include "general/categories/UIColorUtility.h"
#include "input/dialogs/InputPopViewDelegate.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTextEdit>

namespace {

// Both buttons share the font and the blue title, which darkens while pressed.
StateButton* popButton(QWidget* parent, const char* objectName, const QString& title)
{
    auto* button = new StateButton(parent);
    button->setObjectName(objectName);
    button->setTitle(title);
    button->setTitleFont(toolkit::Fonts::systemFont(16));
    button->setTitleColor(UIColorUtility::velkoBlueColor());
    button->setTitleColor(UIColorUtility::velkoBlueColor().darker(140), StateButton::Highlighted);
    return button;
}

}  // namespace

InputPopView::InputPopView(const QRectF&, QWidget* parent) : QWidget(parent)
{
    bgView_ = new QWidget(this);
    bgView_->setObjectName("bgView");
    toolkit::setBackgroundColor(bgView_, toolkit::rgba(0x000000, 0.7));
    // The filter turns a mouse release on the backdrop into a cancel.
    bgView_->installEventFilter(this);
    subViewBgView_ = new QWidget(this);
    subViewBgView_->setObjectName("subViewBgView");
    toolkit::setBackgroundColor(subViewBgView_, Qt::white);
    titleLabel_ = new QLabel(subViewBgView_);
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setFont(toolkit::Fonts::boldSystemFont(17));
    QPalette palette = titleLabel_->palette();
    palette.setColor(QPalette::WindowText, UIColorUtility::velkoBlueColor());
    titleLabel_->setPalette(palette);
    textView_ = new QTextEdit(subViewBgView_);
    textView_->setObjectName("textView");
    textView_->setAcceptRichText(false);
    textView_->setFrameShape(QFrame::NoFrame);
    textView_->setFont(toolkit::Fonts::systemFont(15));
    textView_->document()->setDocumentMargin(6);
    toolkit::setBackgroundColor(textView_, UIColorUtility::velkoGrayColor());
    cancelBtn_ = popButton(subViewBgView_, "cancelBtn", QStringLiteral("取消"));
    confirmBtn_ = popButton(subViewBgView_, "confirmBtn", QStringLiteral("确定"));
    connect(cancelBtn_, &StateButton::clicked, this, [this] { cancelled(); });
    connect(confirmBtn_, &StateButton::clicked, this, [this] { confirmed(); });
}

void InputPopView::setTitle(const QString& title)
{
    titleLabel_->setText(title);
}

void InputPopView::showInView(QWidget* view)
{
    // Reparenting comes first, so the frame and raise apply within the host view.
    setParent(view);
    toolkit::setFrame(this, 0, 0, view->width(), view->height());
    show();
    raise();
    layout();
}

void InputPopView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only a visible dialog lays itself out again, so a resize before showInView does not start
    // the slide-in.
    if (isVisible()) layout();
}

void InputPopView::layout()
{
    // The card's contents are sized from the screen width, not the dialog's; the card is 60 points
    // narrower than the screen.
    const double SW = toolkit::Screen::bounds().width();
    toolkit::setFrame(bgView_, 0, 0, width(), height());
    toolkit::setFrame(titleLabel_, 0, 20, SW - 60, 30);
    toolkit::setFrame(textView_, 0, 60, SW - 60, 170);
    const double buttonWidth = (SW - 90) / 2;
    toolkit::setFrame(cancelBtn_, 10, 240, buttonWidth, 30);
    toolkit::setFrame(confirmBtn_, buttonWidth + 20, 240, buttonWidth, 30);
    // From the title's top to the buttons' bottom, with the title's margin
    // above and 10 points below: 280.
    const QRectF title = toolkit::frame(titleLabel_);
    const double cardHeight = toolkit::frame(confirmBtn_).bottom() - title.top() + title.y() + 10;
    const double cardWidth = SW - 60;
    // From just below the bottom edge to 130 points above the middle.
    const double centreX = width() / 2.0;
    // The card is put just below the visible area first, so every layout, including one after a
    // resize, replays the slide-up from there.
    toolkit::setFrame(subViewBgView_, centreX - cardWidth / 2, height(), cardWidth, cardHeight);
    const QRectF rest(centreX - cardWidth / 2, height() / 2.0 - 130 - cardHeight / 2, cardWidth, cardHeight);
    // A slide still running from an earlier layout is stopped before the new one starts.
    toolkit::Animator::cancelAll(subViewBgView_);
    toolkit::Animator::animateFrame(subViewBgView_, rest, kSlideDuration);
    if (!textView_->hasFocus()) textView_->setFocus(Qt::OtherFocusReason);
}

bool InputPopView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == bgView_ && event->type() == QEvent::MouseButtonRelease) {
        cancelled();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InputPopView::cancelled()
{
    // Ignored once closing has begun, so the delegate hears at most one outcome.
    if (closing_) return;
    if (delegate_) delegate_->cancelForInputPopView(this);
    close();
}

void InputPopView::confirmed()
{
    if (closing_) return;
    if (delegate_) delegate_->inputPopViewWillBackWithText(this, textView_->toPlainText().toStdString());
    close();
}

void InputPopView::close()
{
    if (closing_) return;
    closing_ = true;
    QRectF out = toolkit::frame(subViewBgView_);
    out.moveTop(height());
    // The animation can end after the dialog is gone; the guarded pointer makes the completion do
    // nothing then.
    QPointer<InputPopView> self(this);
    toolkit::Animator::cancelAll(subViewBgView_);
    toolkit::Animator::animateFrame(subViewBgView_, out, kSlideDuration, toolkit::Animator::Curve::EaseInOut,
                                    [self](bool) {
                                        if (!self) return;
                                        if (self->textView_->hasFocus()) self->textView_->clearFocus();
                                        self->hide();
                                        self->deleteLater();
                                    });
}
