/*
 * Shows a list of picture paths one at a time in a full-screen viewer. viewDidLoad builds the
 * image view, the page label and two arrow buttons, then shows the starting index. The buttons,
 * the arrow keys and setCurrentIndex move only within the list, and show() updates the label, the
 * arrows and the picture. A web address is looked up in the data controller's resource cache and
 * otherwise downloaded, decoded and saved; any other path is loaded as a file. close() calls the
 * finish callback once.
 */
#include "chat/notices/NoticePhotoBrowser.h"

#include "general/controls/NSURLConnBlock.h"
#include "im/KX_DataController.h"

#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageBundle.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace {
constexpr const char* kBrowserFailedPicture = "aio_ogactivity_fail@2x.png";
}

NoticePhotoBrowser::NoticePhotoBrowser(QStringList imagePaths, int currentIndex, QWidget* parent)
    : ZarvoViewController(parent), paths_(std::move(imagePaths)), current_(currentIndex) {
    setObjectName("photoBrowser");
    setFocusPolicy(Qt::StrongFocus);
}

void NoticePhotoBrowser::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), Qt::black);
    imageView_ = new toolkit::ImageView(view());
    imageView_->setObjectName("photoView");
    imageView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    // The image view lets the mouse through, so a tap on the picture reaches the browser's own
    // mouseReleaseEvent and closes it.
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pageLabel_ = new QLabel(view());
    pageLabel_->setObjectName("pageLabel");
    pageLabel_->setAlignment(Qt::AlignCenter);
    pageLabel_->setFont(toolkit::Fonts::systemFont(15));
    QPalette palette = pageLabel_->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    pageLabel_->setPalette(palette);
    const QString style = "QPushButton { color: white; background: rgba(255,255,255,40); border: none; border-radius: 18px; }";
    previous_ = new QPushButton(QString::fromUtf8("‹"), view());
    previous_->setObjectName("previousPhoto");
    next_ = new QPushButton(QString::fromUtf8("›"), view());
    next_->setObjectName("nextPhoto");
    for (QPushButton* button : {previous_, next_}) {
        button->setStyleSheet(style);
        button->setFont(toolkit::Fonts::boldSystemFont(24));
        // The buttons never take focus, so the browser keeps the strong focus set in its
        // constructor and the arrow keys keep reaching keyPressEvent.
        button->setFocusPolicy(Qt::NoFocus);
    }
    connect(previous_, &QPushButton::clicked, this, [this] { setCurrentIndex(current_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { setCurrentIndex(current_ + 1); });
    // show() leaves the picture alone until imageView_ exists, so an index set before loading
    // takes effect only here.
    show(current_);
}

void NoticePhotoBrowser::layoutSubviews() {
    // Layout can run before viewDidLoad has built the children; nothing is placed until then.
    if (!imageView_) return;
    const double w = view()->width();
    const double h = view()->height();
    // The picture fills the width between a 40-high top margin and the bottom 60, where the label
    // sits: on a 600-high view the picture spans y 40 to 540 and the label y 550 to 580.
    toolkit::setFrame(imageView_, QRectF(0, 40, w, h - 100));
    toolkit::setFrame(pageLabel_, QRectF(0, h - 50, w, 30));
    toolkit::setFrame(previous_, QRectF(10, h / 2 - 18, 36, 36));
    toolkit::setFrame(next_, QRectF(w - 46, h / 2 - 18, 36, 36));
}

void NoticePhotoBrowser::setCurrentIndex(int index) {
    // A move out of range is ignored, so the arrows and keys stop at the first and last picture
    // instead of wrapping.
    if (index < 0 || index >= numberOfPhotos()) return;
    show(index);
}

QImage NoticePhotoBrowser::currentImage() const { return imageView_ ? imageView_->image() : QImage(); }

void NoticePhotoBrowser::show(int index) {
    current_ = index;
    if (!imageView_) return;
    // Label and arrows change before the range check: index 2 of 5 reads "3 / 5" with both arrows
    // visible, and the last index hides the next arrow.
    pageLabel_->setText(QString("%1 / %2").arg(index + 1).arg(numberOfPhotos()));
    previous_->setVisible(index > 0);
    next_->setVisible(index + 1 < numberOfPhotos());
    if (index < 0 || index >= numberOfPhotos()) return;
    const QString path = paths_[index];
    if (path.startsWith("http")) {
        // The address as one URL, whatever it holds.
        const std::string url = QUrl::fromUserInput(path).toString(QUrl::FullyEncoded).toStdString();
        const QImage cached = KX_DataController::getInstance().getResourceImage<QImage>(url);
        if (!cached.isNull()) {
            imageView_->setImage(cached);
            return;
        }
        // The previous picture is cleared while the download runs, so it never shows under the new
        // page number.
        imageView_->setImage(QImage());
        QPointer<NoticePhotoBrowser> self(this);
        NSURLConnBlock::requestImageWithUrlStr(url, [self, index, url](const std::optional<base::Value>& result) {
            // The reply is dropped if the browser was deleted or the user has moved to another
            // picture, so a slow download cannot replace the picture now shown.
            if (!self || self->current_ != index) return;
            QImage picture;
            if (result && result->contains("ResultData")) {
                const base::Bytes& data = result->at("ResultData").get_binary();
                const std::string bytes(data.begin(), data.end());
                picture = toolkit::ImageCodec::decode(QByteArray::fromStdString(bytes));
                // Only bytes that decode to a picture are saved under the URL, so the next visit
                // finds them through getResourceImage.
                if (!picture.isNull()) KX_DataController::getInstance().saveResourceWithFileName(url, bytes);
            }
            // A failed request, a reply without ResultData or undecodable data all end in the
            // failed-picture artwork.
            self->imageView_->setImage(picture.isNull() ? toolkit::ImageBundle::shared().image(kBrowserFailedPicture)
                                                        : picture);
        });
        return;
    }
    // Any path not starting with "http" is read as a local file; one that does not load shows the
    // failed artwork.
    QImage local(path);
    imageView_->setImage(local.isNull() ? toolkit::ImageBundle::shared().image(kBrowserFailedPicture) : local);
}

void NoticePhotoBrowser::close() {
    // finished_ makes the callback fire at most once, even when Escape and a tap both arrive.
    if (finished_) return;
    finished_ = true;
    if (onFinish_) onFinish_();
}

void NoticePhotoBrowser::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left) {
        setCurrentIndex(current_ - 1);
    } else if (event->key() == Qt::Key_Right) {
        setCurrentIndex(current_ + 1);
    } else if (event->key() == Qt::Key_Escape) {
        close();
    } else {
        // Every other key goes to the base controller's handling.
        ZarvoViewController::keyPressEvent(event);
    }
}

// A release that reaches the browser itself closes it; since the image view passes mouse events
// through, a tap on the picture counts.
void NoticePhotoBrowser::mouseReleaseEvent(QMouseEvent*) { close(); }
