/*
 * Gives the shared payment notice pill its red packet wording: the icon, the line shown without a
 * payload, the sentence parts and message type 1024 for the payload parser.
 */
#include "chat/cells/notice/RedPackDescCell.h"

#include "chat/base/MsgCellClass.h"

namespace {
constexpr PaymentNoticeCell::Wording kRedPacketWording{"SystemMessages_HongbaoIcon.png", "某人领取了红包", "抢到了你的",
                                                       "红包", ",还剩%1个红包", ",你的红包被领完了", 1024};
}  // namespace

RedPackDescCell::RedPackDescCell(const QString& reuseIdentifier, QWidget* parent)
    : PaymentNoticeCell(reuseIdentifier, kRedPacketWording, parent) {}

ClassPtr RedPackDescCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<RedPackDescCell>("RedPackDescCell");
    return cls;
}
