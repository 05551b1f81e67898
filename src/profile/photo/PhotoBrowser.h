#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MoskAutoImageView;
class QToolButton;
class UIActivityViewController;

// Full-screen photos on black, one at a time: a photo given as a picture or
// as an address (shown from the resource cache, else downloaded). The action
// button offers the share sheet (saving the photo, and reading a code in it
// when it holds one); a tap on the photo ends the browser, which tells its
// opener through onFinished (the opener dismisses it).
class PhotoBrowser : public ZarvoViewController {
    Q_OBJECT
public:
    struct Photo {
        QString url;   // an address, or empty
        QImage image;  // a picture, used when there is no address
    };

    explicit PhotoBrowser(std::vector<Photo> photos, QWidget* parent = nullptr);

    // A large head image at an address, over the whole window (from the
    // window's root screen, inside a navigation controller of its own, cross
    // dissolving), its action button shown and the photo filling the screen;
    // a tap ends it. `animated`: how it comes and goes. Nothing without an
    // address or a window.
    static void presentHeadImage(const std::string& url, bool animated);
    ~PhotoBrowser() override;

    void setDisplayActionButton(bool shown);
    void setZoomPhotosToFill(bool fill) { zoomToFill_ = fill; }
    void setCurrentPhotoIndex(size_t index);
    void setOnFinished(std::function<void()> finished) { onFinished_ = std::move(finished); }

    size_t numberOfPhotos() const { return photos_.size(); }
    size_t currentIndex() const { return index_; }
    // The picture shown now (null while an address is still loading).
    QImage currentImage() const;
    // The share sheet of the current photo.
    void showActions();
    // A tap on the photo.
    void finish();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void layoutSubviews() override;

private:
    void showCurrent();

    std::vector<Photo> photos_;
    size_t index_ = 0;
    bool zoomToFill_ = false;
    bool actionShown_ = true;
    MoskAutoImageView* imageView_ = nullptr;
    QToolButton* actionButton_ = nullptr;
    QToolButton* doneButton_ = nullptr;
    std::function<void()> onFinished_;
    std::unique_ptr<UIActivityViewController> sheet_;
};
