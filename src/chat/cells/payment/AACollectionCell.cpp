/*
 * Sets up the collection card. One static Look supplies its title, fixed footer, logo and card
 * proportions, and both the constructor and the row height read it.
 */
#include "chat/cells/payment/AACollectionCell.h"

#include "chat/base/MsgCellClass.h"

namespace {
const PaymentRequestCell::Look& collectionLook() {
    static const PaymentRequestCell::Look look{"AA收款", "pirun AA收款", false, "aa_collection_icon@2x.png", 4.0 / 10, 5,
                                               8, QSizeF(50, 50)};
    return look;
}
}  // namespace

AACollectionCell::AACollectionCell(const QString& reuseIdentifier, QWidget* parent)
    : PaymentRequestCell(reuseIdentifier, collectionLook(), parent) {}

ClassPtr AACollectionCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<AACollectionCell>("AACollectionCell");
    return cls;
}

// On a 320-wide screen: 228.57 x 0.4 + 5 = 96.43, or 121.43 for a received card in a group chat.
double AACollectionCell::getCellHeightWihtMessage(const Message& message, int32_t chatType) {
    return rowHeight(collectionLook(), message, chatType);
}
