/*
 * Shows a list of photos one at a time on a black view, with a title and done bar on top and
 * previous and next arrows below. viewDidLoad builds the bars and calls showCurrent. showCurrent
 * replaces the image view, loads the current photo and refreshes the title and arrow states. The
 * arrows, swipes and arrow keys all go through setCurrentIndex, which clamps the index and ignores
 * requests that change nothing. A tap toggles the bars, and onDone finishes either through the
 * hook or by dismissing the screen.
 */
#include "chat/viewers/ChatPhotoBrowserVC.h"

#include "general/controls/MoskAutoImageView.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr double kTopBarHeight = 64;
constexpr double kBottomBarHeight = 44;

// The semi-transparent strip used for both bars. WA_StyledBackground is what lets a style-sheet
// background paint on a plain QWidget.
QWidget* photoBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet("background-color: rgba(0, 0, 0, 150);");
    return bar;
}

// A flat white text button; the disabled rule dims an arrow when it reaches either end.
QPushButton* photoBarButton(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFont(toolkit::Fonts::systemFont(17));
    button->setStyleSheet("QPushButton { color: white; border: none; background: transparent; }"
                          "QPushButton:disabled { color: rgba(255, 255, 255, 90); }");
    return button;
}

}  // namespace

ChatPhotoBrowserVC::ChatPhotoBrowserVC(std::vector<ChatCompanions::BrowserPhoto> photos, int currentIndex,
                                       QWidget* parent)
    : toolkit::ViewController(parent), photos_(std::move(photos)) {
    setObjectName("ChatPhotoBrowserVC");
    // Clamps the starting index: with 5 photos, 7 becomes 4 and -2 becomes 0. An empty list keeps
    // 0, so clamp never gets an upper bound of -1.
    current_ = photos_.empty() ? 0 : std::clamp(currentIndex, 0, photoCount() - 1);
}

void ChatPhotoBrowserVC::viewDidLoad() {
    view()->setAttribute(Qt::WA_StyledBackground);
    view()->setStyleSheet("background-color: black;");
    // The view filters its own presses, releases and keys for swipes and shortcuts; strong focus
    // lets key presses reach it.
    view()->installEventFilter(this);
    view()->setFocusPolicy(Qt::StrongFocus);
    // A tap anywhere on the view shows or hides both bars.
    new toolkit::TapGestureRecognizer(view(), [this](toolkit::TapGestureRecognizer&) { toggleBars(); });

    topBar_ = photoBar(view());
    title_ = new QLabel(topBar_);
    title_->setObjectName("photoBrowserTitle");
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(toolkit::Fonts::boldSystemFont(17));
    title_->setStyleSheet("color: white; background: transparent;");
    done_ = photoBarButton(QString::fromUtf8("完成"), "photoBrowserDone", topBar_);
    connect(done_, &QPushButton::clicked, this, [this] { onDone(); });

    bottomBar_ = photoBar(view());
    previous_ = photoBarButton(QString::fromUtf8("‹"), "photoBrowserPrevious", bottomBar_);
    next_ = photoBarButton(QString::fromUtf8("›"), "photoBrowserNext", bottomBar_);
    previous_->setFont(toolkit::Fonts::systemFont(30));
    next_->setFont(toolkit::Fonts::systemFont(30));
    connect(previous_, &QPushButton::clicked, this, [this] { showPrevious(); });
    connect(next_, &QPushButton::clicked, this, [this] { showNext(); });

    // The first page is shown only here, because showCurrent returns early until topBar_ exists.
    showCurrent();
    view()->setFocus(Qt::OtherFocusReason);
}

void ChatPhotoBrowserVC::layoutSubviews() {
    // None of the subviews exist before viewDidLoad.
    if (!topBar_) return;
    const QSizeF size = view()->size();
    // The photo fills the whole view, under both bars.
    if (photoView_) toolkit::setFrame(photoView_, QRectF(QPointF(0, 0), size));
    toolkit::setFrame(topBar_, 0, 0, size.width(), kTopBarHeight);
    // The title keeps 80 points clear on each side, so it never runs under the done button at
    // width - 70.
    toolkit::setFrame(title_, 80, 20, size.width() - 160, kTopBarHeight - 20);
    toolkit::setFrame(done_, size.width() - 70, 20, 60, kTopBarHeight - 20);
    toolkit::setFrame(bottomBar_, 0, size.height() - kBottomBarHeight, size.width(), kBottomBarHeight);
    toolkit::setFrame(previous_, 20, 0, 60, kBottomBarHeight);
    toolkit::setFrame(next_, size.width() - 80, 0, 60, kBottomBarHeight);
    // The bars are raised because showCurrent adds a new image view on top each time.
    topBar_->raise();
    bottomBar_->raise();
}

