/*
 * Shows my profile as a single table section driven by dataSource_, a list of row keys from
 * rowsFor, where "cap" keys are grey spacer rows. cellForRowAtIndexPath and
 * heightForRowAtIndexPath choose the layout by key. didSelectRowAtIndexPath opens the QR card or
 * an InfoEditViewController, whose result comes back through
 * infoEditViewControllerWillBackWithInfo. userInfoDic_ holds the stored profile that those edits
 * change and write back. A new avatar goes through changeAvatar and pickedAvatar, which keeps the
 * JPEG in photoData_ for the avatar row and uploads it on a background queue.
 */
#include "profile/info/MySelfInfoViewController.h"

#include "profile/common/PicturePicking.h"
#include "profile/common/ProfileStyle.h"
#include "profile/common/RowLines.h"
#include "profile/info/IconCellTableViewCell.h"
#include "profile/info/InfoEditViewController.h"
#include "profile/me/MySelfQRCodeTableViewCell.h"
#include "profile/photo/PhotoBrowser.h"
#include "profile/qrcode/QRCodeViewDisplayController.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/navigation/ZarvoNavController.h"

#include "general/categories/UIColorUtility.h"
#include "general/categories/UIImageUtility.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/PayloadJson.h"
#include "store/LooseValue.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include "base/GlobalQueue.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>

MySelfInfoViewController::MySelfInfoViewController(QWidget* parent) : ZarvoViewController(parent)
{
    setObjectName(QStringLiteral("MySelfInfoViewController"));
}

std::vector<std::string> MySelfInfoViewController::rowsFor(bool merchant)
{
    // Non-merchants get 8 rows, ending with "cap" then "myQrCode". Merchants get 10, with
    // "webName" and another "cap" placed before the QR row.
    std::vector<std::string> rows = {"cap", "headerImage", "cap", "nickName", "zarvoNum", "department", "cap"};
    if (merchant) {
        rows.push_back("webName");
        rows.push_back("cap");
    }
    rows.push_back("myQrCode");
    return rows;
}

void MySelfInfoViewController::viewDidLoad()
{
    ZarvoViewController::viewDidLoad();
    // The screen starts with no picked photo, so the avatar row falls back to the stored head
    // image.
    photoData_.clear();
    setTitle(QString::fromUtf8("个人信息"));
    auto manager = KX_IMManager::sharedInstance();
    dataSource_ = rowsFor(manager->isMerchant());
    const base::Value profile = manager->getUserInfoForPirun();
    // A non-object profile is replaced by an empty object, so later member reads and writes always
    // have an object to work on.
    userInfoDic_ = profile.is_object() ? profile : base::Value::object();
    tableView_ = new toolkit::TableView(view());
    tableView_->setObjectName(QStringLiteral("infoTableView"));
    tableView_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(tableView_, UIColorUtility::zarvoSplitLineColor());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    layoutSubviews();
}

void MySelfInfoViewController::viewWillAppear(bool animated)
{
    ZarvoViewController::viewWillAppear(animated);
    if (toolkit::NavigationController* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void MySelfInfoViewController::layoutSubviews()
{
    if (tableView_) toolkit::setFrame(tableView_, 0, 0, width(), height());
}

int MySelfInfoViewController::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(dataSource_.size()); }

double MySelfInfoViewController::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath)
{
    const std::string& key = dataSource_[static_cast<size_t>(indexPath.row)];
    // Only the first spacer is 10 high; every later "cap" is 20.
    if (key == "cap") return indexPath.row == 0 ? 10 : 20;
    if (key == "headerImage") return IconCellTableViewCell::getCellHeight();
    return 40;
}

