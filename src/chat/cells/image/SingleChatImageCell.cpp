/*
 * Shows an image message (type 3) as a picture inside a stretched bubble. The same choice of
 * source decides both the measured size and the shown picture. The payload's local thumbnail (only
 * inside the download folder) comes first, then its thumbnail address; otherwise an http address
 * or a local path. Direction-specific placeholders fill any gap. `naturalSize` finds the picture's
 * size, `displaySize` caps its height, and `refreshUI` places the picture, bubble, failed mark and
 * spinner from that. A tap asks the screen delegate to open the full picture.
 */
#include "chat/cells/image/SingleChatImageCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/base/SingleChatImageCellDelegate.h"
#include "chat/base/SingleChatImageTools.h"
#include "chat/cells/common/BubblePicture.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/common/DownloadFolder.h"
#include "chat/cells/image/AnimatedPictureView.h"
#include "general/bubble/BubbleMenuLists.h"
#include "general/categories/UIImageBrom.h"
#include "im/KX_DataController.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/FileUrl.h"
#include "im/payloads/ImageInfoPayload.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ActivityIndicatorView.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/input/TapGestureRecognizer.h"

#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr double kFailedSide = 20;

// A message whose info is a JSON object is read as the picture payload. Any other message carries
// an address or a path as plain text.
bool isPictureJson(const Message& message) { return message.getMsgInfoDic().is_object(); }

// A local picture a message names, only from inside the download folder.
QImage pictureInDownloads(const std::string& path) {
    // Paths outside the download folder give a null image, which callers treat as no picture.
    if (path.empty() || !DownloadFolder::contains(path)) return {};
    return toolkit::ImageCodec::decodeFile(QString::fromStdString(path));
}

// The address of a thumbnail: absolute as given, else under the file host.
std::string thumbnailAddress(const std::string& address) {
    // An empty address stays empty, so the cache lookup is skipped.
    if (address.empty()) return address;
    return FileUrl::absolute(KX_IMManager::sharedInstance()->innerFileHost(), address);
}

QImage cachedPicture(const std::string& address) {
    if (address.empty()) return {};
    const auto bytes = KX_DataController::getInstance().getResourceData(address);
    if (!bytes) return {};
    const auto frames = AnimatedPictureView::decode(*bytes);
    // Only the first frame is kept, so an animated GIF is measured by its first frame.
    return frames.empty() ? QImage() : frames.front().image;
}

}  // namespace

SingleChatImageCell::SingleChatImageCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    CellActions::applyMenu(backView_, BubbleMenuLists::Cell::WithoutList);
    new toolkit::TapGestureRecognizer(backView_, [this](toolkit::TapGestureRecognizer&) { tapHandle(); });

    picture_ = new AnimatedPictureView(backView_);
    picture_->setObjectName("pictureView");
    picture_->setCornerRadius(15);

    failed_ = new QPushButton(contentView());
    failed_->setObjectName("failedButton");
    failed_->setFlat(true);
    // The failed mark every other cell shows ("SignUpError" is the recording
    // overlay's white bin here, which a light chat would hide).
    failed_->setIcon(QIcon(QPixmap::fromImage(UIImageBrom::imageWithName("tips_message_failed.png"))));
    failed_->setIconSize(QSize(kFailedSide, kFailedSide));
    failed_->setAttribute(Qt::WA_TransparentForMouseEvents);
    failed_->hide();

    // 17 x 17 matches the frame that `refreshUI` gives the spinner.
    actIndView_->setFixedSize(17, 17);
}

ClassPtr SingleChatImageCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<SingleChatImageCell>("SingleChatImageCell");
    return cls;
}

