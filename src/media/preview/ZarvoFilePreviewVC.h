#pragma once
#include "media/preview/FileKind.h"

#include "app/navigation/ZarvoViewController.h"
#include "app/seams/ContactSelection.h"
#include "toolkit/alerts/AlertView.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class FileDownload;
class Message;
class MediaButton;
class QLabel;
class QProgressBar;

// "文件预览": one received file message. It downloads the file into the
// download folder and shows it in place: video in the movie player, audio in
// the audio player, pictures, PDF, text and source files, HTML without
// scripts; any other kind offers saving it and opening it with the desktop's
// application, each after asking. It can forward the message or delete the
// local copy. A failed download says so and leaves the screen as it was
// before, so the download button tries again.
class ZarvoFilePreviewVC : public ZarvoViewController,
                           public toolkit::AlertViewDelegate,
                           public ContactSelectionViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kNotifyDownloadFileComplete = "kNotifyDownloadFileComplete";
    enum class State { NotDownloaded, Downloading, Downloaded, NotViewable };

    explicit ZarvoFilePreviewVC(QWidget* parent = nullptr);
    ~ZarvoFilePreviewVC() override;

    void setMessage(std::shared_ptr<Message> message);
    // The local name of "HttpUrl": the query's "file" parameter's last path
    // component, else the address's last component; nothing when that is
    // not one plain file name (empty, ".", "..", separators, NUL).
    static std::optional<std::string> fileNamefromUrl(const std::string& httpUrl);

    State state() const { return state_; }
    const QString& filePath() const { return filePath_; }
    FileKind fileKind() const { return kind_; }
    bool hasFile() const { return hasFile_; }
    QWidget* viewer() const { return viewer_; }
    QProgressBar* progressView() const { return progressView_; }

    // The progress bar for bytes written of a reply of `expected` bytes
    // (0: no length given, shown as indefinite progress).
    void showProgress(int64_t written, int64_t expected);
    void showUI();
    void onRepeatButton();
    void onDownloadButton();
    void onDeleteButton();
    void onCancelButton();

    int supportedInterfaceOrientations() const override { return kMaskAll; }
    bool shouldAutorotate() const override { return hasFile_; }
    bool shouldAutorotateToInterfaceOrientation(int orientation) const override {
        return orientation == kPortrait || hasFile_;
    }

    void alertViewClickedButtonAtIndex(toolkit::AlertView& alert, int buttonIndex) override;

protected:
    void viewDidLoad() override;
    void layoutSubviews() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void initBottomView();
    QWidget* makePanel(const QString& hint);
    static void layoutPanel(QWidget* panel);
    void showFile();
    void showNotViewable();
    void setState(State state);
    void removeViewers();
    void finishDownload(bool ok);
    QRect viewerRect() const;
    void askOpenElsewhere();
    void askSaveCopy();

    std::shared_ptr<Message> message_;
    std::unique_ptr<ContactSelection> forwardPicker_;
    std::string httpUrl_, fileName_, fileSize_;
    QString filePath_;
    FileKind kind_ = FileKind::Other;
    State state_ = State::NotDownloaded;
    bool hasFile_ = false;
    bool barsHidden_ = false;
    std::shared_ptr<FileDownload> download_;
    QWidget* downloadView_ = nullptr;
    QWidget* notViewableView_ = nullptr;
    QWidget* bottomView_ = nullptr;
    MediaButton* repeatButton_ = nullptr;
    MediaButton* downLoadButton_ = nullptr;
    MediaButton* deleteButton_ = nullptr;
    QWidget* progressBgView_ = nullptr;
    QProgressBar* progressView_ = nullptr;
    MediaButton* cancelDownButton_ = nullptr;
    QPointer<QWidget> viewer_;
    enum class Ask { None, OpenElsewhere, SaveCopy } asking_ = Ask::None;
};
