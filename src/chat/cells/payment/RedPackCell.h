#pragma once
#include "chat/cells/payment/PaymentRequestCell.h"

// A red packet (type 512): the payload's "typestr" as title, its "type"
// as footer ("pirun红包" without one).
class RedPackCell : public PaymentRequestCell {
    Q_OBJECT
public:
    explicit RedPackCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    static ClassPtr classInfo();
    // c x 4 / 9, plus 25 for a received card in a group chat.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
};
