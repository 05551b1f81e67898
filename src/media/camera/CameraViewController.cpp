/*
 * Runs the camera screen: it builds its widgets once in viewDidLoad, opens a camera through
 * source_, and switches between photo mode (cameraType_ 0) and video mode (cameraType_ 1) from
 * buttons or horizontal swipes. Mouse presses on takePhotoViewContainer_ reach eventFilter, which
 * turns them into swipes or taps. Taps focus through changeDeviceProperty, which wraps every
 * device change in the source's configuration lock. Stills, recordings and, when there is no
 * camera, a picked file all end as a PickedMediaInfo handed to delegate_. The source runs only
 * between viewWillAppear and viewWillDisappear, and asynchronous callbacks go through QPointer
 * guards so they are dropped once the controller is gone.
 */
#include "media/camera/CameraViewController.h"

#include "media/camera/CameraOrientation.h"
#include "media/camera/CameraSource.h"
#include "media/camera/CameraSources.h"
#include "media/camera/CameraViewControllerDelegate.h"
#include "media/camera/FocusCursor.h"
#include "media/camera/MotionSensor.h"
#include "media/controls/MediaButton.h"
#include "media/library/AssetImageLoader.h"
#include "media/players/VideoView.h"

#include "general/categories/UIImageBrom.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/core/Screen.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include "base/AppHome.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QStandardPaths>

#include <filesystem>

namespace {

// The selected mode title and the mode dot share this yellow.
const QColor kSelectedYellow(0xFC, 0xD1, 0x09);

// Only the Selected state has a different title colour, so setSelected alone marks the current
// mode.
MediaButton* modeButton(const QString& title, const char* name, QWidget* parent) {
    auto* button = new MediaButton(title, parent);
    button->setObjectName(name);
    button->setFont(toolkit::Fonts::boldSystemFont(14));
    button->setTitleColor(MediaButton::State::Normal, Qt::white);
    button->setTitleColor(MediaButton::State::Highlighted, Qt::white);
    button->setTitleColor(MediaButton::State::Selected, kSelectedYellow);
    return button;
}

MediaButton* imageButton(const char* name, const char* image, QWidget* parent) {
    auto* button = new MediaButton(parent);
    button->setObjectName(name);
    button->setImageNamed(MediaButton::State::Normal, image);
    return button;
}

}  // namespace

// source_ is a QPointer, so it becomes null if the source is deleted elsewhere, which is why most
// methods test it. A source without a parent is adopted so it is deleted with the controller; a
// source that has a parent stays with its owner.
CameraViewController::CameraViewController(CameraSource* source, QWidget* parent)
    : ZarvoViewController(parent), source_(source), motion_(MotionSensor::makeDefault()) {
    setObjectName("CameraViewController");
    if (!source_) source_ = CameraSources::make(this);
    else if (!source_->parent()) source_->setParent(this);
}

CameraViewController::~CameraViewController() {
    // Cancels pending delayed calls bound to this, including the recording clock, whose lambda
    // captures this.
    toolkit::DelayedCalls::cancelAll(this);
    if (motion_) motion_->stopAccelerometerUpdates();
    if (source_) {
        // Stops a running recording before stopping the source itself.
        if (source_->isRecording()) source_->stopRecording();
        source_->stopRunning();
    }
}

void CameraViewController::setMotionSensor(std::unique_ptr<MotionSensor> sensor) {
    if (!sensor) return;
    motion_ = std::move(sensor);
    motion_->startAccelerometerUpdates(0.1);
}

// The error_code overload does not throw, so a folder that cannot be created is ignored here.
// Every call returns the same file, so each new recording replaces the last.
std::string CameraViewController::recordingPath() {
    std::error_code ec;
    std::filesystem::create_directories(base::AppHome::tmp(), ec);
    return base::AppHome::tmp() + "/myMovie.mov";
}

void CameraViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, Qt::black);
    // Starts in photo mode, which matches photoBtn_ being selected in initUI.
    cameraType_ = 0;
    // initUI must run first, because initCamera and showNoCamera use the preview_ and
    // takePhotoViewContainer_ it creates.
    initUI();
    initCamera();
    motion_->startAccelerometerUpdates(0.1);
}

