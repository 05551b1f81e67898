/*
 * Runs a product look-up screen: a table whose header holds an id field and a search button, with
 * rows of PushProductCell. A search posts the id to the product service on a background queue,
 * parses the reply there and hands the result back on the main queue, where the found product
 * replaces the table's contents. Sending a row's product builds a card payload for the delegate
 * and pops the screen.
 */
#include "app/product/PushProductViewController.h"

#include "app/platform/AppSettings.h"

#include "general/categories/UIColorUtility.h"
#include "general/controls/ProgressHUD.h"
#include "general/platform/LocalizedStrings.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/ProductCardPayload.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/screens/NavigationController.h"

#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/MainQueue.h"

#include <QPushButton>

namespace {
QString productText(const char* key) { return QString::fromStdString(LocalizedStrings::text(key)); }
}  // namespace

PushProductViewController::PushProductViewController(QWidget* parent) : toolkit::ViewController(parent) {
    setObjectName("PushProductViewController");
}

std::string PushProductViewController::productUrl(const std::string& productId) {
    // Both the id and the product line are percent-encoded, so an id holding characters such as &
    // or spaces cannot break the query.
    return AppSettings::productServiceRoot() + "/api/pdt/productDtl.velko?pdtId=" +
           base::HttpClient::percentEncode(productId) + "&line=" +
           base::HttpClient::percentEncode(AppSettings::productLine());
}

void PushProductViewController::viewDidLoad() {
    setTitle(productText("send_custom_pruduct"));
    toolkit::setBackgroundColor(this, Qt::white);
    table_ = new toolkit::TableView(view());
    table_->setObjectName("productTable");
    table_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(table_, UIColorUtility::zarvoChatBgColor());
    table_->setDataSource(this);
    table_->setDelegate(this);
    table_->registerCell("cell", [] { return new PushProductCell("cell"); });

    auto* header = new QWidget;
    header->resize(width(), 70);
    toolkit::setBackgroundColor(header, Qt::white);
    idField_ = new toolkit::TextField(header);
    idField_->setObjectName("productIdField");
    toolkit::setBackgroundColor(idField_, UIColorUtility::zarvoTableDefaultColor());
    idField_->setPlaceholderText(productText("check_product_please_input_name"));
    idField_->setAutocorrectionType(toolkit::TextField::AutocorrectionType::No);
    searchButton_ = new QPushButton(productText("check_product"), header);
    searchButton_->setObjectName("productSearchButton");
    searchButton_->setFlat(true);
    searchButton_->setStyleSheet(QString("QPushButton { color: %1; border: none; }")
                                     .arg(UIColorUtility::zarvoIconSelectColor().name()));
    connect(searchButton_, &QPushButton::clicked, this, [this] { searchBtnHandle(); });
    table_->setTableHeaderView(header);
    layoutSubviews();
    // layoutSubviews needs the header's field and button, so it runs after they exist; focus then
    // goes to the id field.
    idField_->becomeFirstResponder();
}

void PushProductViewController::layoutSubviews() {
    // Returns early until viewDidLoad has created the table, since the frames below need its
    // subviews.
    if (!table_) return;
    table_->setGeometry(0, 0, width(), height());
    const double w = width();
    // The field takes the width minus 85 points and the 45-point button follows 10 points after
    // it: on a 375-point screen the field is 290 wide and the button starts at 315.
    toolkit::setFrame(idField_, 15, 20, w - 70 - 15, 30);
    toolkit::setFrame(searchButton_, 15 + (w - 70 - 15) + 10, 25, 45, 20);
}

void PushProductViewController::searchBtnHandle() {
    const std::string productId = idField_->text().toStdString();
    // An empty id shows an alert and sends no request.
    if (productId.empty()) {
        (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("产品Id不能为空！"), nullptr,
                                QString::fromUtf8("好的")))
            ->show();
        return;
    }
    idField_->resignFirstResponder();
    // One HUD is created lazily and kept, not removed on hide, so repeated searches reuse it.
    if (!hud_) {
        hud_ = new ProgressHUD(view());
        hud_->setMinSize(QSizeF(120, 120));
        hud_->setMinShowTime(1);
        hud_->setRemoveFromSuperViewOnHide(false);
    }
    hud_->setLabelText(QString());
    hud_->setDetailsLabelText(QString::fromUtf8("正在查询..."));
    hud_->show(true);

    // A guarded pointer, since the screen may close while the request is in flight; the main-queue
    // block checks it before touching members.
    QPointer<PushProductViewController> self(this);
    const std::string url = productUrl(productId);
    base::GlobalQueue::shared()->async([self, url] {
        base::HttpRequest request;
        request.method = "POST";
        request.url = url;
        request.headers = {{"Content-type", "application/x-www-form-urlencoded;"}};
        request.timeout = 60;
        const base::HttpResponse response = base::HttpClient::shared().send(request);
        std::optional<base::Value> product;
        // Only a 200 reply with no transport error, whose JSON object has ret true and an object
        // under data, counts as a found product; anything else leaves product empty.
        if (response.error.empty() && response.status == 200) {
            const base::Value reply = PayloadJson::parseObject(response.body);
            auto ret = reply.find("ret");
            auto data = reply.find("data");
            if (ret != reply.end() && ret->is_boolean() && ret->get<bool>() && data != reply.end() &&
                data->is_object())
                product = *data;
        }
        base::MainQueue::shared()->async([self, product] {
            if (!self) return;
            if (product) {
                // A found product replaces any earlier result; a failed search keeps the previous
                // row and only hides the HUD.
                self->dataSource_ = {*product};
                self->table_->reloadData();
            }
            if (self->hud_) self->hud_->hide(true);
        });
    });
}

int PushProductViewController::numberOfRowsInSection(toolkit::TableView&, int) {
    return static_cast<int>(dataSource_.size());
}

toolkit::TableViewCell* PushProductViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                        const toolkit::IndexPath& indexPath) {
    // The factory registered under "cell" in viewDidLoad makes PushProductCells, which is what
    // makes this cast hold.
    auto* cell = static_cast<PushProductCell*>(tableView.dequeueReusableCellWithIdentifier("cell"));
    cell->setDelegate(this);
    cell->setCellInfo(dataSource_[static_cast<size_t>(indexPath.row)]);
    return cell;
}

double PushProductViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath&) {
    return PushProductCell::getCellHeight();
}

void PushProductViewController::sendBtnClickedForCell(PushProductCell& cell) {
    if (delegate_) {
        ProductCardPayload card;
        card.product = cell.cellInfo();
        delegate_->sendProductInfoStr(card.toJson(), card.text());
    }
    // Pops whether or not a delegate was told, so without a delegate the button only closes the
    // screen.
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
