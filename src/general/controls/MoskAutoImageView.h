#pragma once
#include "toolkit/drawing/ImageView.h"

#include <QPointer>
#include <QRectF>

namespace toolkit {
class ActivityIndicatorView;
}

// A small image view showing the picture at a web address: the placeholder
// at once, the resource cache's picture when the address is cached, else a
// download whose picture goes into the cache (so each address is fetched
// once while it stays cached). A late download changes the view only when
// its address is still the view's current one; downloads are never
// cancelled.
//
// Placeholder: defaultImage when set, else the artwork "newspaper_default.png".
class MoskAutoImageView : public toolkit::ImageView {
    Q_OBJECT
public:
    // init: with a grey spinner (20 x 20, centred) turning while it downloads.
    explicit MoskAutoImageView(QWidget* parent = nullptr);
    // initWithFrame: how every user makes it; no spinner.
    explicit MoskAutoImageView(const QRectF& frame, QWidget* parent = nullptr);

    // Shows the picture, or the placeholder for a null one; the spinner stops.
    void setImage(const QImage& image);
    // Shows the address's picture. An empty address shows the placeholder
    // and nothing else (the remembered address stays).
    void setImageURL(const QString& imageURL);
    QString imageURL() const { return imageURL_; }
    QImage defaultImage() const { return defaultImage_; }
    void setDefaultImage(const QImage& image) { defaultImage_ = image; }
    toolkit::ActivityIndicatorView* activityView() const { return activityView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void downloaded(const QString& url, const std::optional<std::string>& bytes);

    QString imageURL_;
    QImage defaultImage_;
    toolkit::ActivityIndicatorView* activityView_ = nullptr;
};
