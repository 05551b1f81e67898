/*
 * Declares the editor screen: its three modes, the button and gesture handlers, read-only
 * accessors for its pictures and panels, and the widget pointers the handlers share. The handlers
 * are public, so code outside the class can run the same paths as the buttons and taps; most of
 * them assume viewDidLoad has already built the widgets.
 */
#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "toolkit/alerts/AlertView.h"

#include <QImage>
#include <QPointer>

#include <vector>

class ImageClipView;
class ImageDoodleView;
class ImageEditViewControllerDelegate;
class MediaButton;
class QScrollArea;
namespace toolkit {
class ImageView;
}

// The editor of one picture before it is sent: thirteen colour looks beside
// the unfiltered one, cropping with quarter turns, and drawing in six
// colours with an eraser. Sending hands the result to the delegate, after
// an optional save into the photos library.
class ImageEditViewController : public ZarvoViewController, public toolkit::AlertViewDelegate {
    Q_OBJECT
public:
    enum class Mode { Filter, Crop, Doodle };
    // Must equal ImageFilterPresets::kCount: the strip makes one thumbnail and one tag per look,
    // and indices past the presets have no title or matrix.
    static constexpr int kFilterCount = 14;

    explicit ImageEditViewController(const QImage& image, QWidget* parent = nullptr);
    ~ImageEditViewController() override;

    void setDelegate(ImageEditViewControllerDelegate* delegate) { delegate_ = delegate; }
    // Look 0 returns the input; a look without a matrix returns a null image.
    static QImage getDuangImageWithIndexTagOriginalImage(int index, const QImage& image);

    // The actions of the buttons and gestures.
    void cancelBtnHandle();
    void duangBtnHandle();
    void clipsBtnHandle();
    void doodleBtnHandle();
    void sendBtnHandle();
    // 1101 for the counter-clockwise button; any other value turns clockwise.
    void orientationBtnHandle(int tag);
    void cleanBtnHandle();
    void colorViewTapHandle(int index);
    // The tag is 10000 plus the look index.
    void imageViewHandle(int tag);
    void saveDoodleImage();
    void sendImage();

    Mode mode() const { return mode_; }
    QString confirmTitle() const;
    const QImage& originalImage() const { return originalImage_; }
    const QImage& productImage() const { return productImage_; }
    const QImage& tempOriginalImage() const { return tempOriginalImage_; }
    ImageClipView* imageClipView() const { return imageClipView_; }
    ImageDoodleView* imageDoodleView() const { return imageDoodleView_; }
    toolkit::ImageView* imageDisplayView() const { return imageDisplayView_; }
    QScrollArea* filterStrip() const { return duangView_; }

    void alertViewClickedButtonAtIndex(toolkit::AlertView& alert, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewWillAppear(bool animated) override;

private:
    void selectModeButton(MediaButton* button);
    void buildFilterStrip();
    void buildDoodleBar();
    void buildOrientationView();
    QRectF displayFrame() const;
    QRectF fittedImageRect() const;
    void cleanColorSelection();

    ImageEditViewControllerDelegate* delegate_ = nullptr;
    // originalImage_ holds the unfiltered picture with merged strokes and confirmed crops,
    // tempOriginalImage_ its turned copy during crop mode, and productImage_ the shown and sent
    // result.
    QImage originalImage_, tempOriginalImage_, productImage_;
    // Set by the three mode handlers and read only through mode().
    Mode mode_ = Mode::Filter;
    QWidget* toolBar_ = nullptr;
    QWidget* naviBar_ = nullptr;
    toolkit::ImageView* imageDisplayView_ = nullptr;
    QScrollArea* duangView_ = nullptr;
    QWidget* orientationView_ = nullptr;
    QScrollArea* doodleSelectBar_ = nullptr;
    // Swatch i shows kPenColors[i]; filled once by buildDoodleBar.
    std::vector<QWidget*> swatches_;
    MediaButton* eraserButton_ = nullptr;
    ImageClipView* imageClipView_ = nullptr;
    ImageDoodleView* imageDoodleView_ = nullptr;
    MediaButton* duangBtn_ = nullptr;
    MediaButton* clipsBtn_ = nullptr;
    MediaButton* doodleBtn_ = nullptr;
    MediaButton* confirmBtn_ = nullptr;
    // Set while the save-failure notice is up, so its button press sends instead of being read as
    // a choice on the first alert.
    bool awaitingSaveNotice_ = false;
};
