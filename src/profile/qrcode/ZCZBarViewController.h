#pragma once
#include "app/navigation/ZarvoViewController.h"
#include "profile/qrcode/QRCodeReader.h"

#include "base/Clock.h"

#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CodeCamera;
class QLabel;
class QToolButton;
namespace toolkit {
class ImageView;
}

// The full-screen code scanner: reads a QR code or a bar code live from the
// camera (where the machine has one) or from a photo the user picks in the
// photos library, and hands the text to the opener's callback, which runs
// once, after the scanner has gone: (text, true) after a read, (nothing,
// false) after Cancel. A picture without a code returns to scanning silently.
class ZCZBarViewController : public ZarvoViewController {
    Q_OBJECT
public:
    using ScanResult = std::function<void(const std::optional<std::string>& text, bool success)>;
    enum CodeType : int { kQRCode = 0, kBarCode = 1, kBoth = 2 };
    static constexpr double kScanLineInterval = 2;

    explicit ZCZBarViewController(ScanResult result, QWidget* parent = nullptr);
    ~ZCZBarViewController() override;

    // Read once when the view loads: set before presenting.
    void setCodeType(int type) { codeType_ = type; }
    int codeType() const { return codeType_; }
    // The title key of a code type.
    static const char* titleKey(int type);
    // What a live scan of a code type reads.
    static QRCodeReader::Kinds liveKinds(int type);
    // The camera's rectangle of interest (code type 2), as fractions of a
    // 1920 x 1080 sensor image filling a view of that size.
    static QRectF rectOfInterest(double viewWidth, double viewHeight);

    // The buttons.
    void onPhotoClick();
    void onFlashClick();
    void onCancelClick();
    // A photo picked in the library (or the picker cancelled: null).
    void pickedImage(const QImage& image);
    // A code read live.
    void liveCodeFound(const QString& text);

    CodeCamera* camera() const { return camera_.get(); }
    toolkit::ImageView* scanLine() const { return scanLine_; }
    bool isScanLineTimerRunning() const { return lineTimer_ != 0; }
    QToolButton* myQRCodeButton() const { return myQRButton_; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void setUpCapture();
    static void showCameraFailed();
    void buildOverlay();
    void scheduleLineTimer();
    void resetLine();
    void animateLine();
    void finishWith(const std::optional<std::string>& text, bool success);

    ScanResult result_;
    bool resultSent_ = false;
    int codeType_ = kQRCode;
    std::unique_ptr<CodeCamera> camera_;
    toolkit::ImageView* preview_ = nullptr;
    QWidget* windowBg_ = nullptr;
    toolkit::ImageView* windowImage_ = nullptr;
    QLabel* tipLabel_ = nullptr;
    toolkit::ImageView* scanLine_ = nullptr;
    toolkit::ImageView* bottomBar_ = nullptr;
    toolkit::ImageView* topBar_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QToolButton* photoButton_ = nullptr;
    QToolButton* flashButton_ = nullptr;
    QToolButton* myQRButton_ = nullptr;
    QToolButton* cancelButton_ = nullptr;
    base::TimerId lineTimer_ = 0;
    bool linePlaced_ = false;
};