// Lays everything out from the screen size: a 60-high top bar, the preview area from y 60 with
// height H - 170, and a 100-high bottom bar at H - 100. Example with H = 800: the preview covers
// 60..690 and the bottom bar 700..800.
void CameraViewController::initUI() {
    const double W = toolkit::Screen::bounds().width();
    const double H = toolkit::Screen::bounds().height();
    takePhotoViewContainer_ = new QWidget(view());
    takePhotoViewContainer_->setObjectName("takePhotoViewContainer");
    toolkit::setBackgroundColor(takePhotoViewContainer_, Qt::black);
    toolkit::setFrame(takePhotoViewContainer_, 0, 60, W, H - 170);
    preview_ = new VideoView(takePhotoViewContainer_);
    preview_->setObjectName("captureVideoPreviewLayer");
    preview_->setAspectFill(true);
    // Lets presses pass through the preview to takePhotoViewContainer_, where eventFilter reads
    // them.
    preview_->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::setFrame(preview_, 0, 0, W, H - 170);

    topBar_ = new QWidget(view());
    topBar_->setObjectName("topBar");
    toolkit::setBackgroundColor(topBar_, QColor(0, 0, 0, 128));
    toolkit::setFrame(topBar_, 0, 0, W, 60);
    bottomBar_ = new QWidget(view());
    bottomBar_->setObjectName("bottomBar");
    toolkit::setBackgroundColor(bottomBar_, QColor(0, 0, 0, 128));
    toolkit::setFrame(bottomBar_, 0, H - 100, W, 100);

    // The dot sits 5 below the preview's bottom edge, at the screen's horizontal middle, where the
    // selected mode's title is placed. With H = 800, dotY is 695 and the dot spans 691.5..698.5.
    const double dotY = 60 + (H - 170) + 5;
    modeDot_ = new QWidget(view());
    modeDot_->setObjectName("modeDot");
    toolkit::setBackgroundColor(modeDot_, kSelectedYellow);
    toolkit::setCornerRadius(modeDot_, 3.5);
    toolkit::setFrame(modeDot_, W / 2 - 3.5, dotY - 3.5, 7, 7);
    photoBtn_ = modeButton(QString::fromUtf8("照片"), "photoBtn", view());
    videoBtn_ = modeButton(QString::fromUtf8("视频"), "videoBtn", view());
    // The titles are centred 15 below the dot's lower edge. The video title sits 40 left of the
    // photo title, so their centres start at W/2 and W/2 - 40.
    const double photoCenterY = dotY + 3.5 + 15;
    toolkit::setFrame(photoBtn_, W / 2 - 15, photoCenterY - 10, 30, 20);
    toolkit::setFrame(videoBtn_, W / 2 - 40 - 15, photoCenterY - 10, 30, 20);
    photoBtn_->setSelected(true);
    connect(videoBtn_, &QAbstractButton::clicked, this, [this] { videoButtonClick(); });
    connect(photoBtn_, &QAbstractButton::clicked, this, [this] { photoButtonClick(); });

    focusCursor_ = new FocusCursor(takePhotoViewContainer_);
    focusCursor_->hide();

    flashButton_ = imageButton("flashButton", "camera_flash_auto_a.png", topBar_);
    toolkit::setFrame(flashButton_, 10, 5, 50, 50);
    // The value 2 matches the image set just above, and flashButtonClick cycles on from it.
    flashMode_ = 2;
    connect(flashButton_, &QAbstractButton::clicked, this, [this] { flashButtonClick(); });
    changeDeviceBtn_ = imageButton("changeDeviceBtn", "icon_camera_flip_a.png", topBar_);
    toolkit::setFrame(changeDeviceBtn_, W - 60, 5, 50, 50);
    connect(changeDeviceBtn_, &QAbstractButton::clicked, this, [this] { toggleButtonClick(); });

    // takeButton_ and recordingButton_ share one frame; the mode decides which one is visible.
    takeButton_ = new MediaButton(view());
    takeButton_->setObjectName("takeButton");
    takeButton_->setBackgroundImage(MediaButton::State::Normal, UIImageBrom::imageWithName("btn_camera_takephoto.png"));
    takeButton_->setImageNamed(MediaButton::State::Normal, "icon_camera_photo.png");
    toolkit::setFrame(takeButton_, (W - 65) / 2, H - 70, 65, 65);
    connect(takeButton_, &QAbstractButton::clicked, this, [this] { takeButtonClick(); });
    recordingButton_ = new MediaButton(view());
    recordingButton_->setObjectName("recordingButton");
    recordingButton_->setBackgroundImage(MediaButton::State::Normal, UIImageBrom::imageWithName("mqz_v_record_start.png"));
    recordingButton_->setBackgroundImage(MediaButton::State::Selected, UIImageBrom::imageWithName("mqz_v_record_stop.png"));
    toolkit::setFrame(recordingButton_, (W - 65) / 2, H - 70, 65, 65);
    recordingButton_->hide();
    connect(recordingButton_, &QAbstractButton::clicked, this, [this] { recordingButtonClick(); });
    cancelButton_ = imageButton("cancelButton", "icon_cancel_white.png", view());
    toolkit::setFrame(cancelButton_, 15, H - 70, 70, 70);
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { cancelHandle(); });
}

