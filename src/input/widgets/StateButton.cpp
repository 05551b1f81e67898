/*
 * Draws a button whose image, background, title and title colour are stored per state, and follows
 * one left-button press to its release or cancellation. Setters write into per-state maps and
 * repaint, while getters resolve through lookup's fallback chain. state() combines the enabled
 * flag, a press held inside the bounds and the selected flag, and paintEvent and sizeHint both
 * read through it. Mouse events set pressed_ and inside_; release or cancelTracking clears them,
 * and hiding, losing the mouse grab, deactivation and disabling all call cancelTracking.
 */
#include "input/widgets/StateButton.h"

#include "toolkit/core/Fonts.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

StateButton::StateButton(QWidget* parent) : QWidget(parent), font_(toolkit::Fonts::systemFont(15))
{
    // Hover is off because the highlighted look depends only on pressed_ and inside_, so hover
    // events would cause nothing but extra repaints.
    setAttribute(Qt::WA_Hover, false);
}

template <class T>
T StateButton::lookup(const std::map<int, T>& values, int state, const T& none) const
{
    // Fallback order: the exact state, then Selected for any other state that has the Selected
    // bit, then Normal, then `none`. For example, 5 (Highlighted|Selected) tries 5, 4 and 0, while
    // 1 (Highlighted) tries 1 and then 0.
    auto it = values.find(state);
    if (it != values.end()) return it->second;
    if ((state & Selected) && state != Selected) {
        it = values.find(Selected);
        if (it != values.end()) return it->second;
    }
    it = values.find(Normal);
    return it != values.end() ? it->second : none;
}

void StateButton::setImage(const QImage& image, int state)
{
    images_[state] = image;
    update();
}

void StateButton::setBackgroundImage(const QImage& image, int state, const QMargins& caps)
{
    backgrounds_[state] = image;
    backgroundCaps_[state] = caps;
    update();
}

void StateButton::setTitle(const QString& title, int state)
{
    titles_[state] = title;
    update();
}

void StateButton::setTitleColor(const QColor& color, int state)
{
    titleColors_[state] = color;
    update();
}

void StateButton::setTitleFont(const QFont& font)
{
    font_ = font;
    update();
}

void StateButton::setTitleAlignment(Align align)
{
    align_ = align;
    update();
}

void StateButton::setContentInsets(const QMargins& insets)
{
    insets_ = insets;
    update();
}

void StateButton::setFillColor(const QColor& color)
{
    fill_ = color;
    update();
}

QImage StateButton::image(int state) const { return lookup(images_, state, QImage()); }
QImage StateButton::backgroundImage(int state) const { return lookup(backgrounds_, state, QImage()); }
QString StateButton::title(int state) const { return lookup(titles_, state, QString()); }
// Without any Normal colour the title is drawn white.
QColor StateButton::titleColor(int state) const { return lookup(titleColors_, state, QColor(Qt::white)); }

int StateButton::state() const
{
    // A disabled button never reports Highlighted, so during a press it shows 2 or 6 rather than 3
    // or 7.
    if (!isEnabled()) return Disabled | (selected_ ? Selected : 0);
    return (isHighlighted() ? Highlighted : 0) | (selected_ ? Selected : 0);
}

QString StateButton::currentTitle() const { return title(state()); }
QImage StateButton::currentImage() const { return image(state()); }
QImage StateButton::currentBackgroundImage() const { return backgroundImage(state()); }

