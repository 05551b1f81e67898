#pragma once
#include "input/bar/ZarvoMsgBaseVCDelegate.h"
#include "toolkit/screens/ViewController.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

class IMTextBarExpandViewDelegate;
class PagingScrollView;

// The "+" panel of the input bar: a paged grid of actions (album, camera,
// location, file, shake, chat transfer, product). It registers its items in
// the message-type registry (so the last bar built decides the list for
// all), lays them out from there, and dispatches a tap: the album and camera
// to the input bar, an item registered with a screen by presenting it over
// the chat, every other item as kExpandViewItemHandleNotification.
class IMTextBarExpandView : public QWidget, public ZarvoMsgBaseVCDelegate {
    Q_OBJECT
public:
    // Object: the item type as a number; posted on the main thread.
    static constexpr const char* kExpandViewItemHandleNotification = "kExpandViewItemHandleNotification";
    // Item types.
    enum ItemType : int {
        kAlbum = 1,
        kCamera = 2,
        kLocation = 3,
        kFile = 5,
        kShake = 6,
        kTransfer = 7,
        kProduct = 11,
    };

    explicit IMTextBarExpandView(const QRectF& frame, QWidget* parent = nullptr);

    void setDelegate(IMTextBarExpandViewDelegate* delegate) { delegate_ = delegate; }
    IMTextBarExpandViewDelegate* delegate() const { return delegate_; }
    // The chat screen: presents item screens, receives their messages.
    void setParentVC(toolkit::ViewController* parent) { parentVC_ = parent; }
    toolkit::ViewController* parentVC() const { return parentVC_; }
    // The panel kind (one-to-one 4, group 2): kinds with bit 0 or 2 have shake.
    unsigned type() const { return type_; }
    void setType(unsigned type) { type_ = type; }

    // Registers this panel's items in the registry, replacing what it held.
    void addItems();
    // Builds the grid from the registry's current list.
    void displayItems();
    // The tapped item's button tag (1000 + item type).
    void itemBtnHandle(int tag);

    // From an item screen: handed to the chat screen unchanged.
    void sendMessage(const std::string& message, const std::string& info, int32_t msgType) override;

    PagingScrollView* mainScrollView() const { return mainScrollView_; }

private:
    IMTextBarExpandViewDelegate* delegate_ = nullptr;
    QPointer<toolkit::ViewController> parentVC_;
    unsigned type_ = 0;
    PagingScrollView* mainScrollView_ = nullptr;
};