void CameraViewController::initCamera() {
    // Stays false unless a device opens, and every camera action checks it.
    hasCamera_ = false;
    if (!source_) return;
    // Prefers the back camera, then the front one; 0 means neither exists.
    const int position = source_->hasDeviceAtPosition(CameraSource::kBack)    ? CameraSource::kBack
                         : source_->hasDeviceAtPosition(CameraSource::kFront) ? CameraSource::kFront
                                                                              : 0;
    if (!position) {
        showNoCamera();
        return;
    }
    // A device that exists but refuses to open leaves hasCamera_ false without showing the
    // no-camera panel.
    if (!source_->setInputPosition(position)) return;
    hasCamera_ = true;
    preview_->setPlayerLayer(source_->previewSink());
    // The filter is installed only with a working camera, so taps and swipes on the preview have
    // no effect without one.
    takePhotoViewContainer_->installEventFilter(this);
}

void CameraViewController::showNoCamera() {
    // The panel covers the preview area as sized at this moment. The label sits 50 above its
    // middle and the button starts at the middle.
    noCameraPanel_ = new QWidget(takePhotoViewContainer_);
    noCameraPanel_->setObjectName("noCameraPanel");
    const QRect area = takePhotoViewContainer_->rect();
    noCameraPanel_->setGeometry(area);
    auto* label = new QLabel(QString::fromUtf8("没有找到可用的摄像头"), noCameraPanel_);
    label->setObjectName("noCameraLabel");
    label->setAlignment(Qt::AlignCenter);
    label->setFont(toolkit::Fonts::boldSystemFont(17));
    label->setStyleSheet("color: white; background: transparent;");
    toolkit::setFrame(label, 0, area.height() / 2.0 - 50, area.width(), 30);
    auto* choose = new MediaButton(QString::fromUtf8("选择图片或视频文件"), noCameraPanel_);
    choose->setObjectName("chooseFileButton");
    choose->setFont(toolkit::Fonts::systemFont(15));
    choose->setTitleColor(MediaButton::State::Normal, Qt::white);
    choose->setBackgroundColor(toolkit::rgba(0x29B8E7));
    choose->setCornerRadius(5);
    toolkit::setFrame(choose, (area.width() - 180) / 2.0, area.height() / 2.0, 180, 36);
    connect(choose, &QAbstractButton::clicked, this, [this] { chooseFile(); });
    noCameraPanel_->show();
}

void CameraViewController::chooseFile() {
    auto* dialog = new QFileDialog(view(), QString::fromUtf8("选择图片或视频"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QString::fromUtf8("图片和视频 (*.jpg *.jpeg *.png *.gif *.bmp *.webp *.mp4 *.mov "
                                                     "*.m4v *.3gp *.mkv *.webm)"));
    dialog->setObjectName("chooseFileDialog");
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The sidebar lookup below finds a widget only in Qt's own dialog, not in a native one.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // open() returns at once. The dialog deletes itself when closed, and its only result path is
    // fileSelected into deliverFile.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Over the phone-sized window, not spreading past it: one list of names,
    // no side bar of places.
    dialog->setViewMode(QFileDialog::List);
    if (auto* sidebar = dialog->findChild<QWidget*>("sidebar")) sidebar->hide();
    dialog->setGeometry(window()->geometry());
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { deliverFile(path); });
    dialog->open();
}

