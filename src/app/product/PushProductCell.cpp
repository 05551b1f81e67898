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
#include <QPushButton>

namespace {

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

double widthOf(const QLabel* l) {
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
    // No placeholder: an empty picture until the download arrives.
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    picture_->setDefaultImage(nothing);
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
    product_ = product.is_object() ? product : base::Value::object();
    picture_->setImageURL(QString::fromStdString(PayloadJson::text(product_, "imageUrl")));
    typeLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "type")));
    tagLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "tag")));
    const base::Value supplier = product_.value("supplier", base::Value::object());
    shopLabel_->setText(QString::fromStdString(PayloadJson::text(supplier, "shopName")));
    titleLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "title")));
    priceLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "price")));
    marketPriceLabel_->setText(QString::fromStdString(PayloadJson::text(product_, "marketPrice")));
    layoutSubviews();
}

void PushProductCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    const double w = contentView()->width();
    const double h = contentView()->height();
    toolkit::setFrame(picture_, 0, 0, w, 200);
    const double typeWidth = widthOf(typeLabel_);
    toolkit::setFrame(typeTab_, -10, -10, typeWidth + 20, 40);
    toolkit::setFrame(typeLabel_, 5, 0, typeWidth, 30);
    toolkit::setFrame(band_, 0, 170, w, 30);
    toolkit::setFrame(tagLabel_, 0, 170, widthOf(tagLabel_), 30);
    const double shopWidth = widthOf(shopLabel_);
    toolkit::setFrame(shopLabel_, w - shopWidth - 10, 170, shopWidth, 30);
    toolkit::setFrame(titleLabel_, 15, 200, w, 45);
    const double titleBottom = 245;
    const double priceWidth = widthOf(priceLabel_);
    toolkit::setFrame(priceLabel_, 15, titleBottom + 5, priceWidth, 20);
    toolkit::setFrame(marketPriceLabel_, 15 + priceWidth + 10, titleBottom + 10, widthOf(marketPriceLabel_), 15);
    toolkit::setFrame(sendButton_, 0, h - 1 - 50, w, 50);
}

void PushProductCell::paintEvent(QPaintEvent* event) {
    toolkit::TableViewCell::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRectF(0, height() - 1, width(), 0.5), UIColorUtility::zarvoSplitLineColor());
}

void PushProductCell::sendBtnHandle() {
    if (delegate_) delegate_->sendBtnClickedForCell(*this);
}
