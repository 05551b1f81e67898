/*
 * Draws the sender header of chat rows and decides where a bubble stands. `placeBubble` chooses by
 * message direction and chat type, shows or hides the name label and avatar through `show` and
 * `hide`, then returns the bubble frame. `colorOfName` gives each nick name a fixed colour.
 */
#include "chat/cells/common/SenderHeader.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageBrom.h"
#include "general/imaging/QtImGraphics.h"
#include "im/manager/KX_IMManager.h"
#include "im/model/Message.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"

#include <QHash>
#include <QLabel>

namespace {
const QRectF kNameFrame(60, 5, 100, 20);
const QRectF kAvatarFrame(5, 5, 50, 50);
}  // namespace

QColor SenderHeader::colorOfName(const std::string& name) {
    // The seed is fixed at 0, so the same name hashes the same way on every call. The low 24 bits
    // become 0xRRGGBB with full alpha.
    const uint32_t hash = qHash(QString::fromStdString(name), 0);
    return UIColorUtility::colorWithHex(hash & 0xFFFFFF, 1);
}

void SenderHeader::show(QLabel* name, toolkit::ImageView* avatar, const std::string& nickName) {
    // Either widget may be null, and each one is set up only when it is given.
    if (name) {
        toolkit::setFrame(name, kNameFrame);
        name->setFont(toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", 15));
        name->setText(QString::fromStdString(nickName));
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, colorOfName(nickName));
        name->setPalette(palette);
        name->show();
    }
    if (avatar) {
        toolkit::setFrame(avatar, kAvatarFrame);
        avatar->setCornerRadius(5);
        avatar->setBorder(0, Qt::transparent);
        QImage head = QtImGraphics::imageOf(KX_IMManager::sharedInstance()->getUserHeaderImageByName(nickName));
        // A sender whose head image yields no picture falls back to the default header image.
        if (head.isNull()) head = UIImageBrom::imageWithName("default_header");
        avatar->setImage(head);
        avatar->show();
    }
}

void SenderHeader::hide(QLabel* name, toolkit::ImageView* avatar) {
    if (name) name->hide();
    if (avatar) avatar->hide();
}

std::optional<QRectF> SenderHeader::placeBubble(QLabel* name, toolkit::ImageView* avatar, const Message& message,
                                                int32_t chatType, QSizeF size, double frameWidth) {
    if (message.messageDirection == Message::kMine) {
        hide(name, avatar);
        // Example: with a frame width of 320 and a bubble width of 200, the bubble goes to (115,
        // 5).
        return QRectF(QPointF(frameWidth - 5 - size.width(), 5), size);
    }
    // A direction other than mine or incoming leaves both header widgets as they are and returns
    // no frame.
    if (message.messageDirection != Message::kIncoming) return std::nullopt;
    const bool header = chatType == Message::kGroupChat;
    if (header)
        show(name, avatar, message.nickName);
    else
        hide(name, avatar);
    // A received group row starts at (65, 30); any other received row starts at (5, 5).
    return QRectF(QPointF(bubbleLeft(header), bubbleTop(header)), size);
}
