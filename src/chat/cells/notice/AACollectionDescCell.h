#pragma once
#include "chat/cells/notice/PaymentNoticeCell.h"

// "<name>支付了你的AA收款,还剩3人未收齐.": someone paid into my collection (type 1025).
class AACollectionDescCell : public PaymentNoticeCell {
    Q_OBJECT
public:
    explicit AACollectionDescCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    static ClassPtr classInfo();
};
