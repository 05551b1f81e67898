/*
 * Carries the behaviour shared by both alert kinds. The constructor builds a rounded box holding
 * two labels, and subclasses add buttons through setButtons. show() records a snapshot in the
 * AlertRecorder, puts the alert over the key window or in a window of its own, and takes the
 * focus. A button press, or a direct call, goes through dismissWithClickedButtonIndex. That call
 * stores the index in the record, hides the alert, gives the focus back, informs the subclass and
 * the callback, and then schedules deletion.
 */
#include "toolkit/alerts/AlertBase.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/Window.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace toolkit {

AlertBase::AlertBase(AlertRecord::Kind kind, const QString& title, const QString& message)
    : QWidget(nullptr),
      box_(new QFrame(this)),
      titleLabel_(new QLabel(title, box_)),
      messageLabel_(new QLabel(message, box_)),
      kind_(kind),
      title_(title),
      message_(message) {
    setObjectName(kind == AlertRecord::Kind::Alert ? "alertView" : "actionSheet");
    setFocusPolicy(Qt::StrongFocus);
    box_->setObjectName("alertBox");
    box_->setStyleSheet("QFrame#alertBox { background: rgba(248, 248, 248, 245); border-radius: 12px; }");
    titleLabel_->setObjectName("alertTitle");
    titleLabel_->setFont(Fonts::boldSystemFont(kind == AlertRecord::Kind::Alert ? 17 : 13));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setWordWrap(true);
    // A label with empty text stays hidden; the subclasses' layoutBox skips hidden labels, so they
    // take no space.
    titleLabel_->setVisible(!title.isEmpty());
    messageLabel_->setObjectName("alertMessage");
    messageLabel_->setFont(Fonts::systemFont(13));
    messageLabel_->setAlignment(Qt::AlignCenter);
    messageLabel_->setWordWrap(true);
    messageLabel_->setVisible(!message.isEmpty());
}

AlertBase::~AlertBase() = default;

void AlertBase::setTag(int tag) {
    tag_ = tag;
    // Once shown, the record is shared with the recorder, so a later tag also reaches what a test
    // reads.
    if (record_) record_->tag = tag;
}

QString AlertBase::buttonTitleAtIndex(int index) const {
    return index >= 0 && index < titles_.size() ? titles_[index] : QString();
}

QAbstractButton* AlertBase::buttonAtIndex(int index) const {
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void AlertBase::setButtons(const QStringList& titles, int cancelIndex) {
    titles_ = titles;
    cancelIndex_ = cancelIndex;
    for (int i = 0; i < titles.size(); ++i) {
        auto* b = new QPushButton(titles[i], box_);
        b->setObjectName(QStringLiteral("alertButton%1").arg(i));
        b->setFlat(true);
        // Only the cancel button is bold; with cancelIndex -1 no button is.
        b->setFont(i == cancelIndex ? Fonts::boldSystemFont(17) : Fonts::systemFont(17));
        b->setStyleSheet("QPushButton { color: #007AFF; border: none; border-top: 1px solid #DBDBDF; "
                         "background: transparent; } QPushButton:pressed { background: #E5E5E5; }");
        // Each button reports its own index captured at creation, and pressing it closes the
        // alert.
        connect(b, &QPushButton::clicked, this, [this, i] { dismissWithClickedButtonIndex(i); });
        buttons_.push_back(b);
    }
}

void AlertBase::show() {
    TK_REQUIRE_GUI_THREAD();
    // A second show() does nothing, so there is one record per alert.
    if (shown_) return;
    shown_ = true;
    AlertRecord r;
    r.kind = kind_;
    r.title = title_;
    r.message = message_;
    r.buttons = titles_;
    r.tag = tag_;
    r.view = this;
    record_ = AlertRecorder::shared().record(r);
    // Taken before the alert grabs the focus, so dismissal can hand it back.
    focusBefore_ = QApplication::focusWidget();
    if (Window* w = Window::keyWindow()) {
        w->addOverlay(this);
    } else {
        // No window yet (early in the launch): a window of the alert's own.
        resize(Screen::bounds().size().toSize());
        QWidget::show();
    }
    // Laid out after the alert has its size from the overlay or the screen, because the box
    // position depends on width() and height().
    layoutBox();
    setFocus(Qt::OtherFocusReason);
}

void AlertBase::dismissWithClickedButtonIndex(int index, bool) {
    TK_REQUIRE_GUI_THREAD();
    // Closing is one-way: a second press or call while it closes is ignored, so the delegate hears
    // of one click only.
    if (closing_) return;
    closing_ = true;
    if (record_) record_->clickedIndex = index;
    hide();
    // Focus goes back only to a widget that still exists, is visible and is enabled; otherwise the
    // alert just drops it.
    if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled())
        focusBefore_->setFocus(Qt::OtherFocusReason);
    else
        clearFocus();
    // The subclass's delegate hears first, then the callback. Deletion is deferred, so both may
    // still use the alert, and the record's view turns null afterwards.
    reportClick(index);
    if (onClicked_) onClicked_(index);
    deleteLater();
}

void AlertBase::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Alpha 102 of 255 dims everything under the alert to about 40%.
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}

void AlertBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The box is placed again on each resize, so it stays centred or at the bottom when the window
    // changes size.
    layoutBox();
}

void AlertBase::mousePressEvent(QMouseEvent* event) {
    // The dimmed screen takes the touches; nothing below reacts.
    event->accept();
}

bool AlertBase::focusNextPrevChild(bool) {
    // Returning true without moving the focus reports Tab as handled while the focus stays where
    // it is.
    return true;
}

}  // namespace toolkit
