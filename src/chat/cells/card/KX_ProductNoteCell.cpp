/*
 * Shows the "url" member of the body's JSON as underlined white text in a bubble sized to that
 * text. textSize measures the text with the same font and limit for both the cell height and
 * refreshUI's frames, so the two agree. A tap on the bubble runs onClick.
 */
#include "chat/cells/card/KX_ProductNoteCell.h"

#include "chat/base/MsgCellClass.h"
#include "im/payloads/PayloadJson.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/drawing/TextSize.h"
#include "toolkit/input/TapGestureRecognizer.h"


#include <cmath>

namespace {

QFont noteFont() {
    QFont font = toolkit::Fonts::systemFont(15);
    font.setUnderline(true);
    return font;
}

QString noteText(const std::string& body) {
    return QString::fromStdString(PayloadJson::text(PayloadJson::parseObject(body), "url"));
}

}  // namespace

KX_ProductNoteCell::KX_ProductNoteCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    bubble_ = new MenuImageView(contentView());
    bubble_->setObjectName("backView");
    // The bubble gets an empty list of menu action types.
    bubble_->setMenuActionTypeList(std::vector<int>{});
    new toolkit::TapGestureRecognizer(bubble_, [this](toolkit::TapGestureRecognizer&) { onClick(); });
    title_ = new CTLabel(bubble_);
    title_->setObjectName("titleLabel");
    title_->setNumberOfLines(0);
    toolkit::setBackgroundColor(title_, Qt::transparent);
}

ClassPtr KX_ProductNoteCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<KX_ProductNoteCell>("KX_ProductNoteCell");
    return cls;
}

QSizeF KX_ProductNoteCell::textSize(const std::string& body) {
    // Text wraps at 240/320 of the application frame's width, so 375 gives 281.25; both dimensions
    // round up.
    const double limit = toolkit::Screen::applicationFrame().width() * 240 / 320;
    const QSizeF size = toolkit::TextSize::shared().sizeFor(noteText(body), noteFont(), limit);
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

// 10 above and below the text inside the bubble, plus 10 below the bubble.
double KX_ProductNoteCell::getCellHeightWithContent(const std::string& body) { return textSize(body).height() + 30; }

double KX_ProductNoteCell::getCellHeightWihtMessage(const Message& message, int32_t) {
    return getCellHeightWithContent(message.message);
}

void KX_ProductNoteCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    const QSizeF size = textSize(m->message);
    title_->setAttString(AttributedString::plain(noteText(m->message), noteFont(), Qt::white), {});
    toolkit::setFrame(title_, QRectF(QPointF(10, 10), size));
    const double width = size.width() + 20;
    // Own bubbles end 5 from the right edge and others start 5 from the left. Example: 375 wide
    // with text 100 wide gives a bubble 120 wide at x 250.
    const double x = m->messageDirection == Message::kMine
                         ? toolkit::Screen::applicationFrame().width() - width - 5
                         : 5;
    bubble_->setMessage(factsOf(*m));
    toolkit::setFrame(bubble_, QRectF(x, 0, width, size.height() + 20));
    bubble_->setImage(m->messageDirection == Message::kMine ? rightBallcoImage() : leftBallocImage());
}
