#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <QImage>

#include <functional>
#include <string>

namespace toolkit {
class ActivityIndicatorView;
class ImageView;
}

// A one-photo browser on black: the photo at an address, fetched in the
// background and zoomed to fill the screen; "完成" closes it, "保存" keeps
// a copy in the user's pictures folder.
class PhotoBrowserVC : public ZarvoViewController {
    Q_OBJECT
public:
    explicit PhotoBrowserVC(std::string url, QWidget* parent = nullptr);

    const std::string& url() const { return url_; }
    QImage photo() const { return photo_; }
    // Runs when the browser has closed itself.
    void setOnFinished(std::function<void()> finished) { onFinished_ = std::move(finished); }
    void savePhoto();
    void finish();

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void show(const QImage& image);

    std::string url_;
    QImage photo_;
    std::function<void()> onFinished_;
    toolkit::ImageView* imageView_ = nullptr;
    toolkit::ActivityIndicatorView* spinner_ = nullptr;
};
