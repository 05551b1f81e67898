#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <QString>

// A small centred grey pill with an icon and one line: who claimed my red
// packet (RedPackDescCell, type 1024) or paid into my collection
// (AACollectionDescCell, 1025), the packet's name in red and what is left.
// The pill is centred on the screen's width. Selecting the row is the
// screen's: it opens the page the notice names.
class PaymentNoticeCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    struct Wording {
        const char* iconName;
        const char* anonymous;   // the notice without a payload
        const char* verb;        // after the name
        const char* defaultKind;
        const char* leftFormat;  // "%1" the balance
        const char* allDone;
        int32_t messageType;
    };

    // 30 for every row.
    static double getCellHeightWihtMessage(const Message& message, int32_t chatType);
    // The width the pill is centred in: the screen's.
    static double selfViewWidth();

    void refreshUI() override;

    QWidget* pillView() const { return pill_; }
    toolkit::ImageView* iconView() const { return icon_; }
    QLabel* noticeLabel() const { return label_; }
    // The line shown, without colours.
    QString plainText() const { return plain_; }

protected:
    PaymentNoticeCell(const QString& reuseIdentifier, const Wording& wording, QWidget* parent);

private:
    Wording wording_;
    QWidget* pill_;
    toolkit::ImageView* icon_;
    QLabel* label_;
    QString plain_;
};
