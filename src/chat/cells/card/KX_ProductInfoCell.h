#pragma once
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include "base/Value.h"

#include "toolkit/screens/ViewController.h"

#include <QPointer>

#include <string>

class MoskAutoImageView;

// A product card (type 4096, and the customer-service product note -11
// with product data) across the chat's width, for both directions, without
// bubble, avatar or sending state: the product's picture with its type as
// a badge, title, tag line and price. A tap opens the product's detail page
// in the in-app browser. The screen hands the cell the product's fields
// (setProduct with the payload's "data") before refreshUI.
class KX_ProductInfoCell : public ZarvoMsgBaloonBaseCell {
    Q_OBJECT
public:
    static constexpr const char* kPlaceholder = "v_aroundTravel_default@2x.png";

    explicit KX_ProductInfoCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    static ClassPtr classInfo();
    // 130 in every chat and direction.
    static double getCellHeight() { return 130; }
    static double getCellHeightWihtMessage(const Message&, int32_t) { return getCellHeight(); }

    // The fields from a product's "data": "imageUrl", "title", "tag" (null
    // reads as empty), "price", "type", "touchDtlUrl"; texts as shown,
    // numbers as their JSON text.
    void setProduct(const base::Value& data);
    void setHeaderUrl(std::string url) { headerUrl_ = std::move(url); }
    void setTitle(std::string title) { title_ = std::move(title); }
    void setSubTitle(std::string subTitle) { subTitle_ = std::move(subTitle); }
    void setPriceStr(std::string price) { priceStr_ = std::move(price); }
    void setTypeStr(std::string type) { typeStr_ = std::move(type); }
    void setTouchUrl(std::string url) { touchUrl_ = std::move(url); }
    const std::string& touchUrl() const { return touchUrl_; }
    // The screen that pushes the detail page; not owned.
    void setOwner(toolkit::ViewController* owner) { owner_ = owner; }

    void refreshUI() override;
    void onClick();

    // The price in runs: "¥", its leading whole number in large type, a
    // blank, and the rest of the text (from the whole number's length on)
    // in small grey type when the text is longer than that number.
    static QString priceHtml(const std::string& priceStr);

    QWidget* bgContentView() const { return card_; }
    MoskAutoImageView* headerImageView() const { return header_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subTitleLabel() const { return subTitleLabel_; }
    QLabel* priceStrLabel() const { return priceLabel_; }
    QLabel* typeLabel() const { return typeLabel_; }

private:
    std::string headerUrl_;
    std::string title_;
    std::string subTitle_;
    std::string priceStr_;
    std::string typeStr_;
    std::string touchUrl_;
    QPointer<toolkit::ViewController> owner_;
    QWidget* card_;
    MoskAutoImageView* header_;
    QLabel* titleLabel_;
    QLabel* subTitleLabel_;
    QLabel* priceLabel_;
    QLabel* typeLabel_;
};