toolkit::TableViewCell* MySelfInfoViewController::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                                        const toolkit::IndexPath& indexPath)
{
    const std::string& key = dataSource_[static_cast<size_t>(indexPath.row)];
    toolkit::TableViewCell* cell = nullptr;
    if (key == "headerImage") {
        // Each row kind has its own reuse identifier, so a dequeued cell is always of the class it
        // is cast to.
        auto* icon = qobject_cast<IconCellTableViewCell*>(tableView.dequeueReusableCellWithIdentifier("Icon cell"));
        if (!icon) {
            icon = new IconCellTableViewCell("Icon cell");
            QPointer<MySelfInfoViewController> self(this);
            // The QPointer stops a tap that arrives after this screen is gone from calling into
            // it.
            icon->setOnHeaderClick([self] {
                if (self) self->userHeaderClick();
            });
        }
        // Data first, then refreshUI, so a freshly picked photo shows even in a reused cell.
        icon->setPhotoData(photoData_);
        icon->refreshUI();
        cell = icon;
    } else if (key == "myQrCode") {
        auto* qr = qobject_cast<MySelfQRCodeTableViewCell*>(tableView.dequeueReusableCellWithIdentifier("QR cell"));
        if (!qr) qr = new MySelfQRCodeTableViewCell("QR cell");
        qr->refreshUI();
        cell = qr;
    } else {
        cell = tableView.dequeueReusableCellWithIdentifier("Other cell");
        if (!cell) {
            cell = new toolkit::TableViewCell("Other cell", toolkit::TableViewCell::Style::Value1);
            cell->setSeparatorVisible(false);
            cell->setSelectionStyle(toolkit::TableViewCell::SelectionStyle::None);
            cell->textLabel()->setFont(toolkit::Fonts::systemFont(14));
            cell->detailTextLabel()->setFont(toolkit::Fonts::systemFont(14));
        }
        const bool gap = key == "cap";
        // Reused plain cells are recoloured every time, since a cell may have served as a spacer
        // before.
        toolkit::setBackgroundColor(cell, gap ? UIColorUtility::zarvoSplitLineColor() : QColor(Qt::white));
        QString label;
        QString value;
        if (key == "nickName") {
            label = QString::fromUtf8("名字");
            value = QString::fromStdString(userName_);
        } else if (key == "zarvoNum") {
            label = QString::fromUtf8("pirun号");
            // Shows the part before '@'; without an '@' the whole id shows.
            value = QString::fromStdString(userId_.substr(0, userId_.find('@')));
        } else if (key == "department") {
            label = QString::fromUtf8("介绍");
            value = QString::fromStdString(PayloadJson::text(userInfo_, "DescInfo"));
        } else if (key == "webName") {
            label = QString::fromUtf8("web昵称");
            value = QString::fromStdString(PayloadJson::text(userInfoDic_, "webname"));
        } else if (key == "limitNum") {
            label = QString::fromUtf8("上限人数");
            value = QString::fromStdString(PayloadJson::text(userInfoDic_, "maxtalkcount"));
        }
        cell->textLabel()->setText(label);
        cell->detailTextLabel()->setText(value);
    }
    // Every row, spacers included, gets a lines overlay with its separator shown.
    cell->setObjectName(QString::fromStdString(key) + "Row");
    RowLines* lines = RowLines::of(cell);
    lines->setColor(UIColorUtility::zarvoSplitLineColor());
    lines->setSeparatorShown(true);
    return cell;
}

void MySelfInfoViewController::didSelectRowAtIndexPath(toolkit::TableView& tableView,
                                                       const toolkit::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath);
    const std::string& key = dataSource_[static_cast<size_t>(indexPath.row)];
    toolkit::NavigationController* nav = navigationController();
    // Without a navigation controller nothing can be pushed, so taps do nothing.
    if (!nav) return;
    if (key == "myQrCode") {
        auto* card = new QRCodeViewDisplayController;
        card->setQRtype(QRCodeViewDisplayController::kUser);
        card->setJid(userId_);
        card->setName(userName_);
        nav->pushViewController(card, true);
    } else if (key == "webName" || key == "limitNum") {
        auto* editor = new InfoEditViewController;
        const bool web = key == "webName";
        editor->setNavTitle(QString::fromUtf8(web ? "昵称更改" : "最大人数更改"));
        editor->setType(web ? InfoEditViewController::kWebName : InfoEditViewController::kMaxTalkCount);
        // The editor starts from the stored text of the field it changes.
        editor->setPlaceholder(QString::fromStdString(PayloadJson::text(userInfoDic_, web ? "webname" : "maxtalkcount")));
        // Passing this screen as the guard means a "完成" that arrives after this screen is
        // destroyed is not delivered.
        editor->setDelegate(this, this);
        nav->pushViewController(editor, true);
    }
}

