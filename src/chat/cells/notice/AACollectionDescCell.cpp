/*
 * Gives the shared payment notice pill its collection wording: the icon, the line shown without a
 * payload, the sentence parts and message type 1025 for the payload parser.
 */
#include "chat/cells/notice/AACollectionDescCell.h"

#include "chat/base/MsgCellClass.h"

namespace {
constexpr PaymentNoticeCell::Wording kCollectionWording{"aa_icon@2x.png", "某人支付了AA收款", "支付了你的",
                                                        "AA收款", ",还剩%1人未收齐.", ",已收齐.", 1025};
}  // namespace

AACollectionDescCell::AACollectionDescCell(const QString& reuseIdentifier, QWidget* parent)
    : PaymentNoticeCell(reuseIdentifier, kCollectionWording, parent) {}

ClassPtr AACollectionDescCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<AACollectionDescCell>("AACollectionDescCell");
    return cls;
}
