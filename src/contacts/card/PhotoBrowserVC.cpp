/*
 * Shows one photo, fetched from url_, full-screen on black. viewDidLoad starts a spinner and
 * downloads on a background queue, passing 30 to the manager's HTTP get. The body is decoded only
 * for a status-200 reply with no error. The result goes back to show on the main queue. "保存"
 * writes a loaded photo as JPEG to the Pictures folder, and "完成" dismisses the screen and then
 * runs onFinished_.
 */
#include "contacts/card/PhotoBrowserVC.h"

#include "contacts/common/ContactsIm.h"

#include "im/manager/KX_IMManager.h"

#include "toolkit/core/Colors.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/BarButtonItem.h"
#include "toolkit/screens/NavigationItem.h"

#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

#include <QDateTime>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>

PhotoBrowserVC::PhotoBrowserVC(std::string url, QWidget* parent) : ZarvoViewController(parent), url_(std::move(url)) {
    setObjectName("PhotoBrowserVC");
}

void PhotoBrowserVC::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(this, Qt::black);
    navigationItem()->setLeftBarButtonItem(new toolkit::BarButtonItem(QStringLiteral("完成"), [this] { finish(); }));
    navigationItem()->setRightBarButtonItem(new toolkit::BarButtonItem(QStringLiteral("保存"), [this] { savePhoto(); }));
    imageView_ = new toolkit::ImageView(view());
    imageView_->setObjectName("photoView");
    imageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    spinner_ = new toolkit::ActivityIndicatorView(toolkit::ActivityIndicatorView::Style::WhiteLarge, view());
    spinner_->setHidesWhenStopped(true);
    spinner_->startAnimating();
    layoutSubviews();
    // The guarded pointer lets the main-queue callback skip show if the controller is gone before
    // the download ends.
    QPointer<PhotoBrowserVC> self(this);
    const std::string url = url_;
    base::GlobalQueue::shared()->async([self, url] {
        auto manager = ContactsIm::manager();
        const base::HttpResponse reply = manager ? manager->http().get(url, 30) : base::HttpResponse{};
        QImage image;
        // A failed request, a non-200 status or an undecodable body leaves the image null; show
        // still runs, so the spinner stops either way.
        if (reply.error.empty() && reply.status == 200) image.loadFromData(QByteArray::fromStdString(reply.body));
        base::MainQueue::shared()->async([self, image] {
            if (self) self->show(image);
        });
    });
}

void PhotoBrowserVC::show(const QImage& image) {
    photo_ = image;
    spinner_->stopAnimating();
    if (image.isNull()) BLOG(Info, "the photo did not load");
    imageView_->setImage(image);
}

void PhotoBrowserVC::layoutSubviews() {
    // Layout can run before viewDidLoad has made the views.
    if (!imageView_) return;
    imageView_->setGeometry(0, 0, width(), height());
    const QSize s = spinner_->sizeHint();
    spinner_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void PhotoBrowserVC::savePhoto() {
    // Nothing is saved until a photo has loaded.
    if (photo_.isNull()) return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    // The name carries the time to the second, so two saves within the same second get the same
    // name.
    const QString name = QStringLiteral("zarvo-%1.jpg").arg(QDateTime::currentDateTime().toString("yyyyMMddHHmmss"));
    photo_.save(folder + "/" + name, "JPEG", 90);
}

void PhotoBrowserVC::finish() {
    // The callback is copied to a local before dismissing, and that copy is what runs afterwards.
    std::function<void()> finished = onFinished_;
    dismissViewControllerAnimated(false);
    if (finished) finished();
}