void ChatPhotoBrowserVC::setCurrentIndex(int index) {
    if (photos_.empty()) return;
    index = std::clamp(index, 0, photoCount() - 1);
    // Nothing happens if the clamped index is unchanged, for example showNext on the last photo,
    // so the photo is not reloaded.
    if (index == current_) return;
    current_ = index;
    showCurrent();
}

void ChatPhotoBrowserVC::showCurrent() {
    if (!topBar_) return;
    // A fresh view per page: a download still running for the page left
    // behind never reaches the one shown.
    delete photoView_;
    photoView_ = new MoskAutoImageView(QRectF(), view());
    photoView_->setObjectName("photoBrowserPhoto");
    photoView_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    // A 1x1 transparent default image keeps the black background visible while an address loads.
    QImage nothing(1, 1, QImage::Format_ARGB32);
    nothing.fill(Qt::transparent);
    photoView_->setDefaultImage(nothing);
    // Mouse events pass through the image to the view, so its filter and tap recognizer still see
    // them.
    photoView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    photoView_->show();
    if (!photos_.empty()) {
        const ChatCompanions::BrowserPhoto& photo = photos_[current_];
        // An image already in memory is preferred over fetching its address.
        if (!photo.image.isNull()) photoView_->setImage(photo.image);
        else photoView_->setImageURL(QString::fromStdString(photo.url));
    }
    // The title counts from 1: index 2 of 5 photos reads "3 / 5".
    title_->setText(photos_.empty() ? QString() : QString("%1 / %2").arg(current_ + 1).arg(photoCount()));
    previous_->setEnabled(current_ > 0);
    // Next is enabled only while a later photo exists: index 3 of 5 enables it, index 4 does not.
    next_->setEnabled(current_ + 1 < photoCount());
    layoutSubviews();
}

void ChatPhotoBrowserVC::toggleBars() {
    barsHidden_ = !barsHidden_;
    if (topBar_) topBar_->setVisible(!barsHidden_);
    if (bottomBar_) bottomBar_->setVisible(!barsHidden_);
}

void ChatPhotoBrowserVC::onDone() {
    // Without a hook, every Done dismisses the screen. With a hook, finished_ makes it run only
    // once even if both Done and Esc arrive.
    if (!onFinish_) {
        dismissViewControllerAnimated(true);
        return;
    }
    if (finished_) return;
    finished_ = true;
    onFinish_();
}

bool ChatPhotoBrowserVC::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other watched object go straight to the base class.
    if (watched != view()) return toolkit::ViewController::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Remembers where the press started; -1 means no press is in progress.
        pressX_ = static_cast<QMouseEvent*>(event)->position().x();
        break;
    case QEvent::MouseButtonRelease: {
        const double dx = static_cast<QMouseEvent*>(event)->position().x() - pressX_;
        // A press at x 300 released at x 230 gives dx -70, which is past 50, so it shows the next
        // photo. Shorter moves fall through to the base class.
        if (pressX_ >= 0 && std::abs(dx) >= kSwipeDistance) {
            pressX_ = -1;
            // A drag to the left brings the next picture.
            if (dx < 0) showNext();
            else showPrevious();
            return true;  // a page turn, not a tap
        }
        pressX_ = -1;
        break;
    }
    case QEvent::KeyPress: {
        // Left, Right and Esc are consumed; any other key breaks out to the base class.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left) showPrevious();
        else if (key == Qt::Key_Right) showNext();
        else if (key == Qt::Key_Escape) onDone();
        else break;
        return true;
    }
    default:
        break;
    }
    return toolkit::ViewController::eventFilter(watched, event);
}
