#pragma once
#include "chat/cells/notice/PaymentNoticeCell.h"

// "<name>抢到了你的红包,还剩2个红包": someone claimed my red packet (type 1024).
class RedPackDescCell : public PaymentNoticeCell {
    Q_OBJECT
public:
    explicit RedPackDescCell(const QString& reuseIdentifier, QWidget* parent = nullptr);
    static ClassPtr classInfo();
};
