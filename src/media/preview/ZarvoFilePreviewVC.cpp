/*
 * Previews the file attached to a message, moving between the states not downloaded, downloading,
 * downloaded and not viewable. setMessage reads the address, name and size from the message body;
 * viewDidLoad turns the address into a path in the download folder and shows the file straight
 * away when a copy is already there. A download reports through callbacks guarded by a QPointer,
 * then showFile picks a viewer by file kind or falls back to a panel offering to open or copy the
 * file. setState keeps the bottom buttons, the progress bar and the download panel consistent, and
 * asking_ records which question an open alert is asking.
 */
#include "media/preview/ZarvoFilePreviewVC.h"

#include "media/controls/MediaButton.h"
#include "media/platform/MediaSession.h"
#include "media/players/ZarvoAudioPlayer.h"
#include "media/players/ZarvoMoviePlayer.h"
#include "media/preview/DocumentViews.h"
#include "media/preview/FileDownload.h"
#include "media/preview/PdfDocumentView.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ContactsScreens.h"
#include "general/categories/UIImageBrom.h"
#include "im/file/SafeFileName.h"
#include "im/model/Message.h"
#include "im/payloads/PayloadJson.h"

#include "toolkit/core/Animator.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/NavigationController.h"

#include "base/HttpClient.h"
#include "base/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <filesystem>

namespace {

// Bar background: white, with a half-point grey line across its top edge.
class TopLineView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(QRectF(0, 0, width(), 0.5), QColor(0xCC, 0xCC, 0xCC));
    }
};

// lines only decides word wrapping: more than one line wraps, one line does not.
QLabel* panelLabel(const QString& text, QWidget* parent, const QFont& font, const QColor& color, int lines) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(lines > 1);
    label->setStyleSheet(QString("color: %1; background: transparent;").arg(color.name()));
    return label;
}

// Characters an address may carry as they are; the rest is percent-escaped.
std::string escapedForUrl(const std::string& text) {
    // The second argument lists characters left unescaped. Keeping '%' leaves sequences that are
    // already escaped as they are, and keeping '/' keeps path separators, so "a b/c" becomes
    // "a%20b/c".
    return QUrl::toPercentEncoding(QString::fromStdString(text), "!#$&'()*+,/:;=?@[]~%-._").toStdString();
}

}  // namespace

ZarvoFilePreviewVC::ZarvoFilePreviewVC(QWidget* parent) : ZarvoViewController(parent) {
    setObjectName("ZarvoFilePreviewVC");
}

ZarvoFilePreviewVC::~ZarvoFilePreviewVC() {
    // Leaving cancels a running download and leaves no partial file.
    if (download_) download_->cancel();
}

// For "…/get?file=docs/a.pdf" the query value "docs/a.pdf" is cut down to "a.pdf" and then
// checked. Without a "file" item the decoded path is used, or the whole address when the path is
// empty, and only its last component is kept.
std::optional<std::string> ZarvoFilePreviewVC::fileNamefromUrl(const std::string& httpUrl) {
    const QUrl url(QString::fromStdString(httpUrl));
    const QUrlQuery query(url);
    if (query.hasQueryItem("file")) {
        const QString file = query.queryItemValue("file", QUrl::FullyDecoded);
        return SafeFileName::checked(QFileInfo(file).fileName().toStdString());
    }
    const std::string text = url.path(QUrl::FullyDecoded).toStdString();
    return SafeFileName::lastComponent(text.empty() ? httpUrl : text);
}

// A null message parses as an empty body, which leaves every field empty. A value that is not a
// string is kept as its JSON text, so a numeric FileSize of 1024 becomes "1024". The kind comes
// from the file name, not from the address.
void ZarvoFilePreviewVC::setMessage(std::shared_ptr<Message> message) {
    message_ = std::move(message);
    const base::Value body = PayloadJson::parseObject(message_ ? message_->message : std::string());
    auto text = [&](const char* key) {
        auto it = body.find(key);
        if (it == body.end()) return std::string();
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    httpUrl_ = text("HttpUrl");
    fileName_ = text("FileName");
    fileSize_ = text("FileSize");
    kind_ = FileKinds::kindOfFileName(fileName_);
}

// setMessage must run before this, because the path, the panel's name and size and the file kind
// all come from it. initBottomView and the download panel are created before setState, which uses
// both.
void ZarvoFilePreviewVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, Qt::white);
    setTitle(QString::fromUtf8("文件预览"));
    initBottomView();
    const auto folder = MediaSession::downloadFolder();
    const auto name = fileNamefromUrl(httpUrl_);
    // filePath_ stays empty when either the folder or a safe name is missing, and the download and
    // show steps test for that emptiness.
    if (folder && name) filePath_ = QString::fromStdString(*folder + "/" + *name);
    downloadView_ = makePanel(QString::fromUtf8("当前文件不支持在线浏览，请先下载文件。"));
    downloadView_->setObjectName("downloadView");
    // Only a regular file is a downloaded copy.
    if (!filePath_.isEmpty() && QFileInfo(filePath_).isFile()) {
        setState(State::Downloaded);
        showFile();
    } else {
        setState(State::NotDownloaded);
    }
    // Without a usable local name nothing can be downloaded.
    downLoadButton_->setEnabled(!filePath_.isEmpty());
    layoutSubviews();
}

