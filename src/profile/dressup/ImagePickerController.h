#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <QImage>

#include <functional>

namespace toolkit {
class ImageView;
}

// A picked photo shown whole on black, with "使用" (use) on the right of the
// navigation bar: "使用" hands the photo to onUse and closes the picker;
// "取消" closes it without.
class ImagePickerController : public ZarvoViewController {
    Q_OBJECT
public:
    explicit ImagePickerController(const QImage& image, QWidget* parent = nullptr);
    void setOnUse(std::function<void(const QImage&)> onUse) { onUse_ = std::move(onUse); }
    void use();
    toolkit::ImageView* displayImageView() const { return display_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    QImage image_;
    toolkit::ImageView* display_ = nullptr;
    std::function<void(const QImage&)> onUse_;
};
