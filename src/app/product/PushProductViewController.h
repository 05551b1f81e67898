#pragma once
#include "app/product/PushProductCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/screens/ViewController.h"

#include "base/Value.h"

#include <QPointer>

#include <string>
#include <vector>

class ProgressHUD;
class QPushButton;
namespace toolkit {
class TableView;
class TextField;
}

// The chat screen that sends the product card.
class PushProductViewControllerDelegate {
public:
    virtual ~PushProductViewControllerDelegate() = default;
    // (the JSON text {"data": product}, the link mark-up of its detail page)
    virtual void sendProductInfoStr(const std::string& productInfo, const std::string& productDetailUrl) = 0;
};

// The product card sender of customer-service chats: looks one product up
// by its id at the product service and shows it as a card row whose send
// button hands it to the chat (or, opened without a chat, just closes).
class PushProductViewController : public toolkit::ViewController,
                                  public toolkit::TableViewDataSource,
                                  public toolkit::TableViewDelegate,
                                  public PushProductCellDelegate {
    Q_OBJECT
public:
    explicit PushProductViewController(QWidget* parent = nullptr);

    PushProductViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(PushProductViewControllerDelegate* delegate) { delegate_ = delegate; }

    void searchBtnHandle();
    void sendBtnClickedForCell(PushProductCell& cell) override;
    // The look-up address of a product id.
    static std::string productUrl(const std::string& productId);

    const std::vector<base::Value>& dataSource() const { return dataSource_; }
    toolkit::TableView* tableView() const { return table_; }

    int numberOfRowsInSection(toolkit::TableView& tableView, int section) override;
    toolkit::TableViewCell* cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                  const toolkit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(toolkit::TableView& tableView, const toolkit::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    PushProductViewControllerDelegate* delegate_ = nullptr;  // not retained
    toolkit::TableView* table_ = nullptr;
    toolkit::TextField* idField_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPointer<ProgressHUD> hud_;
    std::vector<base::Value> dataSource_;
};