// The progress bar counts in thousandths, from 0 to 1000. The progress background stays hidden
// until setState switches to Downloading.
void ZarvoFilePreviewVC::initBottomView() {
    bottomView_ = new TopLineView(view());
    bottomView_->setObjectName("bottomView");
    repeatButton_ = new MediaButton(QString::fromUtf8("转发"), bottomView_);
    repeatButton_->setObjectName("repeatButton");
    downLoadButton_ = new MediaButton(QString::fromUtf8("下载到本机"), bottomView_);
    downLoadButton_->setObjectName("downLoadButton");
    deleteButton_ = new MediaButton(QString::fromUtf8("从本机删除"), bottomView_);
    deleteButton_->setObjectName("deleteButton");
    for (MediaButton* b : {repeatButton_, downLoadButton_, deleteButton_}) {
        b->setFont(toolkit::Fonts::systemFont(15));
        b->setTitleColor(MediaButton::State::Disabled, toolkit::rgba(0xA1A1A1));
    }
    connect(repeatButton_, &QAbstractButton::clicked, this, [this] { onRepeatButton(); });
    connect(downLoadButton_, &QAbstractButton::clicked, this, [this] { onDownloadButton(); });
    connect(deleteButton_, &QAbstractButton::clicked, this, [this] { onDeleteButton(); });

    progressBgView_ = new TopLineView(view());
    progressBgView_->setObjectName("progressBgView");
    progressView_ = new QProgressBar(progressBgView_);
    progressView_->setObjectName("progressView");
    progressView_->setTextVisible(false);
    progressView_->setRange(0, 1000);
    progressView_->setStyleSheet("QProgressBar { background: #E0E0E0; border: none; }"
                                 "QProgressBar::chunk { background: #29B8E7; }");
    cancelDownButton_ = new MediaButton(progressBgView_);
    cancelDownButton_->setObjectName("cancelDownButton");
    cancelDownButton_->setImageNamed(MediaButton::State::Normal, "cancel_down.png");
    cancelDownButton_->setImageNamed(MediaButton::State::Highlighted, "cancel_down_pressed.png");
    connect(cancelDownButton_, &QAbstractButton::clicked, this, [this] { onCancelButton(); });
    progressBgView_->hide();
}

// Children are given object names so that layoutPanel can find them by name. They are made
// transparent to the mouse so that clicks fall through to the panel beneath them.
QWidget* ZarvoFilePreviewVC::makePanel(const QString& hint) {
    auto* panel = new QWidget(view());
    toolkit::setBackgroundColor(panel, Qt::white);
    auto* icon = new toolkit::ImageView(UIImageBrom::imageWithName(FileKinds::iconName(kind_)), panel);
    icon->setObjectName("fileIcon");
    auto* name = panelLabel(QString::fromStdString(fileName_), panel, toolkit::Fonts::boldSystemFont(14), Qt::black, 2);
    name->setObjectName("fileNameLabel");
    auto* size = panelLabel(QString::fromStdString(fileSize_), panel, toolkit::Fonts::boldSystemFont(12),
                            QColor(0xAA, 0xAA, 0xAA), 1);
    size->setObjectName("fileSizeLabel");
    auto* tip = panelLabel(hint, panel, toolkit::Fonts::boldSystemFont(12), Qt::black, 1);
    tip->setObjectName("hintLabel");
    for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(name), static_cast<QWidget*>(size),
                       static_cast<QWidget*>(tip)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->show();
    return panel;
}

