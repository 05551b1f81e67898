#pragma once
#include "app/navigation/ZarvoViewController.h"

#include <QString>

#include <memory>

class ZarvoMoviePlayer;
namespace toolkit {
class ActivityIndicatorView;
}

// "小视频": plays a video message. The local copy is played at once; without
// one the file is downloaded first (into a temporary file, kept only when
// the server answered with success) and then played. The video can be
// saved into the photos library.
class ZarvoVideoPlayerVC : public ZarvoViewController {
    Q_OBJECT
public:
    explicit ZarvoVideoPlayerVC(QWidget* parent = nullptr);
    ~ZarvoVideoPlayerVC() override;

    // Where the video lives or goes, and where to fetch it. A path of the
    // download folder joined with a name that is not one plain file name is
    // refused (empty): nothing is downloaded or played then.
    // A folder, or a path whose last part is no plain file name, is refused.
    void setVideoPath(const QString& path);
    void setVideoUrl(const QString& url) { videoUrl_ = url; }
    const QString& videoPath() const { return videoPath_; }
    const QString& videoUrl() const { return videoUrl_; }
    // Both from a video message's body ("FileName", "FileUrl"); the path is
    // empty when "FileName" is missing or is not a plain file name.
    void setMessageBody(const std::string& json);

    ZarvoMoviePlayer* player() const { return player_; }
    bool isDownloading() const { return loadingView_ != nullptr; }
    void saveBtnHandle();
    void saveVideoForPath(const QString& path);

    int supportedInterfaceOrientations() const override { return kMaskAll; }
    bool shouldAutorotateToInterfaceOrientation(int) const override { return true; }

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;

private:
    void startDownload();

    QString videoPath_;
    QString videoUrl_;
    ZarvoMoviePlayer* player_ = nullptr;
    toolkit::ActivityIndicatorView* loadingView_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
