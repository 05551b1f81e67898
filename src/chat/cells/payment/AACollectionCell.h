#pragma once
#include "chat/cells/payment/PaymentRequestCell.h"

// A collection (type 513, "AA收款"): the payload's "typestr" as title and
// always the footer "pirun AA收款".
class AACollectionCell : public PaymentRequestCell {
    Q_OBJECT
public:
    explicit AACollectionCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    static ClassPtr classInfo();
    // c x 4 / 10 + 5, plus 25 for a received card in a group chat.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
};