// A panel's contents are centred on its width, which is the screen's only
// once the screen is laid out: placed again at every layout.
void ZarvoFilePreviewVC::layoutPanel(QWidget* panel) {
    // Children that a panel lacks are skipped, so the same layout serves both panels; only the
    // not-viewable panel has the two buttons. With W = 375 the icon starts at x = 157.5 and the
    // buttons at x = 87.5.
    const double W = panel->width();
    const auto place = [panel](const char* name, double x, double y, double w, double h) {
        if (auto* child = panel->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly)) toolkit::setFrame(child, x, y, w, h);
    };
    place("fileIcon", (W - 60) / 2, 100, 60, 60);
    place("fileNameLabel", 0, 170, W, 40);
    place("fileSizeLabel", 0, 220, W, 20);
    place("hintLabel", 0, 260, W, 20);
    place("openElsewhereButton", (W - 200) / 2, 300, 200, 36);
    place("saveCopyButton", (W - 200) / 2, 346, 200, 36);
}

// When the bars are hidden the viewer takes the full height; otherwise it stops 40 points above
// the bottom.
QRect ZarvoFilePreviewVC::viewerRect() const {
    return barsHidden_ ? QRect(0, 0, width(), height()) : QRect(0, 0, width(), height() - 40);
}

void ZarvoFilePreviewVC::layoutSubviews() {
    if (!bottomView_) return;
    const int W = width(), H = height();
    // Hiding the bars moves the bottom bar to y = H, just below the visible area, rather than
    // hiding the widget.
    const int barY = barsHidden_ ? H : H - 40;
    bottomView_->setGeometry(0, barY, W, 40);
    toolkit::setFrame(repeatButton_, 0, 0, W / 2.0, 40);
    toolkit::setFrame(downLoadButton_, W / 2.0, 0, W / 2.0, 40);
    // The delete and download buttons share the right half; setState shows only one of them at a
    // time.
    toolkit::setFrame(deleteButton_, W / 2.0, 0, W / 2.0, 40);
    progressBgView_->setGeometry(0, H - 40, W, 40);
    // The bar leaves room for the 40-point cancel button: with W = 375 the bar is 315 wide and the
    // button spans x 335 to 375.
    const double barW = W - 60;
    toolkit::setFrame(progressView_, 10, 19, barW, 2);
    toolkit::setFrame(cancelDownButton_, 10 + barW + 10, 0, 40, 40);
    for (QWidget* panel : {downloadView_, notViewableView_}) {
        if (!panel) continue;
        // Panels always stop 40 points above the bottom, whether or not the bars are hidden.
        panel->setGeometry(0, 0, W, H - 40);
        layoutPanel(panel);
    }
    if (viewer_) viewer_->setGeometry(viewerRect());
}

// Downloaded and NotViewable both show delete and hide download and the download panel.
// Downloading swaps the whole bottom bar for the progress bar and raises it above any viewer.
void ZarvoFilePreviewVC::setState(State state) {
    state_ = state;
    const bool have = state == State::Downloaded || state == State::NotViewable;
    const bool busy = state == State::Downloading;
    deleteButton_->setVisible(have);
    downLoadButton_->setVisible(!have);
    progressBgView_->setVisible(busy);
    bottomView_->setVisible(!busy);
    if (downloadView_) downloadView_->setVisible(!have);
    if (busy) progressBgView_->raise();
}

// deleteLater lets a widget still handling an event finish first, and clearing the fields stops
// later code from reaching the old widgets.
void ZarvoFilePreviewVC::removeViewers() {
    if (viewer_) viewer_->deleteLater();
    viewer_ = nullptr;
    if (notViewableView_) notViewableView_->deleteLater();
    notViewableView_ = nullptr;
}