void CameraViewController::deliverFile(const QString& path) {
    // The kind is read from the file's content, not its extension. Example: a video saved with a
    // .jpg name gives a video/ type and is delivered as a movie.
    const QString kind = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent).name();
    PickedMediaInfo info;
    if (kind.startsWith("video/")) {
        info.mediaType = PickedMediaInfo::kMovie;
        // Movies are passed by absolute path, while images are loaded here.
        info.mediaURL = QFileInfo(path).absoluteFilePath().toStdString();
    } else if (kind.startsWith("image/")) {
        info.mediaType = PickedMediaInfo::kImage;
        info.originalImage = AssetImageLoader::loadOriented(path.toStdString());
        // An image that fails to load is dropped, as is any file that is neither an image nor a
        // video; the delegate then hears nothing.
        if (info.originalImage.isNull()) return;
    } else {
        return;
    }
    if (delegate_) delegate_->cameraViewCaontrollerDidFinishPickingMediaWithInfo(*this, info);
}

void CameraViewController::viewWillAppear(bool animated) {
    if (toolkit::Window* window = hostWindow()) {
        // Saves the bars' previous states here so viewWillDisappear can put them back.
        statusBarHidden_ = window->isStatusBarHidden();
        window->setStatusBarHidden(true);
    }
    if (navigationController()) {
        navBarHidden_ = navigationController()->isNavigationBarHidden();
        navigationController()->setNavigationBarHidden(true, animated);
    }
    // Without an opened camera nothing starts, while viewWillDisappear stops the source
    // unconditionally.
    if (source_ && hasCamera_) source_->startRunning();
}

void CameraViewController::viewWillDisappear(bool animated) {
    if (toolkit::Window* window = hostWindow()) window->setStatusBarHidden(statusBarHidden_);
    if (navigationController()) navigationController()->setNavigationBarHidden(navBarHidden_, animated);
    if (source_) source_->stopRunning();
}

bool CameraViewController::eventFilter(QObject* watched, QEvent* event) {
    // Only the preview container is handled; events for any other watched object pass through.
    if (watched != takePhotoViewContainer_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        // A press is consumed and only remembered; the release decides what it was.
        pressAt_ = static_cast<QMouseEvent*>(event)->position();
        pressing_ = true;
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && pressing_) {
        pressing_ = false;
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        const QPointF d = at - pressAt_;
        // A swipe moves more than 40 horizontally and more horizontally than vertically. Example:
        // a press at (100,200) released at (160,210) gives d = (60,10), a right swipe into video
        // mode. A release at (103,204) has Manhattan length 7, so it is a tap. d = (20,5) is
        // neither but is still consumed.
        if (std::abs(d.x()) > 40 && std::abs(d.x()) > std::abs(d.y())) swipeHandle(d.x() > 0);
        else if (d.manhattanLength() < 10) tapScreen(at);
        return true;
    }
    return false;
}

void CameraViewController::slideModeButtons(bool toVideo) {
    // d is the distance between the two title centres, 40 after initUI. Going to video shifts both
    // titles right by it, so the video title lands at W/2 under the dot; going back shifts both
    // left by the same amount.
    const double d = toolkit::frame(photoBtn_).center().x() - toolkit::frame(videoBtn_).center().x();
    const double shift = toVideo ? d : -d;
    toolkit::Animator::animateFrame(photoBtn_, toolkit::frame(photoBtn_).translated(shift, 0), 0.5);
    toolkit::Animator::animateFrame(videoBtn_, toolkit::frame(videoBtn_).translated(shift, 0), 0.5);
}

void CameraViewController::videoButtonClick() {
    // Clicking the mode already chosen does nothing, so repeated swipes never slide the titles
    // twice.
    if (cameraType_ == 0) setToRecording();
}

void CameraViewController::photoButtonClick() {
    if (cameraType_ == 1) setToTakePhoto();
}

void CameraViewController::swipeHandle(bool right) {
    if (right) videoButtonClick();
    else photoButtonClick();
}

