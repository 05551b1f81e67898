/*
 * A table row for one catalogue pack, whose button installs or removes the pack through the
 * emotion store. setEmotionState picks the button's title, colour and enabled flag, and
 * layoutSubviews applies it again. A download disables the button, shows an overlay over the
 * screen given by setSuperVC, and waits for the store's result on a background queue. Only failure
 * is handled here, by restoring the download state on the main queue; success does nothing in this
 * row.
 */
#include "input/emoticons/MyEmotionsCell.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"
#include "general/categories/UIColorUtility.h"
#include "general/controls/MoskAutoImageView.h"
#include "general/controls/ProgressHUD.h"
#include "input/emotion/EmotionManager.h"
#include "input/services/InputServices.h"
#include "input/widgets/StateButton.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/screens/ViewController.h"

#include <QLabel>

#include <future>

namespace {

// A one-pixel image of one colour; the constructor uses a transparent one as the thumbnail's
// placeholder.
QImage oneColour(const QColor& colour)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

}  // namespace

MyEmotionsCell::MyEmotionsCell(const QString& reuseIdentifier) : toolkit::TableViewCell(reuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    QWidget* content = contentView();
    imageView_ = new MoskAutoImageView(QRectF(), content);
    imageView_->setDefaultImage(oneColour(Qt::transparent));
    imageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    titleLabel_ = new QLabel(content);
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setFont(toolkit::Fonts::systemFont(17));
    descLabel_ = new QLabel(content);
    descLabel_->setObjectName("descLabel");
    descLabel_->setFont(toolkit::Fonts::systemFont(14));
    QPalette grey = descLabel_->palette();
    grey.setColor(QPalette::WindowText, Qt::gray);
    descLabel_->setPalette(grey);
    actionBtn_ = new StateButton(content);
    actionBtn_->setObjectName("actionBtn");
    actionBtn_->setTitleFont(toolkit::Fonts::systemFont(15));
    actionBtn_->setTitleColor(Qt::white, StateButton::Normal);
    actionBtn_->setTitleColor(UIColorUtility::zarvoTextLightColor(), StateButton::Disabled);
    actionBtn_->setTitle(QStringLiteral("下载"));
    actionBtn_->setFillColor(UIColorUtility::velkoBlueColor());
    toolkit::setCornerRadius(actionBtn_, 3);
    connect(actionBtn_, &StateButton::clicked, this, [this] { actionBtnHandle(); });
    sepLine_ = new QWidget(content);
    toolkit::setBackgroundColor(sepLine_, UIColorUtility::zarvoSplitLineColor());
}

void MyEmotionsCell::setEmotionImageStr(const std::string& url)
{
    imageView_->setImageURL(QString::fromStdString(url));
}

void MyEmotionsCell::setTitle(const std::string& title)
{
    titleLabel_->setText(QString::fromStdString(title));
}

void MyEmotionsCell::setDesc(const std::string& desc)
{
    descLabel_->setText(QString::fromStdString(desc));
}

void MyEmotionsCell::setEmotionState(unsigned state)
{
    state_ = state;
    applyState();
}

void MyEmotionsCell::applyState()
{
    switch (state_) {
    case kDownload:
        actionBtn_->setTitle(QStringLiteral("下载"));
        actionBtn_->setFillColor(UIColorUtility::zarvoIconSelectColor());
        break;
    case kUpdate:
        actionBtn_->setTitle(QStringLiteral("更新"));
        actionBtn_->setFillColor(UIColorUtility::zarvoIconSelectColor());
        break;
    case kRemove:
        actionBtn_->setTitle(QStringLiteral("移除"));
        actionBtn_->setFillColor(Qt::red);
        break;
    // Any other value leaves the button's title, colour and enabled flag as they were.
    default:
        return;
    }
    actionBtn_->setEnabled(true);
}