void ZarvoFilePreviewVC::showFile() {
    removeViewers();
    QWidget* shown = nullptr;
    // hasFile_ decides autorotation. Audio turns it off, and so does the fallback to the
    // not-viewable panel.
    hasFile_ = true;
    switch (kind_) {
    case FileKind::Video: {
        auto* player = new ZarvoMoviePlayer(view());
        player->setVideoPath(filePath_);
        shown = player;
        break;
    }
    case FileKind::Audio: {
        hasFile_ = false;
        auto* player = new ZarvoAudioPlayer(view());
        player->setAudioPath(filePath_);
        player->setAudioName(QString::fromStdString(fileName_));
        player->play();
        shown = player;
        break;
    }
    case FileKind::Pdf: {
        auto* pdf = new PdfDocumentView(view());
        // A PDF that fails to load is deleted here and falls through to the not-viewable panel.
        if (pdf->load(filePath_)) shown = pdf;
        else delete pdf;
        break;
    }
    case FileKind::Image: shown = DocumentViews::imageView(filePath_, view()); break;
    case FileKind::Text: shown = DocumentViews::textView(filePath_, view()); break;
    case FileKind::Html: shown = DocumentViews::htmlView(filePath_, view()); break;
    case FileKind::Other: break;
    }
    if (!shown) {
        showNotViewable();
        return;
    }
    viewer_ = shown;
    viewer_->setGeometry(viewerRect());
    viewer_->show();
    // The viewer goes to the back so the bars, the progress bar and the panels stay above it.
    viewer_->lower();
    if (downloadView_) downloadView_->hide();
}

void ZarvoFilePreviewVC::showNotViewable() {
    hasFile_ = false;
    // state_ is set directly rather than through setState. Callers reach this only after
    // setState(Downloaded), which shows the same controls as NotViewable.
    state_ = State::NotViewable;
    notViewableView_ = makePanel(QString::fromUtf8("当前文件暂不支持浏览。"));
    notViewableView_->setObjectName("notViewableView");
    auto* open = new MediaButton(QString::fromUtf8("用其他应用打开"), notViewableView_);
    open->setObjectName("openElsewhereButton");
    auto* save = new MediaButton(QString::fromUtf8("保存到下载文件夹"), notViewableView_);
    save->setObjectName("saveCopyButton");
    for (MediaButton* b : {open, save}) {
        b->setFont(toolkit::Fonts::systemFont(15));
        b->setBackgroundColor(toolkit::rgba(0xF1F1F1));
        b->setCornerRadius(5);
        b->show();
    }
    connect(open, &QAbstractButton::clicked, this, [this] { askOpenElsewhere(); });
    connect(save, &QAbstractButton::clicked, this, [this] { askSaveCopy(); });
    // The panel is built after the screen's last layout, so it is placed here; later layouts place
    // it again.
    notViewableView_->setGeometry(0, 0, width(), height() - 40);
    layoutPanel(notViewableView_);
    notViewableView_->show();
    if (downloadView_) downloadView_->hide();
}

void ZarvoFilePreviewVC::askOpenElsewhere() {
    asking_ = Ask::OpenElsewhere;
    (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("用系统中的默认应用打开此文件吗？"), this,
                            QString::fromUtf8("取消"), {QString::fromUtf8("打开")}))
        ->show();
}

void ZarvoFilePreviewVC::askSaveCopy() {
    asking_ = Ask::SaveCopy;
    (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("把此文件保存到下载文件夹吗？"), this,
                            QString::fromUtf8("取消"), {QString::fromUtf8("保存")}))
        ->show();
}

// asking_ is cleared before anything else, so a second answer does nothing. Index 1 is the single
// confirm button; cancel and any other index end here.
void ZarvoFilePreviewVC::alertViewClickedButtonAtIndex(toolkit::AlertView&, int index) {
    const Ask asked = asking_;
    asking_ = Ask::None;
    if (index != 1) return;
    if (asked == Ask::OpenElsewhere) {
        toolkit::UrlOpener::openURL(QUrl::fromLocalFile(filePath_));
    } else if (asked == Ask::SaveCopy) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (folder.isEmpty()) folder = QDir::homePath() + "/Downloads";
        QDir().mkpath(folder);
        const QFileInfo source(filePath_);
        QString target = folder + "/" + source.fileName();
        // Picks the first free name: when "report.pdf" exists the copy becomes "report (2).pdf",
        // then "report (3).pdf", and so on.
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = folder + "/" + source.completeBaseName() + QString(" (%1).").arg(n) + source.suffix();
        const bool ok = QFile::copy(filePath_, target);
        (new toolkit::AlertView(QString::fromUtf8("提示"),
                                ok ? QString::fromUtf8("已保存到%1").arg(target) : QString::fromUtf8("保存失败"),
                                nullptr, QString::fromUtf8("确定")))
            ->show();
    }
}

void ZarvoFilePreviewVC::mouseReleaseEvent(QMouseEvent*) { showUI(); }

