/*
 * Lays out and draws a notice with links, centred on a stretched pill image. getCellCacheByMessage
 * typesets the body once, recolours it white with blue links and rounds its size up; the row
 * height and refreshUI both read that layout. refreshUI places the label and the pill, and the two
 * link methods decide which taps open.
 */
#include "chat/cells/notice/ChatNotifyInfoCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/base/SingleChatCellDelegate.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/text/SingleChatCell.h"
#include "general/categories/UIImageBrom.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

ChatNotifyInfoCell::ChatNotifyInfoCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    // The pill picture stretches between 6-point caps, so its rounded ends keep their shape at any
    // width.
    background_ = new toolkit::ImageView(UIImageBrom::imageWithName("im_time_bg@2x.png"), contentView());
    background_->setObjectName("backgroundView");
    background_->setCapInsets(QMargins(6, 6, 6, 6));
    label_ = new CTLabel(background_);
    label_->setObjectName("contentLabel");
    label_->setNumberOfLines(0);
    label_->setDelegate(this);
    toolkit::setBackgroundColor(label_, Qt::transparent);
}

ClassPtr ChatNotifyInfoCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<ChatNotifyInfoCell>("ChatNotifyInfoCell");
    return cls;
}

TextCellCachePtr ChatNotifyInfoCell::getCellCacheByMessage(const Message& message) {
    auto cache = TextCellCache::build(factsOf(message), toolkit::Fonts::systemFont(12),
                                      SingleChatCell::textWidthLimit());
    if (message.message.empty()) {
        cache->textSize = QSizeF(0, 0);
        cache->CellSize = QSizeF(0, 0);
        return cache;
    }
    // White text, blue links.
    AttributedString coloured;
    const QFont font = toolkit::Fonts::systemFont(12);
    // Rebuilds the string run by run: placeholders stay placeholders, and a text run turns blue
    // when any link covers its first character, white otherwise.
    for (const AttributedString::Run& run : cache->attString.runs()) {
        if (run.placeholder) {
            coloured.appendPlaceholder(*run.placeholder, font);
            continue;
        }
        const bool link = std::any_of(cache->linkArray.begin(), cache->linkArray.end(),
                                      [&](const LinkResult& l) { return l.contains(run.start); });
        coloured.append(cache->attString.string().mid(run.start, run.length), font, link ? QColor(Qt::blue) : QColor(Qt::white));
    }
    // The rebuilt string starts without paragraph settings, so the original's are copied before it
    // replaces the original.
    coloured.setParagraph(cache->attString.paragraph());
    cache->attString = std::move(coloured);
    // Each side is rounded up: a measured 100.4 x 14.3 becomes 101 x 18 (floor(15.3) + 3), which
    // makes a 38-point row.
    const QSizeF measured(std::floor(cache->textSize.width() + 1), std::floor(cache->textSize.height() + 1) + 3);
    cache->textSize = measured;
    cache->CellSize = measured;
    return cache;
}

double ChatNotifyInfoCell::getCellHeightWihtMessage(const Message& message, int32_t) {
    return getCellCacheByMessage(message)->CellSize.height() + 20;
}

void ChatNotifyInfoCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    // A layout already held, from setTextCache or an earlier refresh, is used as is; one is built
    // from the message only when none is held.
    if (!textCache_) textCache_ = getCellCacheByMessage(*m);
    if (!textCache_->attString.isEmpty()) {
        toolkit::setFrame(label_, QRectF(QPointF(5, 5), textCache_->textSize));
        label_->setLinkColor(Qt::blue);
        const bool made = textCache_->showIn(*label_);
        if (made) {
            if (auto* screen = dynamic_cast<SingleChatCellDelegate*>(delegate()))
                screen->updateTextCache(m->messageId(), textCache_);
        }
    } else {
        label_->setAttString(AttributedString(), {});
        toolkit::setFrame(label_, QRectF());
    }
    const QSizeF cell = textCache_->CellSize;
    // The pill is 10 wider and 10 higher than the text and centred across the cell: a 101 x 18
    // text in a 320-wide cell gives a 111 x 28 pill at x 104.5, with the label 5 in.
    toolkit::setFrame(background_, QRectF((frameWidth() - cell.width() - 10) / 2, 5, cell.width() + 10,
                                          cell.height() + 10));
}

std::optional<bool> ChatNotifyInfoCell::attributedLabelShouldFollowLink(CTLabel&, const LinkResult& link) {
    // Only a link with an address that starts with letters and "://" is followed; every other link
    // gets false.
    static const QRegularExpression scheme(R"(^[a-zA-z]+://[^\s]*)");
    return link.url && scheme.match(link.url->toString()).hasMatch();
}

bool ChatNotifyInfoCell::openURL(const QUrl& url) {
    return CellActions::openInBrowser(dynamic_cast<toolkit::ViewController*>(delegate()), url.toString().toStdString());
}
