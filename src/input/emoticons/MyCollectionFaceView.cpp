/*
 * Shows the favourite stickers as horizontally paged screens of eight entries, with the add entry
 * always first. The constructor reads the list and counts pages but builds none, so layoutPages
 * must run once after it. Later changes arrive as an update notification, which rebuilds
 * everything through updateCollectionList. setImageNameList writes items_ and pages_, and
 * layoutPages reads them to slice the pages.
 */
#include "input/emoticons/MyCollectionFaceView.h"

#include "base/MainQueue.h"
#include "base/NotificationCenter.h"
#include "input/bar/IMTextBar.h"
#include "input/emoticons/ImageFacePageView.h"
#include "input/services/InputServices.h"
#include "input/stickers/CollectionFaceManager.h"
#include "input/widgets/PagingScrollView.h"
#include "toolkit/core/Frame.h"

#include <QPointer>

#include <algorithm>

MyCollectionFaceView::MyCollectionFaceView(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    toolkit::setFrame(this, frame);
    scrollView_ = new PagingScrollView(this);
    scrollView_->setObjectName("collectionScrollView");
    scrollView_->setPagingEnabled(true);
    toolkit::setFrame(scrollView_, 0, 0, frame.width(), frame.height());
    setImageNameList(InputServices::stickers().getCollectionFaceList());
    // The guard turns a notification delivered after destruction into a no-op; the destructor also
    // unregisters everything this view added.
    QPointer<MyCollectionFaceView> self(this);
    base::NotificationCenter::defaultCenter().addObserver(
        CollectionFaceManager::kCollectionEmotionUpdateHandleNotification,
        [self](const base::Notification&) {
            if (self) self->updateCollectionList();
        },
        this, base::MainQueue::shared());
}

MyCollectionFaceView::~MyCollectionFaceView()
{
    base::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void MyCollectionFaceView::setImageNameList(const base::Value& list)
{
    items_ = base::Value::array({IMTextBar::kAddCollectionEmotion});
    if (list.is_array()) {
        for (const auto& entry : list) items_.push_back(entry);
    }
    // Rounds up: nine favourites make ten items, and (10 + 7) / 8 = 2 pages.
    pages_ = std::max<int>(1, int((items_.size() + 7) / 8));
}

void MyCollectionFaceView::layoutPages()
{
    const QRectF frame = toolkit::frame(this);
    for (int i = 0; i < pages_; ++i) {
        auto* page = new ImageFacePageView(QRectF(i * frame.width(), 0, frame.width(), frame.height()),
                                           scrollView_->contentView());
        page->setObjectName(QStringLiteral("stickerPage%1").arg(i));
        base::Value items = base::Value::array();
        // Page i takes items [8i, 8i + 8), clipped to the end; with ten items, page 1 gets items 8
        // and 9.
        for (size_t j = size_t(i) * 8; j < items_.size() && j < size_t(i) * 8 + 8; ++j) items.push_back(items_[j]);
        page->setItems(items);
        page->layoutItems();
        page->show();
    }
    scrollView_->setContentSize(QSizeF(pages_ * frame.width(), frame.height()));
}

void MyCollectionFaceView::updateCollectionList()
{
    setImageNameList(InputServices::stickers().getCollectionFaceList());
    // Old pages must go before layoutPages, which adds new pages and removes none.
    scrollView_->removeContent();
    layoutPages();
}