QSizeF SingleChatImageCell::sizeFromText(const std::string& text) {
    // Accepts text such as "{120, 80.5}", with optional spaces and minus signs. Anything else
    // gives an invalid size, which `naturalSize` then replaces with the picture's own size.
    static const QRegularExpression pattern(R"(^\s*\{\s*(-?[0-9.]+)\s*,\s*(-?[0-9.]+)\s*\}\s*$)");
    const auto match = pattern.match(QString::fromStdString(text));
    if (!match.hasMatch()) return {};
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

QSizeF SingleChatImageCell::displaySize(QSizeF size) {
    // A zero or negative height gives 0 x 0 instead of dividing by zero.
    if (size.height() <= 0) return QSizeF(0, 0);
    // Heights are capped at `kMaxHeight` while keeping the aspect ratio. A picture twice
    // `kMaxHeight` tall shows at half its width and height, and a shorter one keeps its size.
    const double d = std::min(size.height(), kMaxHeight);
    return QSizeF(size.width() * d / size.height(), d);
}

QSizeF SingleChatImageCell::naturalSize(const Message& message, bool* usesPlaceholder) {
    // The flag reports whether the failed placeholder decided the size.
    if (usesPlaceholder) *usesPlaceholder = false;
    QImage shown;
    QSizeF size;
    if (isPictureJson(message)) {
        const ImageInfoPayload info = ImageInfoPayload::fromJson(message.message);
        size = sizeFromText(info.size);
        shown = pictureInDownloads(info.thumbFilePath);
        // The local thumbnail is tried first, then the cached one. Nothing is downloaded here;
        // only the picture view starts a download.
        if (shown.isNull()) shown = cachedPicture(thumbnailAddress(info.thumbUrl));
        // A thumbnail address not yet cached is measured as the failed image for this direction.
        if (shown.isNull() && !info.thumbUrl.empty())
            shown = SingleChatImageTools::shareInstance().getImageDownloadFaildWithDirect(message.messageDirection);
    } else if (message.message.rfind("http://", 0) == 0) {
        shown = cachedPicture(message.message);
        if (shown.isNull()) shown = SingleChatImageTools::shareInstance().getImageDownloading();
    } else {
        shown = pictureInDownloads(message.message);
    }
    // When there is nothing to show, the placeholder's own size replaces any size from the
    // payload.
    if (shown.isNull()) {
        if (usesPlaceholder) *usesPlaceholder = true;
        shown = SingleChatImageTools::shareInstance().getImageDownloadFaildWithDirect(message.messageDirection);
        size = shown.deviceIndependentSize();
    }
    // A width that truncates to 1 or less falls back to the shown image's size; this includes the
    // invalid (-1) size from `sizeFromText`.
    if (std::trunc(size.width()) <= 1) size = shown.deviceIndependentSize();
    return size;
}

double SingleChatImageCell::getCellHeightWihtMessage(const Message& message, int32_t) {
    // The picture height plus the 6 the bubble adds around the picture, plus 10 more.
    return displaySize(naturalSize(message)).height() + 6 + 10;
}

void SingleChatImageCell::showPicture(const Message& message) {
    SingleChatImageTools& tools = SingleChatImageTools::shareInstance();
    const QImage failed = tools.getImageDownloadFaildWithDirect(message.messageDirection);
    if (isPictureJson(message)) {
        const ImageInfoPayload info = ImageInfoPayload::fromJson(message.message);
        const QImage local = pictureInDownloads(info.thumbFilePath);
        if (!local.isNull()) {
            picture_->setPicture(local);
        } else if (!info.thumbUrl.empty()) {
            // The placeholder is set before the address, so the view shows it at once while
            // loading.
            picture_->setDefaultImage(failed);
            picture_->setImageURL(QString::fromStdString(thumbnailAddress(info.thumbUrl)));
        } else {
            picture_->setDefaultImage(failed);
            picture_->setPicture(QImage());
        }
        return;
    }
    if (message.message.rfind("http://", 0) == 0) {
        // An http picture uses the downloading image as its placeholder instead of the failed one.
        picture_->setDefaultImage(tools.getImageDownloading());
        picture_->setImageURL(QString::fromStdString(message.message));
        return;
    }
    picture_->setDefaultImage(failed);
    picture_->setPicture(pictureInDownloads(message.message));
}

void SingleChatImageCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    backView_->setMessage(factsOf(*m));
    // After the bubble gets the message facts, only image messages are laid out.
    if (m->messageType != 3) return;
    showPicture(*m);
    const QSizeF shown = displaySize(naturalSize(*m));
    const double e = shown.width();
    const double d = shown.height();
    // The base cell's name, avatar and failed image view stay hidden, because this cell draws its
    // own failed button.
    nameLabel_->hide();
    headView_->hide();
    msgSendFailedImageView_->hide();
    SingleChatImageTools& tools = SingleChatImageTools::shareInstance();
    QRectF bubble;
    if (m->messageDirection == Message::kIncoming) {
        // Received: the bubble is 11 wider and 6 taller than the picture and starts 5 from the
        // left. Example: a 200 x 150 picture gives a 211 x 156 bubble at (5, 2.5).
        toolkit::setFrame(picture_, QRectF(8, 3, e, d));
        bubble = QRectF(5, 2.5, e + 11, d + 6);
        BubblePicture::setStretched(backView_, tools.getReceivedBg());
        failed_->hide();
    } else {
        toolkit::setFrame(picture_, QRectF(3, 3, e, d));
        // Sent: the bubble's right edge stays 5 from the row's right edge, and the picture sits 3
        // in from the bubble's left.
        bubble = QRectF(frameWidth() - 5 - (e + 11), 5, e + 11, d + 6);
        BubblePicture::setStretched(backView_, tools.getSentBg());
        if (m->messageState == Message::kFailed) {
            // The failed mark sits 5 to the left of the bubble, with its top aligned to the
            // bubble's top.
            toolkit::setFrame(failed_, QRectF(bubble.left() - 5 - kFailedSide, bubble.top(), kFailedSide, kFailedSide));
            failed_->show();
        } else {
            failed_->hide();
        }
    }
    toolkit::setFrame(backView_, bubble);
    if (m->messageState == Message::kSending) {
        // Left of the bubble: on the right it would stand past the row's edge.
        toolkit::setFrame(actIndView_, QRectF(bubble.left() - 5 - 17, bubble.center().y() - 8.5, 17, 17));
        actIndView_->show();
        actIndView_->startAnimating();
    } else {
        actIndView_->stopAnimating();
    }
}

void SingleChatImageCell::tapHandle() {
    const MessagePtr& m = message();
    // Only payload pictures open large; messages holding a plain address or path ignore the tap.
    if (!m || !isPictureJson(*m)) return;
    auto* screen = dynamic_cast<SingleChatImageCellDelegate*>(delegate());
    if (!screen) return;
    // The picture's frame is offset by the bubble's and the cell's positions, giving its place in
    // the cell's parent coordinates.
    const QRectF place = toolkit::frame(picture_)
                             .translated(toolkit::frame(backView_).topLeft())
                             .translated(toolkit::frame(this).topLeft());
    const ImageInfoPayload info = ImageInfoPayload::fromJson(m->message);
    // A local file path is preferred, read only from inside the download folder; otherwise the
    // screen opens the payload's http address.
    if (!info.filePath.empty())
        screen->openBigPhoto(pictureInDownloads(info.filePath), place);
    else
        screen->openBigPhotoUrl(info.httpUrl, place);
}
