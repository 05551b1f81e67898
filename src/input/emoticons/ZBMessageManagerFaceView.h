#pragma once
#include "input/emoticons/ZBFaceViewDelegate.h"

#include <QWidget>

#include <string>

class PageControl;
class PagingScrollView;
class ZBMessageManagerFaceViewDelegate;

// The emoticon keyboard of one pack: a horizontally paging row of pages of
// 23 faces and a delete key, and a page control. Built once, whole, for the
// pack current in the emoticon store when it is made; the host sets its
// packageId and delegate afterwards.
class ZBMessageManagerFaceView : public QWidget, private ZBFaceViewDelegate {
    Q_OBJECT
public:
    explicit ZBMessageManagerFaceView(const QRectF& frame, QWidget* parent = nullptr);

    void setDelegate(ZBMessageManagerFaceViewDelegate* delegate) { delegate_ = delegate; }
    ZBMessageManagerFaceViewDelegate* delegate() const { return delegate_; }
    const std::string& packageId() const { return packageId_; }
    void setPackageId(const std::string& packageId) { packageId_ = packageId; }

    PagingScrollView* mainScrollView() const { return mainScrollView_; }
    PageControl* pageControl() const { return pageControl_; }
    int numberOfPages() const { return pages_; }
    // Forwards to the host's send (no control of the keyboard calls it).
    void didPressSendButton();

private:
    void setup();
    void didSelecteFace(const std::optional<std::string>& faceName, bool isSelecteDelete) override;

    ZBMessageManagerFaceViewDelegate* delegate_ = nullptr;
    std::string packageId_;
    PagingScrollView* mainScrollView_ = nullptr;
    PageControl* pageControl_ = nullptr;
    int pages_ = 0;
};
