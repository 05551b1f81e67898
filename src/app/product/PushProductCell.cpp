/*
 * Builds and lays out a product card row: a picture with overlaid tab, band and labels, the title
 * and two prices, and a full-width send button. The constructor creates every subview once;
 * setCellInfo fills their texts from a product object and re-runs layoutSubviews, which sizes
 * labels to their text, so layout must follow any text change. A send click goes to the delegate,
 * if any, with the cell itself, from which the delegate reads the stored product.
 */
#include "app/product/PushProductCell.h"

#include "general/categories/NSStringUtility.h"
#include "general/categories/UIColorUtility.h"
#include "general/controls/MoskAutoImageView.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Creates a named label whose text colour is set through its palette's WindowText role, so it
// shows the given colour without a style sheet.
QLabel* label(QWidget* parent, const char* name, const QFont& font, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// A plain coloured shape over the picture (the type tab, the bottom band).
class Shade : public QWidget {
public:
    Shade(QWidget* parent, const QColor& color, double radius) : QWidget(parent), color_(color), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
    }

private:
    QColor color_;
    double radius_;
};

// A light field with the outline of a picture (a frame, a sun, two hills)
// in its middle, drawn at twice the point size.
QImage placeholderPicture() {
    // Drawn at 750 by 400 pixels with a device pixel ratio of 2, so it covers 375 by 200 points
    // and stays sharp on high-density screens.
    constexpr int kScale = 2;
    QImage image(375 * kScale, 200 * kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(toolkit::rgba(0xEEF2F4));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = toolkit::rgba(0xC3CCD3);
    // A 64 by 48 frame centred on the 375 by 200 field: left 187.5 - 32 = 155.5, top 100 - 24 =
    // 76.
    const QRectF frame(375 / 2.0 - 32, 100 - 24, 64, 48);
    painter.setPen(QPen(ink, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(frame.right() - 16, frame.top() + 14), 6, 6);
    QPainterPath hills;
    hills.moveTo(frame.left() + 6, frame.bottom() - 6);
    hills.lineTo(frame.left() + 24, frame.top() + 20);
    hills.lineTo(frame.left() + 38, frame.bottom() - 16);
    hills.lineTo(frame.left() + 46, frame.bottom() - 24);
    hills.lineTo(frame.right() - 6, frame.bottom() - 6);
    hills.closeSubpath();
    painter.drawPath(hills);
    return image;
}

double widthOf(const QLabel* l) {
    // The width the text needs in the label's font, used to size the labels that do not wrap.
    return NSStringUtility::sizeWithFontCompatible(l->text().toStdString(), l->font()).width();
}

}  // namespace

PushProductCell::PushProductCell(const QString& reuseIdentifier)
    : toolkit::TableViewCell(reuseIdentifier), product_(base::Value::object()) {
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    picture_ = new MoskAutoImageView(QRectF(), content);
    picture_->setObjectName("productImage");
    picture_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // Until the download arrives the picture's place shows a placeholder,
    // not a blank area.
    picture_->setDefaultImage(placeholderPicture());
    // The tab and the labels below are children of the picture, so their frames in layoutSubviews
    // are relative to it and clipped by it.
    typeTab_ = new Shade(picture_, toolkit::rgba(0x000000, 0.3), 10);
    typeLabel_ = label(picture_, "productType", toolkit::Fonts::systemFont(16), Qt::white);
    typeLabel_->setAlignment(Qt::AlignCenter);
    band_ = new Shade(picture_, toolkit::rgba(0x000000, 0.5), 0);
    tagLabel_ = label(picture_, "productTag", toolkit::Fonts::systemFont(16), Qt::white);
    shopLabel_ = label(picture_, "productShop", toolkit::Fonts::systemFont(16), Qt::white);
    titleLabel_ = label(content, "productTitle", toolkit::Fonts::systemFont(21), Qt::black);
    titleLabel_->setWordWrap(true);
    priceLabel_ = label(content, "productPrice", toolkit::Fonts::systemFont(17), Qt::red);
    QFont struck = toolkit::Fonts::systemFont(14);
    struck.setStrikeOut(true);
    marketPriceLabel_ = label(content, "productMarketPrice", struck, UIColorUtility::zarvoTextLightColor());
    sendButton_ = new QPushButton(QString::fromUtf8("发送"), content);
    sendButton_->setObjectName("productSendButton");
    sendButton_->setFlat(true);
    sendButton_->setStyleSheet(QString("QPushButton { background: %1; color: white; border: none; }")
                                   .arg(UIColorUtility::zarvoIconSelectColor().name()));
    connect(sendButton_, &QPushButton::clicked, this, [this] { sendBtnHandle(); });
}

void PushProductCell::setCellInfo(const base::Value& product) {
    // A non-object product is replaced by an empty object, so the lookups below always read from
    // an object.
    product_ = product.is_object() ? product : base::Value::object();
    picture_->setImageURL(QString::fromStdString(PayloadJson::text(product_, "imageUrl")));
    typeLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "type")));
    tagLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "tag")));
    // The shop name sits one level down, under supplier; a missing supplier falls back to an empty
    // object.
    const base::Value supplier = product_.value("supplier", base::Value::object());
    shopLabel_->setText(QString::fromStdString(PayloadJson::text(supplier, "shopName")));
    titleLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "title")));
    priceLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "price")));
    marketPriceLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "marketPrice")));
    // Laid out at once because label widths depend on the new texts.
    layoutSubviews();
}

void PushProductCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = contentView()->width();
    const double h = contentView()->height();
    toolkit::setFrame(picture_, 0, 0, w, 200);
    const double typeWidth = widthOf(typeLabel_);
    // The tab starts 10 points outside the picture's top-left and is 20 wider than the type text,
    // so with its 10-point radius only its bottom-right corner shows rounded inside the picture.
    toolkit::setFrame(typeTab_, -10, -10, typeWidth + 20, 40);
    toolkit::setFrame(typeLabel_, 5, 0, typeWidth, 30);
    // The band covers the picture's last 30 points (170 to 200), behind the tag on the left and
    // the shop name placed 10 points from the right edge.
    toolkit::setFrame(band_, 0, 170, w, 30);
    toolkit::setFrame(tagLabel_, 0, 170, widthOf(tagLabel_), 30);
    const double shopWidth = widthOf(shopLabel_);
    toolkit::setFrame(shopLabel_, w - shopWidth - 10, 170, shopWidth, 30);
    toolkit::setFrame(titleLabel_, 15, 200, w, 45);
    // The title's fixed 45-point frame ends at 200 + 45 = 245; the prices are placed from there.
    const double titleBottom = 245;
    const double priceWidth = widthOf(priceLabel_);
    toolkit::setFrame(priceLabel_, 15, titleBottom + 5, priceWidth, 20);
    // At least as high as its font's line, centred where a 15-point line would be.
    const double marketHeight = std::max(15.0, std::ceil(NSStringUtility::sizeWithFontCompatible(
                                                             marketPriceLabel_->text().toStdString(), marketPriceLabel_->font())
                                                             .height()));
    // Example: a text 17 points high gives marketHeight 17 and a top of 245 + 10 - 1 = 254, so its
    // middle stays at 262.5, as for a 15-point line at 255.
    toolkit::setFrame(marketPriceLabel_, 15 + priceWidth + 10, titleBottom + 10 - (marketHeight - 15) / 2,
                      widthOf(marketPriceLabel_), marketHeight);
    // The button fills the bottom 50 points, stopping 1 point above the cell's bottom edge, where
    // the separator line is painted.
    toolkit::setFrame(sendButton_, 0, h - 1 - 50, w, 50);
}

void PushProductCell::paintEvent(QPaintEvent* event) {
    toolkit::TableViewCell::paintEvent(event);
    QPainter painter(this);
    // A half-point line in the split-line colour along the bottom edge, drawn after the base class
    // has painted.
    painter.fillRect(QRectF(0, height() - 1, width(), 0.5), UIColorUtility::zarvoSplitLineColor());
}

void PushProductCell::sendBtnHandle() {
    if (delegate_) delegate_->sendBtnClickedForCell(*this);
}
