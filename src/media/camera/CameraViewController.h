#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "media/camera/CameraSource.h"

#include <QPointer>

#include <memory>
#include <string>

#include "base/Clock.h"

class CameraViewControllerDelegate;
class FocusCursor;
class MediaButton;
class MotionSensor;
class QLabel;
class VideoView;

// The camera screen: takes one photo or records one video and hands it to
// its delegate, staying on screen afterwards. Two modes (photo, video) with
// buttons and swipes, flash (off, on, auto), the camera flip, tap to focus
// and the recording clock. Without any camera it says so and offers a
// picture or video file instead.
class CameraViewController : public ZarvoViewController {
    Q_OBJECT
public:
    // `source`: the camera (the settings' stand-in or the real one when null).
    explicit CameraViewController(CameraSource* source = nullptr, QWidget* parent = nullptr);
    ~CameraViewController() override;

    void setDelegate(CameraViewControllerDelegate* delegate) { delegate_ = delegate; }
    CameraViewControllerDelegate* delegate() const { return delegate_; }
    void setMotionSensor(std::unique_ptr<MotionSensor> sensor);
    // Where every recording goes: "myMovie.mov" in the temporary folder.
    static std::string recordingPath();

    // The operations of the buttons and gestures.
    void setToRecording();
    void setToTakePhoto();
    void takeButtonClick();
    void recordingButtonClick();
    void cancelHandle();
    void videoButtonClick();
    void photoButtonClick();
    void swipeHandle(bool right);
    void tapScreen(const QPointF& point);
    void flashButtonClick();
    void toggleButtonClick();
    void updateDeviceOrientation();
    void setFlashMode(int mode);
    void focusAtPoint(const QPointF& devicePoint);
    void setTimeDisplayLabelText();
    void timerHandle();
    bool changeDeviceProperty(const std::function<void(CameraSource&)>& change);
    // Chooses a picture or video file in place of the camera.
    void chooseFile();
    void deliverFile(const QString& path);

    unsigned cameraType() const { return cameraType_; }
    int flashMode() const { return flashMode_; }
    int deviceOrientation() const { return deviceOrientation_; }
    long seconds() const { return seconds_; }
    CameraSource* source() const { return source_; }
    QLabel* timeDisplayLabel() const { return timeDispalyLabel_; }
    FocusCursor* focusCursor() const { return focusCursor_; }
    QWidget* takePhotoViewContainer() const { return takePhotoViewContainer_; }
    bool hasCamera() const { return hasCamera_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void initUI();
    void initCamera();
    void showNoCamera();
    void slideModeButtons(bool toVideo);
    void recordingStarted();
    void recordingFinished(const std::string& path);

    CameraViewControllerDelegate* delegate_ = nullptr;
    QPointer<CameraSource> source_;
    std::unique_ptr<MotionSensor> motion_;
    unsigned cameraType_ = 0;
    int flashMode_ = 2;
    int deviceOrientation_ = 1;
    long seconds_ = 0;
    base::TimerId timer_ = 0;
    bool hasCamera_ = false;
    bool hasMovieOutput_ = false;
    bool navBarHidden_ = false;
    bool statusBarHidden_ = false;
    QWidget* takePhotoViewContainer_ = nullptr;
    VideoView* preview_ = nullptr;
    FocusCursor* focusCursor_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QWidget* modeDot_ = nullptr;
    MediaButton* photoBtn_ = nullptr;
    MediaButton* videoBtn_ = nullptr;
    MediaButton* flashButton_ = nullptr;
    MediaButton* changeDeviceBtn_ = nullptr;
    MediaButton* takeButton_ = nullptr;
    MediaButton* recordingButton_ = nullptr;
    MediaButton* cancelButton_ = nullptr;
    QLabel* timeDispalyLabel_ = nullptr;
    QWidget* noCameraPanel_ = nullptr;
    QPointF pressAt_;
    bool pressing_ = false;
};
