/*
 * Static helpers that make and fill a person's presence mark and unread badge. Both rows call
 * these, so the marks look and behave the same in each. The make functions set the fixed look and
 * frame; the fill functions read the count or presence for a jid.
 */
#include "contacts/tree/BuddyRowParts.h"

#include "contacts/common/ContactImages.h"
#include "contacts/common/ContactsIm.h"
#include "contacts/common/UnreadBadge.h"

#include "im/manager/KX_IMManager.h"

#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"

#include <QLabel>
#include <QPixmap>

QLabel* BuddyRowParts::makePresenceMark(QWidget* parent) {
    auto* mark = new QLabel(parent);
    mark->setObjectName("prefrenceImageView");
    mark->setScaledContents(true);
    toolkit::setCornerRadius(mark, 5);
    mark->hide();
    return mark;
}

UnreadBadge* BuddyRowParts::makeBadge(QWidget* parent, double x) {
    auto* badge = new UnreadBadge(parent);
    badge->setObjectName("notReadNumButton");
    badge->setFont(toolkit::Fonts::systemFont(9));
    badge->setCornerRadius(6.5);
    toolkit::setFrame(badge, x, 11, 16, 16);
    return badge;
}

int32_t BuddyRowParts::fillBadge(UnreadBadge* badge, const std::string& jid) {
    auto manager = ContactsIm::manager();
    // With no manager or an empty jid, the count is 0 and the badge is not resized.
    const int64_t count = manager && !jid.empty() ? manager->getNotReadMsgCountByJid(jid) : 0;
    badge->setCount(count);
    if (count >= 1) {
        badge->setTitleInsets(UnreadBadge::leftInsetFor(count), 1);
        const QRectF at = toolkit::frame(badge);
        // The width follows the text plus 8 but never drops below 16. A text width of 14 gives a
        // width of 22; x, y and height stay as they were.
        toolkit::setFrame(badge, at.x(), at.y(), std::max(badge->textWidth() + 8, 16.0), at.height());
    }
    // The 64-bit count is narrowed to 32 bits for the caller.
    return static_cast<int32_t>(count);
}

void BuddyRowParts::fillPresence(QLabel* mark, const std::string& jid) {
    // An empty jid uses the fixed code 2 instead of a lookup; whenever presenceMark returns no
    // image, the mark is hidden.
    const QImage image = ContactImages::presenceMark(jid.empty() ? 2 : ContactImages::presenceOf(jid));
    mark->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    mark->setVisible(!image.isNull());
}
