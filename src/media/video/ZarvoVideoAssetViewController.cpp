/*
 * Shows one video file full screen with play/pause and two buttons, and compresses it on request.
 * player() creates the MediaPlayer on first use; viewDidLoad builds the views and layoutSubviews
 * places them. onOk shows a progress box and starts a VideoExportSession. On the main queue,
 * exportFinished fills compressed_ from the output file and asks through an alert whether to send.
 * alertViewClickedButtonAtIndex then hands the result to the picker or to onVideoPicked, saving it
 * to the album first if that button was chosen.
 */
#include "media/video/ZarvoVideoAssetViewController.h"

#include "media/controls/MediaButton.h"
#include "media/imaging/StringTransformTools.h"
#include "media/library/PhotoAlbumWriter.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/platform/MediaSession.h"
#include "media/players/MediaPlayer.h"
#include "media/players/VideoView.h"
#include "media/video/VideoExportSession.h"
#include "media/video/VideoFileInfo.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/DelayedCalls.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/screens/NavigationController.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

ZarvoVideoAssetViewController::ZarvoVideoAssetViewController(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ZarvoVideoAssetViewController");
}

ZarvoVideoAssetViewController::~ZarvoVideoAssetViewController() {
    // player_ is a QPointer, so a player already deleted is skipped.
    if (player_) player_->pause();
}

MediaPlayer* ZarvoVideoAssetViewController::player() {
    if (!player_) {
        player_ = new MediaPlayer(QString::fromStdString(videoAsset_), this);
        // At the end the button shows play again and the video is rewound, so the next tap plays
        // from the start.
        connect(player_, &MediaPlayer::didPlayToEnd, this, [this] {
            playButton_->setImageNamed(MediaButton::State::Normal, "short_video_preview_play@2x.png");
            playButton_->setImageNamed(MediaButton::State::Highlighted, "short_video_preview_play@2x.png");
            player_->pause();
            player_->seekToTime(0);
        });
    }
    return player_;
}

void ZarvoVideoAssetViewController::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, Qt::black);
    contentView_ = new VideoView(view());
    // Calling player() here creates the player before the first layout.
    contentView_->setPlayerLayer(player()->videoSink());
    bottomView_ = new QWidget(view());
    bottomView_->setObjectName("bottomView");
    // The bar is black at 90% opacity.
    toolkit::setBackgroundColor(bottomView_, QColor(0, 0, 0, static_cast<int>(0.9 * 255)));
    playButton_ = new MediaButton(bottomView_);
    playButton_->setObjectName("playButton");
    playButton_->setImageNamed(MediaButton::State::Normal, "short_video_preview_play@2x.png");
    connect(playButton_, &QAbstractButton::clicked, this, [this] { onPlayOrPause(); });
    cancelButton_ = new MediaButton(QString::fromUtf8("取消"), bottomView_);
    cancelButton_->setObjectName("cancelButton");
    cancelButton_->setTitleColor(MediaButton::State::Normal, Qt::white);
    cancelButton_->setFont(toolkit::Fonts::systemFont(16));
    connect(cancelButton_, &QAbstractButton::clicked, this, [this] { onCancel(); });
    okButton_ = new MediaButton(QString::fromUtf8("选择"), bottomView_);
    okButton_->setObjectName("okButton");
    okButton_->setTitleColor(MediaButton::State::Normal, Qt::white);
    okButton_->setFont(toolkit::Fonts::systemFont(16));
    connect(okButton_, &QAbstractButton::clicked, this, [this] { onOk(); });
    layoutSubviews();
}

void ZarvoVideoAssetViewController::layoutSubviews() {
    if (!contentView_) return;
    // The bar takes the bottom 70 points. On a 375-wide view, the play button sits at x 172.5 and
    // the right button at x 315.
    const double W = width(), H = height();
    toolkit::setFrame(contentView_, 0, 0, W, H);
    toolkit::setFrame(bottomView_, 0, H - 70, W, 70);
    toolkit::setFrame(playButton_, (W - 30) / 2, 20, 30, 30);
    toolkit::setFrame(cancelButton_, 10, 23, 50, 24);
    toolkit::setFrame(okButton_, W - 60, 23, 50, 24);
    // The progress box, when present, is a centred 150 x 40.
    if (progressBox_) toolkit::setFrame(progressBox_, (W - 150) / 2, (H - 40) / 2, 150, 40);
}

void ZarvoVideoAssetViewController::viewWillAppear(bool animated) {
    if (navigationController()) navigationController()->setNavigationBarHidden(true, animated);
}

void ZarvoVideoAssetViewController::viewWillDisappear(bool animated) {
    if (navigationController()) navigationController()->setNavigationBarHidden(false, animated);
}

void ZarvoVideoAssetViewController::onPlayOrPause() {
    MediaPlayer* p = player();
    // Rate 0 means paused and 1 playing; any other rate leaves both player and button as they are.
    if (p->rate() == 0) {
        playButton_->setImageNamed(MediaButton::State::Normal, "short_video_preview_pause@2x.png");
        playButton_->setImageNamed(MediaButton::State::Highlighted, "short_video_preview_pause@2x.png");
        p->play();
    } else if (p->rate() == 1) {
        p->pause();
        playButton_->setImageNamed(MediaButton::State::Normal, "short_video_preview_play@2x.png");
        playButton_->setImageNamed(MediaButton::State::Highlighted, "short_video_preview_play@2x.png");
    }
}