void MySelfInfoViewController::infoEditViewControllerWillBackWithInfo(InfoEditViewController&, const base::Value& info)
{
    const int64_t type = LooseValue::int64Value(LooseValue::member(info, "type"));
    const base::Value& value = LooseValue::member(info, "value");
    if (type == InfoEditViewController::kWebName) {
        // A null value leaves webname unchanged, whereas maxtalkcount is always rewritten after
        // being converted to an integer.
        if (!value.is_null()) userInfoDic_["webname"] = value;
    } else if (type == InfoEditViewController::kMaxTalkCount) {
        userInfoDic_["maxtalkcount"] = LooseValue::int64Value(value);
    }
    // The whole profile is written back after either edit, then the table redraws from
    // userInfoDic_.
    KX_IMManager::sharedInstance()->updateUserInfoForPirun(userInfoDic_);
    tableView_->reloadData();
}

void MySelfInfoViewController::userHeaderClick()
{
    auto manager = KX_IMManager::sharedInstance();
    const std::string userId = PayloadJson::text(userInfo_, "UserId");
    const std::optional<std::string> url = manager->getUserBigHeaderImageUrlWihtUserId(userId);
    // No browser opens when the store has no large image address.
    if (!url || url->empty()) return;
    PhotoBrowser::presentHeadImage(*url, true);
}

void MySelfInfoViewController::changeAvatar(int choice)
{
    // Choice 2 does nothing, choice 1 opens the camera, and any other choice opens the library.
    if (choice == 2) return;
    QPointer<MySelfInfoViewController> self(this);
    // The picture is used, then the picking screens go.
    auto picked = [self](const QImage& image, toolkit::ViewController& shown, toolkit::NavigationController*) {
        if (self) self->pickedAvatar(image);
        shown.dismissViewControllerAnimated(true);
    };
    if (choice == 1) {
        // A photo can be taken only where there is a camera; it is shown
        // for editing and confirming first.
        if (!PicturePicking::hasCamera()) return;
        PicturePicking::presentCamera(this, PicturePicking::TakenPhoto::Previewed, picked, {});
        return;
    }
    PicturePicking::presentLibrary(this, PicturePicking::Media::Everything, picked, {});
}

void MySelfInfoViewController::pickedAvatar(const QImage& image)
{
    if (image.isNull()) return;
    // The square crop a user accepts by default, then fitted into 120 points.
    const int side = std::min(image.width(), image.height());
    // A 400 by 300 picture gives side 300 and a crop starting at x 50, y 0; the crop is then
    // scaled to 120 by 120.
    const QImage square = image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
    const QImage fitted = UIImageUtility::scaleToSize(square, QSizeF(120, 120));
    // JPEG has no alpha, so the picture is drawn onto a white RGB32 image first, and transparent
    // parts come out white.
    QImage flat(fitted.size(), QImage::Format_RGB32);
    // Using the same ratio keeps the painted copy at the fitted image's size in points.
    flat.setDevicePixelRatio(fitted.devicePixelRatio());
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(QPoint(0, 0), fitted);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encodes at quality 50. A failed or empty encoding leaves the current photo and the table
    // untouched, and nothing is uploaded.
    if (!flat.save(&buffer, "JPG", 50) || jpeg.isEmpty()) return;
    photoData_ = jpeg;
    tableView_->reloadData();
    // The bytes are copied into a std::string so the queued task owns its own data and never
    // reaches back into this screen, which may be gone by the time the task runs.
    const std::string bytes = jpeg.toStdString();
    base::GlobalQueue::shared()->async([bytes] { KX_IMManager::sharedInstance()->updateMyPhoto(bytes); });
}