void CameraViewController::setToRecording() {
    // The mode switches even without a camera or microphone. hasMovieOutput_ is set only past the
    // check below, and recordingButtonClick needs it, so recording stays impossible in that case.
    cameraType_ = 1;
    takeButton_->hide();
    recordingButton_->show();
    photoBtn_->setSelected(false);
    videoBtn_->setSelected(true);
    slideModeButtons(true);
    setTimeDisplayLabelText();
    if (!source_ || !hasCamera_ || !source_->hasMicrophone()) return;
    hasMovieOutput_ = true;
    const double W = toolkit::Screen::bounds().width(), H = toolkit::Screen::bounds().height();
    // In video mode the preview fills the whole screen and is lowered beneath the bars, buttons
    // and clock.
    toolkit::setFrame(takePhotoViewContainer_, 0, 0, W, H);
    toolkit::setFrame(preview_, 0, 0, W, H);
    takePhotoViewContainer_->lower();
}

void CameraViewController::setToTakePhoto() {
    cameraType_ = 0;
    takeButton_->show();
    recordingButton_->hide();
    if (timeDispalyLabel_) timeDispalyLabel_->hide();
    photoBtn_->setSelected(true);
    videoBtn_->setSelected(false);
    slideModeButtons(false);
    const double W = toolkit::Screen::bounds().width(), H = toolkit::Screen::bounds().height();
    // Puts the preview back below the top bar.
    toolkit::setFrame(takePhotoViewContainer_, 0, 60, W, H - 164);
    toolkit::setFrame(preview_, 0, 0, W, H - 164);
}

// change runs only between a successful lock and the unlock, and the return value tells whether it
// ran.
bool CameraViewController::changeDeviceProperty(const std::function<void(CameraSource&)>& change) {
    if (!source_ || !hasCamera_) return false;
    if (!source_->lockForConfiguration()) return false;  // refused: skipped without a word
    change(*source_);
    source_->unlockForConfiguration();
    return true;
}

void CameraViewController::setFlashMode(int mode) {
    changeDeviceProperty([mode](CameraSource& camera) {
        // An unsupported mode leaves the device unchanged, while flashMode_ and the icon still
        // advance.
        if (camera.isFlashModeSupported(mode)) camera.setFlashMode(mode);
    });
}

void CameraViewController::flashButtonClick() {
    // Cycles 2, 0, 1, 2. Starting from the 2 set in initUI, the first click gives (2 + 1) % 3 = 0
    // and shows images[0].
    flashMode_ = (flashMode_ + 1) % 3;
    setFlashMode(flashMode_);
    static const char* const images[] = {"camera_flash_off_a.png", "camera_flash_on_a.png", "camera_flash_auto_a.png"};
    flashButton_->setImageNamed(MediaButton::State::Normal, images[flashMode_]);
}

void CameraViewController::toggleButtonClick() {
    if (!source_ || !hasCamera_) return;
    const int current = source_->inputPosition();
    // Switches from the back camera to the front, and from any other position to the back.
    const int target = current == CameraSource::kBack ? CameraSource::kFront : CameraSource::kBack;
    if (!source_->hasDeviceAtPosition(target)) return;
    // A camera that cannot be opened leaves the current one in use.
    if (!source_->setInputPosition(target)) source_->setInputPosition(current);
}

void CameraViewController::tapScreen(const QPointF& point) {
    if (!hasCamera_) return;
    const QSizeF size = takePhotoViewContainer_->size();
    // Converts the tap to 0..1 across the container; max(1.0, ...) avoids dividing by a zero size.
    // Example: (195, 315) in a 390 x 630 container gives (0.5, 0.5).
    const QPointF devicePoint(point.x() / std::max(1.0, size.width()), point.y() / std::max(1.0, size.height()));
    // The cursor uses container coordinates, while the device gets the normalized point.
    focusCursor_->showAt(point);
    focusAtPoint(devicePoint);
}

void CameraViewController::focusAtPoint(const QPointF& devicePoint) {
    changeDeviceProperty([devicePoint](CameraSource& camera) {
        if (camera.isFocusPointOfInterestSupported()) camera.setFocusPointOfInterest(devicePoint);
        if (camera.isExposurePointOfInterestSupported()) camera.setExposurePointOfInterest(devicePoint);
    });
}