void StateButton::setSelected(bool selected)
{
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize StateButton::sizeHint() const
{
    // The image and title sit side by side: their widths add, the height is the larger of the two,
    // and the content insets are added last.
    const QImage icon = currentImage();
    QSizeF size = icon.isNull() ? QSizeF() : icon.deviceIndependentSize();
    const QString text = currentTitle();
    if (!text.isEmpty()) {
        const QFontMetricsF metrics(font_);
        size.setWidth(size.width() + metrics.horizontalAdvance(text));
        size.setHeight(std::max(size.height(), metrics.height()));
    }
    return size.toSize().grownBy(insets_);
}

void StateButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const int now = state();
    // The default QColor is invalid, so nothing is filled until setFillColor gives a visible
    // colour.
    if (fill_.isValid() && fill_.alpha() > 0) painter.fillRect(rect(), fill_);
    const QImage background = backgroundImage(now);
    if (!background.isNull()) {
        const QMargins caps = lookup(backgroundCaps_, now, QMargins());
        // With no caps the whole image is stretched. With caps it is nine-sliced: target margins
        // are in logical points and source margins in image pixels, so a left cap of 10 on a 2x
        // image takes 20 source pixels.
        if (caps.isNull()) {
            painter.drawImage(QRectF(rect()), background);
        } else {
            const double dpr = background.devicePixelRatio();
            const QPixmap pixmap = QPixmap::fromImage(background);
            const QMargins source(int(caps.left() * dpr), int(caps.top() * dpr), int(caps.right() * dpr),
                                  int(caps.bottom() * dpr));
            qDrawBorderPixmap(&painter, rect(), caps, pixmap, pixmap.rect(), source);
        }
    }
    const QRectF area = QRectF(rect()).marginsRemoved(insets_);
    const QImage icon = image(now);
    const QSizeF iconSize = icon.isNull() ? QSizeF() : icon.deviceIndependentSize();
    const QString text = title(now);
    const QFontMetricsF metrics(font_);
    // The title is clamped to the room the image leaves. In an area 100 wide with a 24-wide image,
    // a title 90 wide becomes 76, so total is 100 and x starts at area.left().
    const double textWidth = text.isEmpty() ? 0 : std::min(metrics.horizontalAdvance(text), area.width() - iconSize.width());
    const double total = iconSize.width() + textWidth;
    double x = area.left() + (area.width() - total) / 2;
    if (align_ == Align::Left) x = area.left();
    if (align_ == Align::Right) x = area.right() - total;
    if (!icon.isNull()) {
        painter.drawImage(QRectF(QPointF(x, area.top() + (area.height() - iconSize.height()) / 2), iconSize), icon);
        x += iconSize.width();
    }
    if (!text.isEmpty()) {
        painter.setFont(font_);
        painter.setPen(titleColor(now));
        const QRectF textRect(x, area.top(), textWidth, area.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(text, Qt::ElideRight, textWidth + 0.5));
    }
}

void StateButton::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored so the event propagates to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
    inside_ = true;
    update();
    emit touchDown(event->position().toPoint());
}

void StateButton::mouseMoveEvent(QMouseEvent* event)
{
    // Moves arriving without a held left press, such as a drag with another button, are dropped.
    if (!pressed_) return;
    const QPoint point = event->position().toPoint();
    const bool inside = rect().contains(point);
    // The button repaints only when the pointer crosses its edge, since only then does
    // isHighlighted change.
    if (inside != inside_) {
        inside_ = inside;
        update();
    }
    emit touchDragged(point);
}

void StateButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    // The release point goes out as a drag first so a connected handler can call cancelTracking;
    // the check that follows then ends the release without any up-event or click.
    emit touchDragged(point);
    if (!pressed_) return;  // a handler cancelled it
    // The flags are cleared before the signals are emitted, so handlers see the button as no
    // longer tracking.
    pressed_ = false;
    const bool inside = rect().contains(point);
    inside_ = false;
    update();
    if (inside) {
        emit touchUpInside(point);
        emit clicked();
    } else {
        emit touchUpOutside(point);
    }
}

void StateButton::cancelTracking()
{
    // Calls without a live press do nothing, so touchCancelled is emitted at most once per press.
    if (!pressed_) return;
    pressed_ = false;
    inside_ = false;
    update();
    emit touchCancelled();
}

void StateButton::hideEvent(QHideEvent* event)
{
    cancelTracking();
    QWidget::hideEvent(event);
}

bool StateButton::event(QEvent* event)
{
    // Losing the mouse grab or the window's activation ends the press as a cancel, not as a
    // release.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate) cancelTracking();
    return QWidget::event(event);
}

void StateButton::changeEvent(QEvent* event)
{
    // Disabling mid-press or deactivating the window also cancels, since no release would reach
    // this button.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) cancelTracking();
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) cancelTracking();
    QWidget::changeEvent(event);
}
