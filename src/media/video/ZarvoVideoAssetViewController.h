#pragma once
#include "app/navigation/ZarvoViewController.h"

#include "media/pickers/photos/ZRPHImagePickerController.h"

#include "toolkit/alerts/AlertView.h"

#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class MediaButton;
class MediaPlayer;
class VideoExportSession;
class VideoView;
class ZRPHImagePickerController;

// What a compressed video hands over: its file, first frame, size text and
// duration (the keys "VideoOutPath", "ThumbImage", "FileSizeStr",
// "VideoDuration" of the older picker's video result).
struct CompressedVideo {
    std::string videoOutPath;
    QImage thumbImage;
    std::string fileSizeStr;
    float videoDuration = 0;
};

// The video screen of the pickers: plays the tapped video full screen with
// "取消", play/pause and "选择"; "选择" compresses it to the download folder
// (video_yyyyMMddHHmmss.mp4) and asks whether to send it with its size.
// Sending gives the photos picker the file as its video path and finishes
// the pick; the older picker's path hands the video to `onVideoPicked`.
class ZarvoVideoAssetViewController : public ZarvoViewController, public toolkit::AlertViewDelegate {
    Q_OBJECT
public:
    explicit ZarvoVideoAssetViewController(QWidget* parent = nullptr);
    ~ZarvoVideoAssetViewController() override;

    void setVideoAsset(const std::string& path) { videoAsset_ = path; }
    const std::string& videoAsset() const { return videoAsset_; }
    void setPicker(ZRPHImagePickerController* picker) { picker_ = picker; }
    void setVideoDuration(float seconds) { videoDuration_ = seconds; }
    // Where a confirmed video goes when no photos picker was given.
    std::function<void(const CompressedVideo&)> onVideoPicked;

    MediaPlayer* player();
    VideoView* contentView() const { return contentView_; }
    MediaButton* playButton() const { return playButton_; }
    bool isCompressing() const { return progressBox_ != nullptr; }
    const CompressedVideo& lastCompressed() const { return compressed_; }

    void onPlayOrPause();
    void onCancel();
    void onOk();
    static double getFileSize(const std::string& path);
    // The compressed file for a tap at `secondsSince1970` (local time).
    static std::string outputPathForTime(const std::string& folder, double secondsSince1970);

    void alertViewClickedButtonAtIndex(toolkit::AlertView& alert, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void layoutSubviews() override;

private:
    void exportFinished();
    void handOver();

    std::string videoAsset_;
    QPointer<ZRPHImagePickerController> picker_;
    float videoDuration_ = 0;
    QPointer<MediaPlayer> player_;
    VideoView* contentView_ = nullptr;
    QWidget* bottomView_ = nullptr;
    MediaButton* playButton_ = nullptr;
    MediaButton* cancelButton_ = nullptr;
    MediaButton* okButton_ = nullptr;
    QWidget* progressBox_ = nullptr;
    std::shared_ptr<VideoExportSession> session_;
    CompressedVideo compressed_;
};