void CameraViewController::updateDeviceOrientation() { deviceOrientation_ = CameraOrientation::measure(*motion_); }

void CameraViewController::takeButtonClick() {
    if (!source_ || !hasCamera_) return;
    // The capture completes later. If the controller is destroyed in the meantime, self becomes
    // null and the callback returns.
    QPointer<CameraViewController> self(this);
    source_->captureStillImage([self](const QImage& image) {
        if (!self || image.isNull() || !self->source_) return;
        const int position = self->source_->inputPosition();
        // Orientation is measured when the picture arrives, not when the button was pressed.
        self->updateDeviceOrientation();
        PickedMediaInfo info;
        info.mediaType = PickedMediaInfo::kImage;
        info.originalImage = OrientedImage{
            image, CameraOrientation::photoOrientation(self->deviceOrientation_, position, ImageOrientation::Up)};
        if (self->delegate_) self->delegate_->cameraViewCaontrollerDidFinishPickingMediaWithInfo(*self, info);
    });
}

void CameraViewController::setTimeDisplayLabelText() {
    // Created on first use at the top of the screen.
    if (!timeDispalyLabel_) {
        timeDispalyLabel_ = new QLabel(view());
        timeDispalyLabel_->setObjectName("timeDispalyLabel");
        timeDispalyLabel_->setAlignment(Qt::AlignCenter);
        timeDispalyLabel_->setFont(toolkit::Fonts::boldSystemFont(17));
        timeDispalyLabel_->setStyleSheet("color: white; background: transparent;");
        timeDispalyLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        toolkit::setFrame(timeDispalyLabel_, 0, 10, toolkit::Screen::bounds().width(), 40);
    }
    // Raised each time so it stays above the view's other widgets.
    timeDispalyLabel_->raise();
    timeDispalyLabel_->show();
    timeDispalyLabel_->setText(CameraOrientation::recordingClockText(seconds_));
}

void CameraViewController::timerHandle() {
    ++seconds_;
    setTimeDisplayLabelText();
}

void CameraViewController::recordingButtonClick() {
    if (!hasMovieOutput_ || !source_) return;
    // The same button both starts and stops a recording.
    if (source_->isRecording()) {
        source_->stopRecording();
    } else {
        // Every recording goes to one path: whatever an earlier one left goes first.
        const std::string path = recordingPath();
        std::error_code ec;
        std::filesystem::remove(path, ec);
        QPointer<CameraViewController> self(this);
        source_->startRecording(
            path, [self] { if (self) self->recordingStarted(); },
            [self](const std::string& file, const std::string&) {
                if (self) self->recordingFinished(file);
            });
    }
    // Runs for both start and stop, resetting the clock shown.
    seconds_ = 0;
    setTimeDisplayLabelText();
}

void CameraViewController::recordingStarted() {
    recordingButton_->setSelected(true);
    // Cancels any earlier timer so only one ever advances seconds_.
    if (timer_) toolkit::DelayedCalls::cancel(timer_);
    timer_ = toolkit::DelayedCalls::every(this, 1.0, [this] { timerHandle(); });
    timerHandle();  // fired at once
}

void CameraViewController::recordingFinished(const std::string& path) {
    recordingButton_->setSelected(false);
    if (timer_) toolkit::DelayedCalls::cancel(timer_);
    // Zero marks that no timer exists, as tested in recordingStarted.
    timer_ = 0;
    if (timeDispalyLabel_) timeDispalyLabel_->hide();
    PickedMediaInfo info;
    info.mediaType = PickedMediaInfo::kMovie;
    // The path is the one the source reports, not recordingPath().
    info.mediaURL = path;
    if (delegate_) delegate_->cameraViewCaontrollerDidFinishPickingMediaWithInfo(*this, info);
}

void CameraViewController::cancelHandle() {
    if (delegate_) delegate_->cameraViewCaontrollerDidCancel(*this);
    // Cleared after telling the delegate, so later results from this screen reach no one.
    delegate_ = nullptr;
    // Dismisses through the navigation controller when there is one, otherwise dismisses this
    // screen itself.
    if (navigationController()) navigationController()->dismissViewControllerAnimated(true);
    else dismissViewControllerAnimated(true);
}
