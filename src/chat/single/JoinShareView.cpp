/*
 * Builds the live-location bar and switches it between a collapsed one-line form and a join
 * question. Each switch first deletes every direct child widget and clears the member pointers,
 * then builds the new form. Taps reach the owner only while the collapsed form shows. The
 * question's buttons are created hidden and appear when the grow animation ends; collapse empties
 * the bar, shrinks it and rebuilds the collapsed form in the animation's completion. paintEvent
 * fills the whole bar with a translucent colour.
 */
#include "chat/single/JoinShareView.h"

#include "general/categories/UIImageBrom.h"
#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr unsigned kBarColour = 0x808E94;
constexpr double kBarOpacity = 0.85;

QLabel* whiteLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(toolkit::Fonts::systemFont(14));
    // Setting the palette's text colour makes the label text white without a style sheet.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}

}  // namespace

JoinShareView::JoinShareView(double width, std::function<std::string()> starterName, QWidget* parent)
    : QWidget(parent), width_(width), starterName_(std::move(starterName)) {
    setObjectName("joinShareView");
    new toolkit::TapGestureRecognizer(this, [this](toolkit::TapGestureRecognizer&) {
        // Taps while the question shows are ignored, so a tap on the grown bar does not rebuild
        // the question over itself.
        if (!asking_ && onTapped_) onTapped_();
    });
    showCollapsed();
}

void JoinShareView::clearContents() {
    // deleteLater defers destruction, so the pointers are cleared at once to keep later code from
    // reaching widgets that are about to go.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
    label_ = nullptr;
    arrow_ = nullptr;
    cancelButton_ = nullptr;
    joinButton_ = nullptr;
}

void JoinShareView::showCollapsed() {
    clearContents();
    asking_ = false;
    toolkit::setFrame(this, 0, 0, width_, kCollapsedHeight);
    label_ = whiteLabel(this);
    label_->setObjectName("joinShareLabel");
    label_->setAlignment(Qt::AlignCenter);
    // The starter name is read afresh on every rebuild, so a name that arrives later shows after
    // the next collapse.
    label_->setText(QString::fromStdString((starterName_ ? starterName_() : std::string()) + "正在共享位置"));
    // The label leaves 50 points on each side: a width of 375 gives a 275-wide label at x 50.
    toolkit::setFrame(label_, 50, 0, width_ - 100, kCollapsedHeight);
    const QImage arrow = UIImageBrom::imageWithName("iconfont-arrow.png");
    arrow_ = new toolkit::ImageView(arrow, this);
    const QSizeF size = arrow.deviceIndependentSize();
    // The arrow's left edge sits 40 points in from the right edge of the bar.
    toolkit::setFrame(arrow_, width_ - 40, (kCollapsedHeight - size.width()) / 2, size.width(), size.height());
    for (QWidget* child : {static_cast<QWidget*>(label_), static_cast<QWidget*>(arrow_)}) child->show();
}

QPushButton* JoinShareView::makeButton(const char* text, unsigned colour, const char* objectName) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFont(toolkit::Fonts::systemFont(14));
    // The colour is printed as six zero-padded hexadecimal digits, so 0x53676F becomes "#53676f".
    button->setStyleSheet(QString("QPushButton { background-color: #%1; color: white; border: none; }")
                              .arg(colour, 6, 16, QChar('0')));
    toolkit::setCornerRadius(button, 2.5);
    // Buttons stay hidden until the grow animation completes.
    button->hide();
    return button;
}

void JoinShareView::showQuestion() {
    clearContents();
    asking_ = true;
    label_ = whiteLabel(this);
    label_->setObjectName("joinShareQuestion");
    label_->setWordWrap(true);
    label_->setText(QString::fromUtf8(kQuestion));
    // The question sits 40 points in from each side, 40 points high, starting at y 10.
    const QRectF labelFrame(40, 10, width_ - 80, 40);
    toolkit::setFrame(label_, labelFrame);
    label_->show();
    cancelButton_ = makeButton("取消", 0x53676F, "shareLocationCancelBtn");
    joinButton_ = makeButton("加入", 0x9FB7BE, "shareLocationJoinBtn");
    // The buttons go 10 points below the label, cancel flush with its left edge and join flush
    // with its right; with the label spanning y 10 to 50 they span y 60 to 90.
    const QRectF cancelFrame(labelFrame.left(), labelFrame.bottom() + 10, 80, 30);
    toolkit::setFrame(cancelButton_, cancelFrame);
    toolkit::setFrame(joinButton_, labelFrame.right() - 80, cancelFrame.top(), 80, 30);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        if (onCancel_) onCancel_();
    });
    connect(joinButton_, &QPushButton::clicked, this, [this] {
        if (onJoin_) onJoin_();
    });
    // The bar grows to 10 points below the buttons, so 100 points high with the frames above.
    toolkit::Animator::animateFrame(this, QRectF(0, 0, width_, cancelFrame.bottom() + 10), 0.1,
                                    toolkit::Animator::Curve::EaseInOut, [this](bool) {
                                        // Null checks matter because a collapse during the
                                        // animation clears these pointers before the completion
                                        // runs.
                                        if (cancelButton_) cancelButton_->show();
                                        if (joinButton_) joinButton_->show();
                                    });
}

void JoinShareView::collapse() {
    // The contents go at once and the collapsed form is built only after the 0.3 s shrink, so the
    // bar is empty while it shrinks.
    clearContents();
    asking_ = false;
    toolkit::Animator::animateFrame(this, QRectF(0, 0, width_, kCollapsedHeight), 0.3,
                                    toolkit::Animator::Curve::EaseInOut, [this](bool) { showCollapsed(); });
}

void JoinShareView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toolkit::rgba(kBarColour, kBarOpacity));
}
