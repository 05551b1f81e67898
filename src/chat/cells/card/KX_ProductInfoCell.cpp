/*
 * Builds a fixed-layout product card and fills it from stored strings. setProduct, or the single
 * setters, store the fields; refreshUI pushes them into the picture view and labels, formats the
 * price through priceHtml and sizes the type badge. onClick opens the stored detail address
 * through the owner. The layout is fixed once in the constructor from the screen width, so
 * refreshUI changes only content and the badge's width.
 */
#include "chat/cells/card/KX_ProductInfoCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/cells/common/CellActions.h"
#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/controls/MoskAutoImageView.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// With the card 10 below the cell top, 10 + 110 + 10 gives the 130 cell height.
constexpr double kCardHeight = 110;
const char* const kOrange = "#FF8000";
const char* const kGrey = "#999999";

QLabel* productLabel(QWidget* parent, const char* name, double size, const QColor& color, bool wraps) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(toolkit::Fonts::systemFont(size));
    label->setWordWrap(wraps);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Labels pass clicks through to the card's tap recognizer.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QString priceRun(const QString& text, int size, const char* color, bool bold = false) {
    return QStringLiteral("<span style=\"font-size:%1px; color:%2;%3\">%4</span>")
        .arg(size)
        .arg(QLatin1String(color), bold ? QStringLiteral(" font-weight:bold;") : QString(), text.toHtmlEscaped());
}

// A member as text: a text as it is, a number as its JSON text, null and
// anything else empty.
std::string productField(const base::Value& data, const char* key) {
    // A missing key or non-object data gives empty, and so does a boolean, array or object member.
    if (!data.is_object() || !data.contains(key)) return {};
    const base::Value& value = data[key];
    return value.is_string() || value.is_number() ? PayloadJson::text(data, key) : std::string();
}

}  // namespace

KX_ProductInfoCell::KX_ProductInfoCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    const double width = toolkit::Screen::bounds().width();
    card_ = new QWidget(contentView());
    card_->setObjectName("bgContentView");
    // The card spans the screen less 10 on each side; a 375-wide screen gives a 355-wide card.
    toolkit::setFrame(card_, QRectF(10, 10, width - 20, kCardHeight));
    // White, rounded, with a hairline border.
    card_->setAttribute(Qt::WA_StyledBackground);
    card_->setStyleSheet(
        QStringLiteral("#bgContentView { background: white; border: 1px solid %1; border-radius: 5px; }")
            .arg(UIColorUtility::zarvoSplitLineColor().name()));
    new toolkit::TapGestureRecognizer(card_, [this](toolkit::TapGestureRecognizer&) { onClick(); });

    // The picture is a 90 square set 10 in from the card's top and left.
    const double side = kCardHeight - 20;
    header_ = new MoskAutoImageView(QRectF(10, 10, side, side), card_);
    header_->setObjectName("headerImageView");
    header_->setCornerRadius(2.5);
    header_->setDefaultImage(UIImageBrom::imageWithName(kPlaceholder));
    header_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    header_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The badge is a child of the picture, so it sits on the picture's top-left corner; its width
    // is set in refreshUI.
    typeLabel_ = productLabel(header_, "typeLabel", 12, Qt::white, false);
    typeLabel_->setAlignment(Qt::AlignCenter);
    toolkit::setBackgroundColor(typeLabel_, toolkit::rgba(0x000000, 0.75));
    typeLabel_->setAutoFillBackground(true);

    const double textLeft = side + 20;
    // Texts start 110 into the card; on a 375-wide screen they are 235 wide and end at 345 of the
    // 355-wide card.
    const double textWidth = width - 20 - 120;
    titleLabel_ = productLabel(card_, "titleLabel", 14, UIColorUtility::zarvoTextBlackColor(), true);
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    toolkit::setFrame(titleLabel_, QRectF(textLeft, 10, textWidth, 40));
    subTitleLabel_ = productLabel(card_, "subTitleLabel", 13, UIColorUtility::zarvoTextLightColor(), false);
    toolkit::setFrame(subTitleLabel_, QRectF(textLeft, 55, textWidth, 20));
    priceLabel_ = productLabel(card_, "priceStrLabel", 13, QColor(kOrange), true);
    priceLabel_->setTextFormat(Qt::RichText);
    toolkit::setFrame(priceLabel_, QRectF(textLeft, kCardHeight - 30, textWidth, 20));
    // Placeholder content, shown until refreshUI runs.
    const QString initial = QString::fromUtf8("春节专享北京奢华五星酒店套餐！多套餐任选！开源");
    titleLabel_->setText(initial);
    subTitleLabel_->setText(initial);
    priceLabel_->setText(QString::fromUtf8("¥00.00"));
}

ClassPtr KX_ProductInfoCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<KX_ProductInfoCell>("KX_ProductInfoCell");
    return cls;
}

void KX_ProductInfoCell::setProduct(const base::Value& data) {
    headerUrl_ = productField(data, "imageUrl");
    title_ = productField(data, "title");
    subTitle_ = productField(data, "tag");
    priceStr_ = productField(data, "price");
    typeStr_ = productField(data, "type");
    touchUrl_ = productField(data, "touchDtlUrl");
}

QString KX_ProductInfoCell::priceHtml(const std::string& priceStr) {
    const QString price = QString::fromStdString(priceStr);
    static const QRegularExpression leading(QStringLiteral("^\\s*[+-]?\\d+"));
    const QRegularExpressionMatch match = leading.match(price);
    // Example "128.00": the match is "128", giving the runs "¥", a bold "128", a blank and a grey
    // ".00". Text with no leading digits gives "0".
    const QString whole = QString::number(match.hasMatch() ? match.captured().trimmed().toLongLong() : 0);
    QString html = priceRun(QString::fromUtf8("¥"), 12, kOrange) + priceRun(whole, 20, kOrange, true) +
                   priceRun(QStringLiteral(" "), 14, kGrey);
    if (price.size() > whole.size()) html += priceRun(price.mid(whole.size()), 13, kGrey);
    return html;
}

void KX_ProductInfoCell::refreshUI() {
    header_->setImageURL(QString::fromStdString(headerUrl_));
    titleLabel_->setText(QString::fromStdString(title_));
    subTitleLabel_->setText(QString::fromStdString(subTitle_));
    priceLabel_->setText(priceHtml(priceStr_));
    const QString type = QString::fromStdString(typeStr_);
    // Within 100 points; the first line counts even when it is taller than 14.
    const double width = std::min(100.0, toolkit::TextSize::measureLines(type, typeLabel_->font(), 100, 1000, 1).width());
    toolkit::setFrame(typeLabel_, QRectF(0, 0, std::ceil(width) + 10, 16));
    typeLabel_->setText(type);
    // An empty type hides the badge.
    typeLabel_->setVisible(!type.isEmpty());
}

void KX_ProductInfoCell::onClick() {
    // With no detail address a tap does nothing; owner_ is a QPointer, so it reads as null once
    // its screen is destroyed.
    if (touchUrl_.empty()) return;
    CellActions::openInBrowser(owner_, touchUrl_);
}
