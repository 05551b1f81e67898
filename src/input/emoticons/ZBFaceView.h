#pragma once
#include <QWidget>

class ZBFaceViewDelegate;

// One page of the emoticon keyboard: up to 23 faces of the store's current
// pack and the delete key, in 3 rows of 8 buttons of 24 points. Each button
// carries its face index as "tag" (-1 for the delete key).
class ZBFaceView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFacesPerPage = 23;
    static constexpr int kDeleteTag = -1;

    // Builds page `page` of the current pack.
    ZBFaceView(const QRectF& frame, int page, QWidget* parent = nullptr);

    void setDelegate(ZBFaceViewDelegate* delegate) { delegate_ = delegate; }
    int page() const { return page_; }
    // A button's tap.
    void faceClick(int tag);

private:
    ZBFaceViewDelegate* delegate_ = nullptr;
    int page_;
};
