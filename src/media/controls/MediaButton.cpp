/*
 * Paints a button from per-state looks: an optional rounded fill, a stretched background image,
 * then image and title as one row, centred or from the left. currentState picks the state and
 * lookFor picks each look for it with fallbacks, so a look set for Normal serves every state
 * lacking its own.
 */
#include "media/controls/MediaButton.h"

#include "general/categories/ResizableImage.h"
#include "general/categories/UIImageBrom.h"

#include <QPainter>
#include <QPainterPath>

MediaButton::MediaButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Only Normal gets a default colour; other states inherit it through lookFor.
    titleColors_[State::Normal] = QColor(0x29, 0xB8, 0xE7);
}

MediaButton::MediaButton(const QString& title, QWidget* parent) : MediaButton(parent) { setText(title); }

void MediaButton::setImage(State state, const QImage& image) {
    images_[state] = image;
    update();
}

void MediaButton::setImageNamed(State state, const char* name) { setImage(state, UIImageBrom::imageWithName(name)); }

void MediaButton::setBackgroundImage(State state, const QImage& image, double leftCap, double topCap) {
    backgrounds_[state] = image;
    leftCap_ = leftCap;
    topCap_ = topCap;
    update();
}

void MediaButton::setTitleColor(State state, const QColor& color) {
    titleColors_[state] = color;
    update();
}

void MediaButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

// Disabled outranks pressed, and pressed outranks selected.
MediaButton::State MediaButton::currentState() const {
    if (!isEnabled()) return State::Disabled;
    if (isDown()) return State::Highlighted;
    if (selected_) return State::Selected;
    return State::Normal;
}

// Tries the asked state, then Highlighted (for Selected only), then Normal, then a
// default-constructed value: a null image or an invalid colour.
template <class T>
T MediaButton::lookFor(const std::map<State, T>& looks, State state) const {
    auto it = looks.find(state);
    if (it != looks.end()) return it->second;
    // A selected button without its own look shows the highlighted one.
    if (state == State::Selected) {
        it = looks.find(State::Highlighted);
        if (it != looks.end()) return it->second;
    }
    it = looks.find(State::Normal);
    return it != looks.end() ? it->second : T();
}

QImage MediaButton::currentImage() const { return lookFor(images_, currentState()); }

void MediaButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const State state = currentState();
    const QRectF bounds = rect();
    // The default transparent colour skips this fill.
    if (background_.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(bounds, radius_, radius_);
        painter.fillPath(path, background_);
    }
    const QImage back = lookFor(backgrounds_, state);
    if (!back.isNull()) {
        // The left cap serves both side insets and the top cap both vertical ones.
        ResizableImage(back, EdgeInsets{topCap_, leftCap_, topCap_, leftCap_}).drawInRect(painter, bounds);
    }
    const QImage image = lookFor(images_, state);
    // Sizes are in points: a 40 x 40 pixel image at ratio 2 takes 20 x 20.
    const QSizeF imageSize = image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
    QString title = text();
    title.replace('\r', '\n');
    const QFontMetricsF metrics(font());
    const QStringList lines = title.split('\n');
    double textW = 0;
    for (const QString& line : lines) textW = std::max(textW, metrics.horizontalAdvance(line));
    const double textH = title.isEmpty() ? 0 : lines.size() * metrics.height();
    const double gap = 0;
    const double total = imageSize.width() + (title.isEmpty() ? 0 : textW + gap);
    // Centred example: width 100, image 20, text 40 make a 60-wide row starting at x 20.
    double x = alignment_ == Alignment::Left ? 0 : (bounds.width() - total) / 2;
    if (!image.isNull()) {
        // The inset moves only the image; the title still starts after the unshifted image width.
        const QRectF target(x + imageInset_, (bounds.height() - imageSize.height()) / 2, imageSize.width(),
                            imageSize.height());
        painter.drawImage(target, image);
        x += imageSize.width() + gap;
    }
    if (!title.isEmpty()) {
        QColor color = lookFor(titleColors_, state);
        // Pressed without its own colour, the fallback colour is drawn at half opacity.
        if (state == State::Highlighted && !titleColors_.count(State::Highlighted)) color.setAlphaF(0.5);
        painter.setPen(color);
        painter.setFont(font());
        // Reaches the right edge, or the text width when that is wider.
        const QRectF textRect(x, (bounds.height() - textH) / 2, std::max(textW, bounds.width() - x), textH);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    }
}
