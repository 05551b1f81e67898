/*
 * Draws a wheel of twelve spokes and advances a step counter on a repeating DelayedCalls timer,
 * repainting at each step so the brightest spoke moves on by one. startAnimating shows the widget
 * and creates the timer only when none is held. stopAnimating cancels the timer and may hide the
 * widget. The destructor cancels any timer still held, because its callback captures this.
 */
#include "toolkit/drawing/ActivityIndicatorView.h"

#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/GuiThread.h"

#include <QPainter>

#include <cmath>

namespace toolkit {

namespace {
constexpr int kSpokes = 12;
constexpr double kStep = 1.0 / 12.0;
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget* parent)
    : QWidget(parent), style_(style), color_(style == Style::Gray ? QColor(0x8E, 0x8E, 0x93) : QColor(Qt::white)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    hide();
}

ActivityIndicatorView::~ActivityIndicatorView() {
    DelayedCalls::cancel(timer_);
}

QSize ActivityIndicatorView::sizeHint() const {
    return style_ == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicatorView::startAnimating() {
    TK_REQUIRE_GUI_THREAD();
    show();
    // A second start while the timer runs only shows the widget again; the step keeps its value.
    if (timer_) return;
    timer_ = DelayedCalls::every(this, kStep, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void ActivityIndicatorView::stopAnimating() {
    TK_REQUIRE_GUI_THREAD();
    DelayedCalls::cancel(timer_);
    // Resetting to 0 makes isAnimating report false and lets a later start create a new timer.
    timer_ = 0;
    if (hidesWhenStopped_) hide();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    // Turning hiding on while stopped hides the widget at once; turning it off never shows it.
    if (hides && !timer_) hide();
}

void ActivityIndicatorView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicatorView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(width(), height()) / 2.0;
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = color_;
        // The spoke at the current step is the brightest; the others fade behind it.
        const int age = (step_ - i + kSpokes) % kSpokes;
        // For example, at step_ 3, spoke 3 has age 0 and full alpha, spoke 2 has age 1 and alpha
        // 0.93, and spoke 4 has age 11 and alpha 0.23.
        c.setAlphaF(static_cast<float>(1.0 - age * 0.07));
        // The pen is a fifth of the radius wide, never below 1.5. Each spoke runs from half to
        // nine tenths of the radius, with angle 0 pointing up and angles growing clockwise; a 20 x
        // 20 view gives r 10, pen 2, spokes from 5 to 9.
        p.setPen(QPen(c, std::max(1.5, r / 5), Qt::SolidLine, Qt::RoundCap));
        const double a = i * 2 * M_PI / kSpokes;
        p.drawLine(QPointF(std::sin(a) * r * 0.5, -std::cos(a) * r * 0.5),
                   QPointF(std::sin(a) * r * 0.9, -std::cos(a) * r * 0.9));
    }
}

}  // namespace toolkit
