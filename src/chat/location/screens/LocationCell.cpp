/*
 * A table cell for one place. It hides the stock subtitle labels and lays out its own title,
 * detail, bottom line and check image. setTexts keeps the full strings, and layoutSubviews elides
 * them again on every pass from those originals, so a resize never elides already-shortened text.
 * Selection shows only as the check's visibility, which isCellSelected reads back.
 */
#include "chat/location/screens/LocationCell.h"

#include "general/categories/UIColorUtility.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageView.h"

#include <QFontMetricsF>
#include <QLabel>

namespace {
// Text starts 15 from the left, and kCheckRoom keeps 45 on the right for the 20-wide check, which
// sits 35 from the right edge.
constexpr double kLeft = 15;
constexpr double kCheckRoom = 45;
}  // namespace

LocationCell::LocationCell(const QString& reuseIdentifier, QWidget* parent)
    : toolkit::TableViewCell(reuseIdentifier, Style::Subtitle, parent) {
    setSelectionStyle(SelectionStyle::None);
    setSeparatorVisible(false);
    textLabel()->hide();
    detailTextLabel()->hide();
    title_ = new QLabel(contentView());
    title_->setObjectName("locationTitle");
    title_->setFont(toolkit::Fonts::systemFont(15));
    title_->setWordWrap(true);
    detail_ = new QLabel(contentView());
    detail_->setObjectName("locationDetail");
    detail_->setFont(toolkit::Fonts::systemFont(12));
    QPalette palette = detail_->palette();
    palette.setColor(QPalette::WindowText, UIColorUtility::zarvoTextLightColor());
    detail_->setPalette(palette);
    line_ = new QWidget(contentView());
    toolkit::setBackgroundColor(line_, UIColorUtility::zarvoSplitLineColor());
    check_ = new toolkit::ImageView(toolkit::ImageBundle::shared().image(kCheckImage), contentView());
    check_->setObjectName("checkView");
    check_->hide();
}

void LocationCell::setTexts(const QString& title, const QString& detail) {
    fullTitle_ = title;
    fullDetail_ = detail;
    layoutSubviews();
}

void LocationCell::setCellSelect(bool selected) { check_->setVisible(selected); }

bool LocationCell::isCellSelected() const { return !check_->isHidden(); }

void LocationCell::layoutSubviews() {
    toolkit::TableViewCell::layoutSubviews();
    // check_ is created last in the constructor, so while it is null the cell's own widgets are
    // not all there yet and nothing is laid out.
    if (!check_) return;
    const double w = width();
    const double h = height();
    // For w = 320, textWidth = 320 - 15 - 45 = 260, and it never falls below 20 on a narrow cell.
    const double textWidth = std::max(20.0, w - kLeft - kCheckRoom);
    const QFontMetricsF titleMetrics(title_->font());
    const QFontMetricsF detailMetrics(detail_->font());
    if (fullDetail_.isEmpty()) {
        // The title takes the detail's room too: up to two lines.
        title_->setWordWrap(true);
        QString text = fullTitle_;
        // Text longer than two lines' width is elided to twice textWidth minus two average
        // character widths, leaving slack for the space wasted where wrapping breaks a line;
        // shorter text is left whole and wraps.
        if (titleMetrics.horizontalAdvance(text) > 2 * textWidth) {
            text = titleMetrics.elidedText(text, Qt::ElideRight, 2 * textWidth - titleMetrics.averageCharWidth() * 2);
        }
        title_->setText(text);
        toolkit::setFrame(title_, QRectF(kLeft, 2, textWidth, h - 4));
        detail_->hide();
    } else {
        title_->setWordWrap(false);
        title_->setText(titleMetrics.elidedText(fullTitle_, Qt::ElideRight, textWidth));
        detail_->setText(detailMetrics.elidedText(fullDetail_, Qt::ElideRight, textWidth));
        const double titleHeight = std::ceil(titleMetrics.height());
        const double detailHeight = std::ceil(detailMetrics.height());
        // Title and detail, with a 2-point gap, are centred vertically: for h = 60 and heights 18
        // and 15, top = (60 - 18 - 15 - 2) / 2 = 12.5. A cell too short for both gets a top of 0.
        const double top = std::max(0.0, (h - titleHeight - detailHeight - 2) / 2);
        toolkit::setFrame(title_, QRectF(kLeft, top, textWidth, titleHeight));
        toolkit::setFrame(detail_, QRectF(kLeft, top + titleHeight + 2, textWidth, detailHeight));
        detail_->show();
    }
    // The separator is half a point high along the bottom edge, from the text indent to the right
    // edge.
    toolkit::setFrame(line_, QRectF(kLeft, h - 0.5, w - kLeft, 0.5));
    // The 20×20 check is centred vertically, its left edge 35 from the right, inside the 45-point
    // room.
    toolkit::setFrame(check_, QRectF(w - 35, (h - 20) / 2, 20, 20));
}
