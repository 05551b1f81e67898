#pragma once
#include "base/Value.h"

#include <QWidget>

class PagingScrollView;

// The favourite-stickers page of the emoticon panel: the add button, then
// the user's favourite stickers, eight to a horizontally paged screen. It
// follows the favourite list (kCollectionEmotionUpdateHandleNotification).
class MyCollectionFaceView : public QWidget {
    Q_OBJECT
public:
    explicit MyCollectionFaceView(const QRectF& frame, QWidget* parent = nullptr);
    ~MyCollectionFaceView() override;

    // Items = "addCollectionEmotion" + the list; pages = items / 8 rounded up.
    void setImageNameList(const base::Value& list);
    void layoutPages();
    // Takes the list again from the manager and rebuilds every page.
    void updateCollectionList();

    int pageCount() const { return pages_; }
    const base::Value& items() const { return items_; }
    PagingScrollView* scrollView() const { return scrollView_; }

private:
    PagingScrollView* scrollView_ = nullptr;
    base::Value items_ = base::Value::array();
    int pages_ = 1;
};
