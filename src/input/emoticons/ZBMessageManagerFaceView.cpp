/*
 * Builds the keyboard for the current pack once, in setup: one ZBFaceView per 23 faces inside a
 * paging scroll view, with a page control beneath. Two connections keep the page control and the
 * scroll view in step. Face taps return through didSelecteFace, which adds the packageId the host
 * set and passes them to the host's delegate.
 */
#include "input/emoticons/ZBMessageManagerFaceView.h"

#include "general/categories/UIColorUtility.h"
#include "input/emoticons/ZBFaceView.h"
#include "input/emoticons/ZBMessageManagerFaceViewDelegate.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/widgets/PageControl.h"
#include "input/widgets/PagingScrollView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"

#include <cmath>

ZBMessageManagerFaceView::ZBMessageManagerFaceView(const QRectF& frame, QWidget* parent) : QWidget(parent)
{
    toolkit::setFrame(this, frame);
    // setup reads the frame, so it must run after setFrame.
    setup();
}

void ZBMessageManagerFaceView::setup()
{
    toolkit::setBackgroundColor(this, UIColorUtility::colorWithHex(0xEBECEF, 1));
    const QRectF frame = toolkit::frame(this);
    const double W = frame.width(), H = frame.height();
    EmotionManager& store = InputServices::emotions();
    const int n = int(store.getEmotionImagePathListForPackageId(store.currentPackageId()).size());
    // Rounds up: 50 faces give (50 + 22) / 23 = 3 pages, and an empty pack gives 0 pages and no
    // face view.
    pages_ = (n + ZBFaceView::kFacesPerPage - 1) / ZBFaceView::kFacesPerPage;

    mainScrollView_ = new PagingScrollView(this);
    mainScrollView_->setObjectName("mainScrollView");
    mainScrollView_->setPagingEnabled(true);
    toolkit::setFrame(mainScrollView_, 0, 0, W, H - 30);
    const double pageHeight = H - 30;
    mainScrollView_->setContentSize(QSizeF(pages_ * W, pageHeight));
    for (int i = 0; i < pages_; ++i) {
        auto* page = new ZBFaceView(QRectF(i * W, 0, W, pageHeight), i, mainScrollView_->contentView());
        page->setObjectName(QStringLiteral("facePage%1").arg(i));
        page->setDelegate(this);
    }

    pageControl_ = new PageControl(this);
    pageControl_->setObjectName("pageControl");
    // It straddles the scroll view's bottom edge, starting 15 points above it.
    toolkit::setFrame(pageControl_, 0, pageHeight - 15, W - 20, 30);
    pageControl_->setPageIndicatorTintColor(Qt::lightGray);
    pageControl_->setCurrentPageIndicatorTintColor(Qt::gray);
    pageControl_->setNumberOfPages(pages_);
    pageControl_->setCurrentPage(0);
    connect(pageControl_, &PageControl::valueChanged, this, [this, W](int page) {
        // Scrolls to the page using the width captured when setup ran.
        mainScrollView_->setContentOffset(QPointF(page * W, mainScrollView_->contentOffset().y()), true);
    });
    connect(mainScrollView_, &PagingScrollView::didScroll, this, [this](const QPointF& offset) {
        const double width = toolkit::frame(mainScrollView_).width();
        // The guard avoids dividing by a zero width; the page is the offset divided by the width,
        // truncated.
        if (width > 0) pageControl_->setCurrentPage(int(offset.x() / width));
    });
}

void ZBMessageManagerFaceView::didSelecteFace(const std::optional<std::string>& faceName, bool isSelecteDelete)
{
    // The delete key arrives as an empty face string, and packageId_ stays empty until the host
    // sets it.
    if (delegate_) delegate_->SendTheFaceStr(faceName.value_or(""), packageId_, isSelecteDelete);
}

void ZBMessageManagerFaceView::didPressSendButton()
{
    if (delegate_) delegate_->SendTheContent();
}