void ZarvoVideoAssetViewController::onCancel() {
    // The empty check keeps pop_back from running on an empty list.
    if (picker_ && !picker_->selectedAssets().empty()) picker_->selectedAssets().pop_back();
    if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

double ZarvoVideoAssetViewController::getFileSize(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return -1;
    // -1 marks a missing file; otherwise the result is the size in bytes.
    return static_cast<double>(static_cast<float>(info.size()));
}

std::string ZarvoVideoAssetViewController::outputPathForTime(const std::string& folder, double secondsSince1970) {
    // Seconds become milliseconds and are formatted in local time, so two taps within the same
    // second yield the same path.
    const QString stamp = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(secondsSince1970 * 1000))
                              .toLocalTime()
                              .toString("yyyyMMddHHmmss");
    return folder + "/video_" + stamp.toStdString() + ".mp4";
}

void ZarvoVideoAssetViewController::onOk() {
    // progressBox_ is the busy flag, so a second tap while compressing does nothing.
    if (progressBox_) return;
    const auto folder = MediaSession::downloadFolder();
    progressBox_ = new QWidget(view());
    progressBox_->setObjectName("progressBox");
    toolkit::setBackgroundColor(progressBox_, QColor(0, 0, 0, 128));
    toolkit::setCornerRadius(progressBox_, 5);
    auto* spinner = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::White, progressBox_);
    toolkit::setFrame(spinner, 10, 0, 40, 40);
    spinner->startAnimating();
    auto* label = new QLabel(QString::fromUtf8("正在压缩..."), progressBox_);
    label->setFont(toolkit::Fonts::boldSystemFont(16));
    label->setStyleSheet("color: white; background: transparent;");
    toolkit::setFrame(label, 50, 10, 100, 20);
    progressBox_->show();
    layoutSubviews();
    // The download folder is used when MediaSession gives one; otherwise the system temp folder is
    // used.
    const std::string out = outputPathForTime(folder ? *folder : QDir::tempPath().toStdString(),
                                              QDateTime::currentMSecsSinceEpoch() / 1000.0);
    session_ = VideoExportSession::create(videoAsset_, out);
    // The completion checks this QPointer, so a screen deleted during the export is not touched.
    QPointer<ZarvoVideoAssetViewController> self(this);
    session_->exportAsynchronouslyWithCompletionHandler([self] {
        if (self) self->exportFinished();
    });
}

void ZarvoVideoAssetViewController::exportFinished() {
    if (progressBox_) {
        // The box is cleared first, for every status, so isCompressing turns false and another tap
        // can start a new export.
        progressBox_->deleteLater();
        progressBox_ = nullptr;
    }
    const auto status = session_->status();
    // A failure shows the exporter's error text; a cancelled export ends silently.
    if (status == VideoExportSession::Status::Failed) {
        (new toolkit::AlertView(QString::fromUtf8("提示"),
                                QString::fromUtf8("压缩失败{%1}").arg(QString::fromStdString(session_->errorDescription())),
                                nullptr, QString::fromUtf8("确定")))
            ->show();
        return;
    }
    if (status != VideoExportSession::Status::Completed) return;
    compressed_.videoOutPath = session_->outputPath();
    compressed_.thumbImage = VideoFileInfo::firstFrame(compressed_.videoOutPath);
    compressed_.fileSizeStr = StringTransformTools::CapacityTransformStrWithSize(
        static_cast<int64_t>(getFileSize(compressed_.videoOutPath)));
    // A duration given by the caller wins; otherwise it is read from the compressed file, which
    // yields a negative value if the file is unreadable.
    compressed_.videoDuration = videoDuration_ > 0 ? videoDuration_
                                                   : static_cast<float>(VideoFileInfo::duration(compressed_.videoOutPath));
    // The photos picker gets the path now, before the user answers the alert.
    if (picker_) picker_->setVideoPath(compressed_.videoOutPath);
    auto* alert = new toolkit::AlertView(
        QString::fromUtf8("提示"),
        QString::fromUtf8("压缩视频后的大小为%1,确定要发送吗？").arg(QString::fromStdString(compressed_.fileSizeStr)),
        this, QString::fromUtf8("取消"), {QString::fromUtf8("直接发送"), QString::fromUtf8("保存相册并发送")});
    alert->setObjectName("ZRVideoAlertView");
    alert->show();
}

void ZarvoVideoAssetViewController::handOver() {
    // The photos picker takes precedence over onVideoPicked; with neither set, nothing is handed
    // over.
    if (picker_) {
        picker_->finishPickingAssets();
    } else if (onVideoPicked) {
        onVideoPicked(compressed_);
    }
}

void ZarvoVideoAssetViewController::alertViewClickedButtonAtIndex(toolkit::AlertView&, int index) {
    // Index 1 sends at once. Index 2 saves to the album, sends, then reports whether saving
    // worked. Any other index does nothing.
    if (index == 1) {
        handOver();
    } else if (index == 2) {
        const bool saved = PhotoAlbumWriter::saveVideo(compressed_.videoOutPath);
        handOver();
        if (saved)
            (new toolkit::AlertView(QString::fromUtf8("保存成功！"), QString::fromUtf8("小视频已经保存到相册..."),
                                    nullptr, QString::fromUtf8("确定")))
                ->show();
        else
            (new toolkit::AlertView(QString::fromUtf8("保存失败！"),
                                    QString::fromUtf8("请到“设置->隐私->照片”中允许访问相册"), nullptr,
                                    QString::fromUtf8("确定")))
                ->show();
    }
}