// An audio player leaves the bars as they are. Otherwise each tap flips the navigation bar, copies
// its new state into barsHidden_ and lays the screen out again, which moves the bottom bar and
// resizes the viewer.
void ZarvoFilePreviewVC::showUI() {
    if (kind_ == FileKind::Audio && viewer_) return;
    toolkit::NavigationController* nav = navigationController();
    if (!nav) return;
    nav->setNavigationBarHidden(!nav->isNavigationBarHidden(), true);
    barsHidden_ = nav->isNavigationBarHidden();
    layoutSubviews();
}

void ZarvoFilePreviewVC::onDownloadButton() {
    // A second tap during a download, or a screen with no local path, does nothing.
    if (filePath_.isEmpty() || download_) return;
    setState(State::Downloading);
    // The range is reset because an earlier reply without a length may have left the bar
    // indefinite.
    progressView_->setRange(0, 1000);
    progressView_->setValue(0);
    const std::string url = MediaSession::fileHost() + "/" + escapedForUrl(httpUrl_);
    // The callbacks can arrive after the screen is gone; the QPointer then reads null and they do
    // nothing.
    QPointer<ZarvoFilePreviewVC> self(this);
    FileDownload::Handlers handlers;
    handlers.progress = [self](int64_t written, int64_t expected) {
        if (self) self->showProgress(written, expected);
    };
    handlers.finished = [self](bool ok) {
        if (self) self->finishDownload(ok);
    };
    download_ = FileDownload::start(url, filePath_.toStdString(), handlers);
}

void ZarvoFilePreviewVC::showProgress(int64_t written, int64_t expected) {
    if (expected <= 0) {
        progressView_->setRange(0, 0);  // no length given: indefinite progress
        return;
    }
    progressView_->setRange(0, 1000);
    // Thousandths written, capped at 1000: 512 bytes of 2048 gives 250, and a reply longer than
    // announced stops at 1000.
    progressView_->setValue(static_cast<int>(std::min<int64_t>(1000, written * 1000 / expected)));
}

void ZarvoFilePreviewVC::finishDownload(bool ok) {
    // Releasing the handle first lets onDownloadButton start a new download.
    download_.reset();
    if (!ok) {
        // The partial file is gone already: back to the download button.
        progressView_->setRange(0, 1000);
        progressView_->setValue(0);
        setState(State::NotDownloaded);
        (new toolkit::AlertView(QString::fromUtf8("提示"), QString::fromUtf8("文件下载失败，请稍后重试。"), nullptr,
                                QString::fromUtf8("确定")))
            ->show();
        return;
    }
    progressView_->setRange(0, 1000);
    progressView_->setValue(1000);
    setState(State::Downloaded);
    showFile();
    // Other parts of the app learn which message now has its file; the id is empty when there is
    // no message.
    base::NotificationCenter::defaultCenter().postOnMain(kNotifyDownloadFileComplete,
                                                         message_ ? message_->messageId() : std::string());
}

// The handle is cancelled and then released, so finishDownload has nothing left to finish and the
// download button can start again.
void ZarvoFilePreviewVC::onCancelButton() {
    if (download_) {
        download_->cancel();
        download_.reset();
    }
    // Only a regular file of the download folder is removed.
    if (!filePath_.isEmpty() && QFileInfo(filePath_).isFile()) QFile::remove(filePath_);
    progressView_->setRange(0, 1000);
    progressView_->setValue(0);
    setState(State::NotDownloaded);
}

void ZarvoFilePreviewVC::onDeleteButton() {
    // The movie player is stopped before its file is removed.
    if (auto* movie = qobject_cast<ZarvoMoviePlayer*>(viewer_.data())) movie->stop();
    progressView_->setValue(0);
    // A symbolic link is left in place; only a regular file is removed.
    if (!filePath_.isEmpty() && QFileInfo(filePath_).isFile() && !QFileInfo(filePath_).isSymLink())
        QFile::remove(filePath_);
    removeViewers();
    hasFile_ = false;
    setState(State::NotDownloaded);
    // The download panel reappears even when setState showed it already, so the screen returns to
    // its first look.
    downloadView_->show();
}

void ZarvoFilePreviewVC::onRepeatButton() {
    // The picker is kept in a member so that it outlives this call while the selection screen is
    // shown; without one, nothing happens.
    forwardPicker_ = ContactsScreens::shared().makeContactSelection();
    if (!forwardPicker_) return;
    forwardPicker_->setMessage(message_);
    forwardPicker_->setDelegate(this);
    presentViewController(new ZarvoNavController(forwardPicker_->screen()), true);
}
