#pragma once
#include "base/Value.h"

#include <QWidget>

// One page of the favourite-stickers page: up to eight tiles of 70 points
// in two rows of four; the add button is the entry "addCollectionEmotion".
// A tap posts kCollectionEmotionHandleNotification.
class ImageFacePageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageFacePageView(const QRectF& frame, QWidget* parent = nullptr);

    void setItems(const base::Value& items);
    const base::Value& items() const { return items_; }
    void layoutItems();
    // The tile with this tag (1000 + its index on the page) was tapped.
    void itemTapHandle(int tag);

    // An entry's name: the text entry itself or a dictionary's "imageName".
    static std::string entryName(const base::Value& entry);

private:
    base::Value items_ = base::Value::array();
};
