/*
 * Lays out and paints one table row. The text label, detail label and image view are made on first
 * request inside the content widget, and layoutSubviews places them whenever one appears, the cell
 * resizes or the accessory changes. The selection fill, the chevron or check accessory and the
 * inset separator are painted on the cell itself, so changing them needs only a repaint. A release
 * counts as a tap, reported to the owning table, only when no long press began after the press.
 */
#include "toolkit/lists/TableViewCell.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/LongPressGestureRecognizer.h"
#include "toolkit/lists/TableView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace toolkit {

namespace {
constexpr int kInset = 15;
constexpr int kAccessoryWidth = 30;
}  // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, Style style, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier), style_(style), content_(new QWidget(this)) {
    setBackgroundColor(this, Qt::white);
}

TableViewCell::~TableViewCell() = default;

QLabel* TableViewCell::textLabel() {
    if (!text_) {
        text_ = new QLabel(content_);
        text_->setObjectName("textLabel");
        text_->setFont(Fonts::systemFont(17));
        text_->show();
        // The label is placed at once, so one asked for after the cell was sized still gets a
        // frame.
        layoutSubviews();
    }
    return text_;
}

QLabel* TableViewCell::detailTextLabel() {
    if (!detail_) {
        detail_ = new QLabel(content_);
        detail_->setObjectName("detailTextLabel");
        // Subtitle shows the detail as a smaller second line.
        detail_->setFont(Fonts::systemFont(style_ == Style::Subtitle ? 12 : 17));
        QPalette p = detail_->palette();
        p.setColor(QPalette::WindowText, rgba(0x8E8E93));
        detail_->setPalette(p);
        detail_->show();
        layoutSubviews();
    }
    return detail_;
}

ImageView* TableViewCell::imageView() {
    if (!image_) {
        image_ = new ImageView(content_);
        image_->setObjectName("imageView");
        image_->show();
        layoutSubviews();
    }
    return image_;
}

void TableViewCell::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void TableViewCell::setAccessoryType(Accessory accessory) {
    accessory_ = accessory;
    // The content width depends on whether an accessory is shown, so everything is placed again.
    layoutSubviews();
    update();
}

void TableViewCell::setSeparatorVisible(bool visible) {
    separator_ = visible;
    update();
}

void TableViewCell::layoutSubviews() {
    // Example: width 320 with an accessory gives 290. Without an image, x is 15 and textW is
    // 290-15-15 = 260, which Value1 splits into 130 for the text and 130 for the detail starting
    // at x 145.
    const int w = width() - (accessory_ == Accessory::None ? 0 : kAccessoryWidth);
    content_->setGeometry(0, 0, std::max(0, w), height());
    int x = kInset;
    if (image_ && !image_->image().isNull()) {
        const QSizeF s = image_->image().deviceIndependentSize();
        // The image is square, at most its own height, and leaves 4 px above and below. Height 44
        // and a 60 px image give side 36 at top 4, and the text then starts at 15+36+15 = 66.
        const int side = std::min(static_cast<int>(s.height()), height() - 8);
        image_->setGeometry(x, (height() - side) / 2, side, side);
        x += side + kInset;
    }
    const int textW = std::max(0, content_->width() - x - kInset);
    if (style_ == Style::Subtitle && detail_) {
        // At height 44 the text fills 0 to 22 and the detail fills 22 to 40.
        if (text_) text_->setGeometry(x, height() / 2 - 22, textW, 22);
        detail_->setGeometry(x, height() / 2, textW, 18);
    } else if (style_ == Style::Value1 && detail_) {
        if (text_) text_->setGeometry(x, 0, textW / 2, height());
        detail_->setGeometry(x + textW / 2, 0, textW - textW / 2, height());
        detail_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (text_) {
        text_->setGeometry(x, 0, textW, height());
    }
}

void TableViewCell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (selected_ && selectionStyle_ != SelectionStyle::None) p.fillRect(rect(), rgba(0xD9D9D9));
    if (accessory_ != Accessory::None) {
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(accessory_ == Accessory::Checkmark ? rgba(0x007AFF) : rgba(0xC7C7CC), 2);
        p.setPen(pen);
        // The mark sits 19 px left of the right edge and is centred vertically.
        const double cx = width() - kInset - 4, cy = height() / 2.0;
        if (accessory_ == Accessory::DisclosureIndicator) {
            p.drawPolyline(QPolygonF({QPointF(cx - 4, cy - 7), QPointF(cx + 3, cy), QPointF(cx - 4, cy + 7)}));
        } else {
            p.drawPolyline(QPolygonF({QPointF(cx - 10, cy), QPointF(cx - 5, cy + 5), QPointF(cx + 4, cy - 6)}));
        }
    }
    if (separator_) p.fillRect(QRectF(kInset, height() - 0.5, width() - kInset, 0.5), rgba(0xC8C7CC));
}

void TableViewCell::mousePressEvent(QMouseEvent* event) {
    // Accepting the press makes the release come to this cell.
    longPressesAtPress_ = LongPressGestureRecognizer::beganCount();
    event->accept();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent* event) {
    // A long press began since the press, so the gesture was not a tap.
    if (LongPressGestureRecognizer::beganCount() != longPressesAtPress_) return;
    if (table_ && rect().contains(event->position().toPoint())) table_->cellWasTapped(this);
}

}  // namespace toolkit
