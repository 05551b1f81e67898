#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include "base/Value.h"

class MoskAutoImageView;
class PushProductCell;
class QLabel;
class QPushButton;

class PushProductCellDelegate {
public:
    virtual ~PushProductCellDelegate() = default;
    virtual void sendBtnClickedForCell(PushProductCell& cell) = 0;
};

// One product as a large card row: the picture with its type tab, tag and
// shop name, the title, the price and the struck-through market price, and
// a send button across the bottom.
class PushProductCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    static double getCellHeight() { return 350; }

    explicit PushProductCell(const QString& reuseIdentifier);

    PushProductCellDelegate* delegate() const { return delegate_; }
    void setDelegate(PushProductCellDelegate* delegate) { delegate_ = delegate; }
    // A copy of the product.
    void setCellInfo(const base::Value& product);
    const base::Value& cellInfo() const { return product_; }
    void sendBtnHandle();

protected:
    void layoutSubviews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    PushProductCellDelegate* delegate_ = nullptr;
    base::Value product_;
    MoskAutoImageView* picture_;
    QWidget* typeTab_;
    QLabel* typeLabel_;
    QWidget* band_;
    QLabel* tagLabel_;
    QLabel* shopLabel_;
    QLabel* titleLabel_;
    QLabel* priceLabel_;
    QLabel* marketPriceLabel_;
    QPushButton* sendButton_;
};
