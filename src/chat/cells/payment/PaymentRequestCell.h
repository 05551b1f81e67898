#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

// The card of a red packet (RedPackCell, type 512) or of a collection
// (AACollectionCell, 513): an icon, the payload's title, the invitation
// "点击查看" and a footer naming the kind, on the card's own bubble picture;
// no long-press menu. Sizes follow the screen: s = screen width / 320, the
// card c = screen width x 5 / 7. The screen opens the page of the payload's
// "url" when the row is selected.
class PaymentRequestCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    struct Look {
        const char* initialTitle;
        const char* footer;       // the kind's footer
        bool footerFromType;      // the red packet's footer is the payload's "type"
        const char* logoName;
        double heightFactor;      // the card's height: c x factor + extra
        double heightExtra;
        double logoTop;           // x s, below the bubble's top
        QSizeF logoSize;          // x s
    };

    static double scale();
    static double redPackCellWidth();

    void refreshUI() override;

    QLabel* titleLabel() const { return title_; }
    QLabel* tipLabel() const { return tip_; }
    toolkit::ImageView* logoImageView() const { return logo_; }
    QLabel* statementLabel() const { return statement_; }

protected:
    PaymentRequestCell(const QString& reuseIdentifier, const Look& look, QWidget* parent);
    // The row: the card, plus 25 for a received card in a group chat.
    static double rowHeight(const Look& look, const Message& message, int32_t chatType);

private:
    Look look_;
    QLabel* title_;
    QLabel* tip_;
    toolkit::ImageView* logo_;
    QLabel* statement_;
};