void MyEmotionsCell::layoutSubviews()
{
    toolkit::TableViewCell::layoutSubviews();
    const double W = contentView()->width(), H = contentView()->height();
    toolkit::setFrame(imageView_, 10, (H - 35) / 2, 35, 35);
    const double imageRight = 45;
    // The space between the thumbnail (its right edge at 10 + 35 = 45), 20 points of gaps and the
    // 80-point button column: a 320-point row gives 320 - 45 - 20 - 80 = 175.
    const double titleWidth = W - imageRight - 20 - 80;
    toolkit::setFrame(titleLabel_, imageRight + 10, 10, titleWidth, 30);
    toolkit::setFrame(descLabel_, imageRight + 10, 45, titleWidth, 20);
    toolkit::setFrame(actionBtn_, W - 80, (H - 30) / 2, 70, 30);
    // A hairline: one point, the thinnest a desktop pixel draws.
    toolkit::setFrame(sepLine_, imageRight, H - 1, W - imageRight, 1);
    // Each layout applies the state again, so the title, fill and enabled flag return to that
    // state's values.
    applyState();
}

void MyEmotionsCell::actionBtnHandle()
{
    EmotionManager& store = InputServices::emotions();
    if (state_ == kRemove) {
        // Removal is not awaited; the disabled title stays until the row is reloaded or its state
        // is set again.
        store.removeEmotionPkgForPkId(pkId_);
        actionBtn_->setTitle(QStringLiteral("移除..."), StateButton::Disabled);
        actionBtn_->setEnabled(false);
        return;
    }
    // kUpdate, like any state other than download, does nothing.
    if (state_ != kDownload) return;
    // done.get() later blocks until the store gives a bool; it is read on a global-queue thread so
    // the main thread stays free.
    auto done = store.downloadEmotionForPkId(pkId_, pkId_);
    actionBtn_->setTitle(QStringLiteral("下载..."), StateButton::Disabled);
    actionBtn_->setEnabled(false);
    // No overlay appears when the row has no screen set.
    if (ProgressHUD* hud = progressHUDWithText(QStringLiteral("正在下载..."))) hud->show(true);
    // A failed download posts nothing: the row finds out here and is usable again.
    QPointer<MyEmotionsCell> self(this);
    // A copy, so the background work never reads the member. The later comparison drops the result
    // if the row was destroyed or reused for another pack.
    const std::string pkId = pkId_;
    base::GlobalQueue::shared()->async([self, done, pkId] {
        const bool installed = done.get();
        if (installed) return;
        base::MainQueue::shared()->async([self, pkId] {
            if (self && self->pkId_ == pkId) self->downloadFailed();
        });
    });
}

void MyEmotionsCell::downloadFailed()
{
    hideProgressHUD();
    // Clears the disabled title "下载..." so it does not come back the next time the button is
    // disabled.
    actionBtn_->setTitle(QString(), StateButton::Disabled);
    setEmotionState(kDownload);
    (new toolkit::AlertView(QStringLiteral("下载失败"),
                            QStringLiteral("表情包“%1”没有下载成功，请检查网络后重试。").arg(titleLabel_->text()),
                            nullptr, QStringLiteral("确定")))
        ->show();
}

ProgressHUD* MyEmotionsCell::progressHUDWithText(const QString& text)
{
    // Made lazily, only when a screen is set, and kept after hiding so it can be reused. If the
    // overlay is destroyed, the guarded pointer becomes null and the next call makes a new one.
    // Without a screen it returns null, which callers check.
    if (!progressHUD_ && superVC_) {
        progressHUD_ = new ProgressHUD(superVC_->view());
        progressHUD_->setMinSize(QSizeF(120, 120));
        progressHUD_->setMinShowTime(1);
        progressHUD_->setRemoveFromSuperViewOnHide(false);
        progressHUD_->setLabelText(QString());
    }
    if (progressHUD_) progressHUD_->setDetailsLabelText(text);
    return progressHUD_;
}

void MyEmotionsCell::hideProgressHUD()
{
    if (progressHUD_) progressHUD_->hide(true);
}
