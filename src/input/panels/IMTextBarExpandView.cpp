/*
 * Registers the "+" panel's items in the message registry, lays the registry's list out as pages
 * of two rows by four buttons in a paging scroll view, and routes each tap by the item type
 * carried in the button's tag. displayItems reads only the registry, so addItems has to run first
 * for this panel's items to show. A tap goes to the delegate, to a screen the registry holds for
 * that type, or out as a notification. Messages composed on such a screen come back through
 * sendMessage.
 */
#include "input/panels/IMTextBarExpandView.h"

#include "app/registry/ZarvoMessageManager.h"
#include "base/NotificationCenter.h"
#include "general/platform/LocalizedStrings.h"
#include "input/panels/IMTextBarExpandViewDelegate.h"
#include "input/panels/MessageComposingScreen.h"
#include "input/widgets/PagingScrollView.h"
#include "input/widgets/StateButton.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>

#include <cmath>

IMTextBarExpandView::IMTextBarExpandView(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    toolkit::setFrame(this, frame);
}

void IMTextBarExpandView::addItems()
{
    ZarvoMessageManager& registry = ZarvoMessageManager::shareInstance();
    // Clearing a non-empty list first means a second call replaces the items instead of adding
    // copies.
    if (!registry.getMsgTextBarButtonInfoList().empty()) registry.removeAllExpandItems();
    auto add = [&registry](const char* image, const char* titleKey, int type) {
        registry.addMsgTextBarWithImage(image, LocalizedStrings::text(titleKey), type);
    };
    add("aio_icons_pic.png", "textbar_button_album", kAlbum);
    add("aio_icons_camera.png", "textbar_button_camera", kCamera);
    add("aio_icons_location.png", "textbar_button_position", kLocation);
    add("aio_icons_folder.png", "textbar_button_file", kFile);
    // Only kinds with bit 0 or bit 2 set get shake. For example, 4 & 5 = 4 adds it, while 2 & 5 =
    // 0 leaves it out, so a group panel shows six items.
    if (type_ & 5) add("aio_icons_shake.png", "textbar_button_shake", kShake);
    add("aio_icons_transfer.png", "textbar_button_move_chat", kTransfer);
    add("aio_icons_sendProduct.png", "textbar_button_send_product", kProduct);
}

void IMTextBarExpandView::displayItems()
{
    const QRectF bounds(0, 0, toolkit::frame(this).width(), toolkit::frame(this).height());
    // The scroll view is created on the first call only. Later calls empty its content instead, so
    // buttons never stack on top of each other.
    if (!mainScrollView_) {
        mainScrollView_ = new PagingScrollView(this);
        mainScrollView_->setObjectName("mainScrollView");
        mainScrollView_->setPagingEnabled(true);
        toolkit::setFrame(mainScrollView_, bounds);
        mainScrollView_->show();
    } else {
        mainScrollView_->removeContent();
    }
    QWidget* content = mainScrollView_->contentView();
    // 216 is four 54-wide buttons, and the rest of the width is split into five equal gaps. For a
    // 320-wide panel the gap is 20.8, so columns start at 20.8, 95.6, 170.4 and 245.2.
    const float gap = (float(bounds.width()) - 216) / 5;
    const double pageWidth = bounds.width();
    const auto& items = ZarvoMessageManager::shareInstance().getMsgTextBarButtonInfoList();
    for (size_t i = 0; i < items.size(); ++i) {
        const TextBarItem& item = items[i];
        // Eight items fill a page. For example, i = 9 gives page 1, slot 1, column 1 and row 0,
        // which places the button one page width further right than item 1.
        const int page = int(i / 8), slot = int(i % 8), column = slot % 4, row = slot / 4;
        const double x = gap + (gap + 54) * column + page * pageWidth;
        const double y = row * 89 + 10;
        auto* button = new StateButton(content);
        // The tag carries the item type offset by 1000. itemBtnHandle undoes this offset.
        const int tag = 1000 + int(item.itemType);
        button->setObjectName(QStringLiteral("expandItem%1").arg(item.itemType));
        button->setProperty("tag", tag);
        button->setImage(toolkit::ImageBundle::shared().image(QString::fromStdString(item.imageName)));
        toolkit::setFrame(button, x, y, 54, 54);
        connect(button, &StateButton::clicked, this, [this, tag] { itemBtnHandle(tag); });
        button->show();
        auto* label = new QLabel(QString::fromStdString(item.title), content);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(toolkit::Fonts::systemFont(14));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        // The 74-wide label hangs 10 past each side of the 54-wide button and sits 5 below it.
        toolkit::setFrame(label, x - 10, y + 54 + 5, 74, 20);
        label->show();
    }
    // Rounds up, so seven items take one page and nine take two. With no items the content width
    // is 0.
    const double pages = std::ceil(double(items.size()) / 8);
    mainScrollView_->setContentSize(QSizeF(pages * pageWidth, bounds.height()));
}

void IMTextBarExpandView::itemBtnHandle(int tag)
{
    const int type = tag - 1000;
    // Types below 3 (album 1, camera 2) go only to the delegate and are dropped when there is
    // none.
    if (type < 3) {
        if (delegate_) delegate_->textBarExpandViewForItemIndex(this, type);
        return;
    }
    const auto item = ZarvoMessageManager::shareInstance().getExpandItemsForType(type);
    // A screen is presented only when the registry entry asks for one and its pointer is still
    // set. Otherwise the tap falls through to the notification.
    if (item && item->hasPushVC && item->pushVC) {
        // A composing screen's message is routed back through this panel's sendMessage.
        if (auto* composer = dynamic_cast<MessageComposingScreen*>(item->pushVC.data())) composer->setMessageDelegate(this);
        if (parentVC_) parentVC_->presentViewController(item->pushVC.data(), true);
        return;
    }
    base::NotificationCenter::defaultCenter().post(kExpandViewItemHandleNotification, type);
}

void IMTextBarExpandView::sendMessage(const std::string& message, const std::string& info, int32_t msgType)
{
    // The message is dropped when the chat screen is gone or does not implement
    // ZarvoMsgBaseVCDelegate.
    if (auto* parent = dynamic_cast<ZarvoMsgBaseVCDelegate*>(parentVC_.data())) parent->sendMessage(message, info, msgType);
}
