/*
 * Gives the shared payment card the red packet's look, and gives the cell registry this class's
 * description and its row height.
 */
#include "chat/cells/payment/RedPackCell.h"

#include "chat/base/MsgCellClass.h"

namespace {
// This look is built once and shared. The drawn card and the row height both read it: height
// factor 4/9 with no extra, and a logo 13 below the bubble top, 40 x 45, both times the scale.
const PaymentRequestCell::Look& redPacketLook() {
    static const PaymentRequestCell::Look look{"恭喜发财，红包拿来~", "pirun红包", true, "honhbao.png", 4.0 / 9, 0, 13,
                                               QSizeF(40, 45)};
    return look;
}
}  // namespace

RedPackCell::RedPackCell(const QString& reuseIdentifier, QWidget* parent)
    : PaymentRequestCell(reuseIdentifier, redPacketLook(), parent) {}

ClassPtr RedPackCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<RedPackCell>("RedPackCell");
    return cls;
}

double RedPackCell::getCellHeightWihtMessage(const Message& message, int32_t chatType) {
    return rowHeight(redPacketLook(), message, chatType);
}
