/*
 * A screen that plays a video message from a local path or, if that file is missing, after
 * downloading it from a URL. The path and URL are set through setVideoPath, setVideoUrl or
 * setMessageBody before viewDidLoad, which adds the save button, creates the movie player and
 * either plays the file or starts the download. The download runs on the global queue and its
 * result comes back on the main queue, where a shared alive flag and a QPointer both guard against
 * a destroyed controller. The loading indicator exists exactly while downloading, and saving is
 * refused during that time.
 */
#include "media/players/ZarvoVideoPlayerVC.h"

#include "media/library/PhotoAlbumWriter.h"
#include "media/platform/MediaSession.h"
#include "media/platform/MediaTexts.h"
#include "media/players/ZarvoMoviePlayer.h"

#include "im/file/SafeFileName.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Colors.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/GlobalQueue.h"
#include "base/HttpClient.h"
#include "base/MainQueue.h"

#include <QFileInfo>

ZarvoVideoPlayerVC::ZarvoVideoPlayerVC(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ZarvoVideoPlayerVC");
}

// The flag is shared with pending download callbacks; clearing it makes a reply that arrives later
// do nothing.
ZarvoVideoPlayerVC::~ZarvoVideoPlayerVC() { *alive_ = false; }

void ZarvoVideoPlayerVC::setVideoPath(const QString& path) {
    const QFileInfo info(path);
    // Example: "a/b/" is refused for its trailing slash, and a name that SafeFileName::checked
    // rejects is refused too; an existing folder is refused after that.
    const bool plain = !path.endsWith('/') && SafeFileName::checked(info.fileName().toStdString()).has_value();
    videoPath_ = plain && !info.isDir() ? path : QString();
}

void ZarvoVideoPlayerVC::setMessageBody(const std::string& json) {
    const base::Value body = PayloadJson::parseObject(json);
    // Gives an empty string for a missing key or a non-string value.
    auto text = [&](const char* key) {
        auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // Cleared first, so a body without a usable name leaves the path empty even if one was set
    // before.
    videoPath_.clear();
    if (auto folder = MediaSession::downloadFolder()) {
        // A path is set only when the download folder is known and SafeFileName::inFolder accepts
        // the name.
        if (auto path = SafeFileName::inFolder(*folder, text("FileName"))) videoPath_ = QString::fromStdString(*path);
    }
    const std::string url = text("FileUrl");
    // The URL is the file host, a slash and "FileUrl"; an empty "FileUrl" leaves the URL empty.
    videoUrl_ = url.empty() ? QString() : QString::fromStdString(MediaSession::fileHost() + "/" + url);
}

void ZarvoVideoPlayerVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    setTitle(QString::fromUtf8("小视频"));
    auto* save = new toolkit::BarButtonItem(MediaTexts::text("common_save"), [this] { saveBtnHandle(); });
    save->setObjectName("saveItem");
    navigationItem()->setRightBarButtonItem(save);
    // Created as a child of the view; layoutSubviews makes it fill the view.
    player_ = new ZarvoMoviePlayer(view());
    layoutSubviews();
    // Only a regular file is the cache: a folder (a message without a
    // name) is never played or replaced.
    if (!videoPath_.isEmpty() && QFileInfo(videoPath_).isFile()) {
        player_->setVideoPath(videoPath_);
        player_->play();
    } else if (!videoUrl_.isEmpty() && !videoPath_.isEmpty()) {
        startDownload();
    }
}

void ZarvoVideoPlayerVC::layoutSubviews() {
    if (player_) player_->setGeometry(0, 0, width(), height());
    // Centres the indicator: one 40 wide in a 320-wide view sits at x 140.
    if (loadingView_) loadingView_->move((width() - loadingView_->width()) / 2, (height() - loadingView_->height()) / 2);
}

void ZarvoVideoPlayerVC::startDownload() {
    loadingView_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::WhiteLarge, view());
    loadingView_->setObjectName("loadingView");
    loadingView_->startAnimating();
    loadingView_->show();
    layoutSubviews();
    // Copied out, so the background job reads none of the controller's members.
    const std::string url = videoUrl_.toStdString();
    const std::string path = videoPath_.toStdString();
    auto alive = alive_;
    QPointer<ZarvoVideoPlayerVC> self(this);
    base::GlobalQueue::shared()->async([url, path, alive, self] {
        // Written to a temporary file and renamed only on a successful reply.
        const base::HttpResponse response = base::HttpClient::shared().download(url, path);
        base::MainQueue::shared()->async([alive, self, ok = response.ok()] {
            // The alive flag covers destruction; the QPointer covers a deletion it reports as
            // null.
            if (!*alive || !self) return;
            // The indicator goes before the result is checked, so isDownloading turns false on
            // failure too, and nothing plays then.
            if (self->loadingView_) {
                self->loadingView_->deleteLater();
                self->loadingView_ = nullptr;
            }
            if (!ok) return;
            self->player_->setVideoPath(self->videoPath_);
            self->player_->play();
        });
    });
}

void ZarvoVideoPlayerVC::saveBtnHandle() { saveVideoForPath(videoPath_); }

void ZarvoVideoPlayerVC::saveVideoForPath(const QString& path) {
    // The writer is not called while downloading, and that case shows the same failure alert as a
    // refused save.
    const bool saved = !isDownloading() && PhotoAlbumWriter::saveVideo(path.toStdString());
    if (saved)
        (new toolkit::AlertView(QString::fromUtf8("保存成功！"), QString::fromUtf8("小视频已经保存到相册..."), nullptr,
                                QString::fromUtf8("确定")))
            ->show();
    else
        (new toolkit::AlertView(QString::fromUtf8("保存失败！"),
                                QString::fromUtf8("请到“设置->隐私->照片”中允许访问相册"), nullptr,
                                QString::fromUtf8("确定")))
            ->show();
}
