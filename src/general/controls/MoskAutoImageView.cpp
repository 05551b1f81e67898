/*
 * Shows a picture for a web address. The placeholder goes up first, then the cached picture from
 * KX_DataController, otherwise a download through NSURLConnBlock that also fills the cache. The
 * remembered address and a QPointer decide whether a late result may still change the view. The
 * spinner exists only with the parent-only constructor.
 */
#include "general/controls/MoskAutoImageView.h"

#include "general/categories/UIImageBrom.h"
#include "general/controls/NSURLConnBlock.h"
#include "im/KX_DataController.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/GuiThread.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageCodec.h"

MoskAutoImageView::MoskAutoImageView(QWidget* parent) : toolkit::ImageView(parent)
{
    activityView_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::Gray, this);
    activityView_->setObjectName("activityView");
    activityView_->setHidesWhenStopped(true);
    activityView_->startAnimating();
}

// This constructor makes no spinner, so `activityView_` stays null; every use of it checks for
// that.
MoskAutoImageView::MoskAutoImageView(const QRectF& frame, QWidget* parent) : toolkit::ImageView(parent)
{
    toolkit::setFrame(this, frame);
}

void MoskAutoImageView::resizeEvent(QResizeEvent* event)
{
    toolkit::ImageView::resizeEvent(event);
    if (!activityView_) return;
    const QRectF bounds = toolkit::frame(this);
    // Keeps the 20 × 20 spinner centred after each resize.
    toolkit::setFrame(activityView_, bounds.width() / 2 - 10, bounds.height() / 2 - 10, 20, 20);
}

void MoskAutoImageView::setImage(const QImage& image)
{
    TK_REQUIRE_GUI_THREAD();
    if (image.isNull()) {
        // A null image shows the placeholder: the default image when set, else the named artwork.
        toolkit::ImageView::setImage(defaultImage_.isNull() ? UIImageBrom::imageWithName("newspaper_default.png")
                                                            : defaultImage_);
    } else {
        toolkit::ImageView::setImage(image);
    }
    if (activityView_) activityView_->stopAnimating();
}

void MoskAutoImageView::setImageURL(const QString& imageURL)
{
    TK_REQUIRE_GUI_THREAD();
    // The placeholder goes up first so the previous address's picture does not linger while this
    // one loads.
    setImage(defaultImage_);
    if (imageURL.isEmpty()) return;
    // The address is stored before the request, because the completion compares against it.
    imageURL_ = imageURL;
    const std::string key = imageURL.toStdString();
    const QImage cached = KX_DataController::getInstance().getResourceImage<QImage>(key);
    if (!cached.isNull()) {
        setImage(cached);
        return;
    }
    if (activityView_) activityView_->startAnimating();
    // The guard turns null if the view is destroyed before the download ends.
    QPointer<MoskAutoImageView> self(this);
    NSURLConnBlock::requestImageWithUrlStr(key, [self, imageURL](const std::optional<base::Value>& result) {
        std::optional<std::string> bytes;
        // A failed download, or one with no body, carries no `ResultData`. `bytes` stays empty,
        // the picture is null and the placeholder shows.
        if (result && result->contains("ResultData")) {
            const base::Bytes& data = result->at("ResultData").get_binary();
            bytes.emplace(data.begin(), data.end());
        }
        const QImage picture = bytes ? toolkit::ImageCodec::decode(QByteArray::fromStdString(*bytes)) : QImage();
        const std::string key = imageURL.toStdString();
        if (!picture.isNull()) {
            // Only bytes that decode to a picture go into the cache.
            KX_DataController::getInstance().saveResourceWithFileName(key, *bytes);
        } else if (bytes) {
            // Bytes that are no picture: remembered as no resource.
            KX_DataController::getInstance().addResource(std::nullopt, key);
        }
        // A view that moved on (or went) keeps what it shows.
        if (!self || self->imageURL_ != imageURL) return;
        // A null picture here shows the placeholder, and in both cases the spinner stops.
        self->setImage(picture);
    });
}
