/*
 * Draws a video message as a thumbnail with a size and duration strip, a play mark and a thin
 * progress bar. A class-wide table keyed by message id keeps transfer progress across cell reuse,
 * so refreshUI restores the bar for whichever message the cell now shows. refreshUI moves the
 * extend information into the body, sizes the thumbnail from the payload's Width and Height, and
 * loads the picture locally or downloads it. A generation counter guards that download. A tap
 * pushes the player made by MediaViewers, and menu actions go through CellActions.
 */
#include "chat/cells/video/ZarvoVideoMsgCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/common/DownloadFolder.h"
#include "chat/cells/common/FileTransferDownload.h"
#include "chat/cells/common/PeerFileName.h"
#include "chat/cells/seams/MediaViewers.h"
#include "chat/cells/video/ThinProgressView.h"
#include "general/categories/UIImageBrom.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/FileUrl.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/VideoPayload.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/CornerRadius.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include "base/NotificationCenter.h"

#include <QLabel>
#include <QPointer>

#include <filesystem>

namespace {

QLabel* stripLabel(QWidget* parent, const char* name, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(toolkit::Fonts::systemFont(12));
    label->setAlignment(alignment | Qt::AlignVCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // Both labels get one frame, 130 wide from x 10. The size reads left-aligned and the duration
    // right-aligned within it.
    toolkit::setFrame(label, QRectF(10, 0, 130, 20));
    return label;
}

std::string fileAddress(const std::string& stored) {
    if (stored.empty()) return stored;
    // Stored addresses are made absolute against the IM manager's inner file host. An empty one
    // stays empty, which later means no download.
    return FileUrl::absolute(KX_IMManager::sharedInstance()->innerFileHost(), stored);
}

void takeExtendIntoBody(Message& message) {
    // This writes into the shared message itself, so every later reader of the body sees the
    // payload of a video being sent.
    if (!message.extendInformation.empty()) message.message = message.extendInformation;
}

}  // namespace

ZarvoVideoMsgCell::ZarvoVideoMsgCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    new toolkit::TapGestureRecognizer(backView_, [this](toolkit::TapGestureRecognizer&) { tapHandle(); });
    image_ = new toolkit::ImageView(backView_);
    image_->setObjectName("thumbnailView");
    image_->setContentMode(toolkit::ImageView::ContentMode::AspectFill);
    // Rounded with what it holds: the red stand-in for a missing picture,
    // the strip and the play mark.
    toolkit::setCornerRadius(image_, 15);
    // Mouse events pass through the thumbnail to the bubble, whose tap recognizer opens the
    // player.
    image_->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::setBackgroundColor(image_, Qt::red);
    playIcon_ = new toolkit::ImageView(UIImageBrom::imageWithName("aio_short_video_icon_playable.png"), image_);
    playIcon_->setObjectName("playIconView");
    info_ = new QWidget(image_);
    info_->setObjectName("infoView");
    toolkit::setBackgroundColor(info_, toolkit::rgba(0x000000, 0.5));
    toolkit::setFrame(info_, QRectF(0, 0, kThumbnailWidth, 20));
    size_ = stripLabel(info_, "sizeLabel", Qt::AlignLeft);
    duration_ = stripLabel(info_, "durationLabel", Qt::AlignRight);
    progress_ = new ThinProgressView(info_);
    progress_->setObjectName("progressView");
    toolkit::setFrame(progress_, QRectF(0, 18, kThumbnailWidth, 2));
    progress_->hide();

    // updateProgress records every update in the shared table before checking whether it concerns
    // this cell's message.
    base::NotificationCenter::defaultCenter().addObserver(
        ImNotifications::kNotifyFileManagerUpdate,
        [this](const base::Notification& note) {
            if (!note.object.is_object()) return;
            updateProgress(PayloadJson::text(note.object.value("message", base::Value()), "messageId"),
                           PayloadJson::number(note.object, "propress"), PayloadJson::text(note.object, "status"));
        },
        this);
}

ZarvoVideoMsgCell::~ZarvoVideoMsgCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr ZarvoVideoMsgCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<ZarvoVideoMsgCell>("ZarvoVideoMsgCell");
    return cls;
}

// The table is shared by all video cells. An entry leaves only when its transfer ends, so it
// outlives the cell that saw it start.
std::map<std::string, double>& ZarvoVideoMsgCell::progressTable() {
    static std::map<std::string, double> table;
    return table;
}

double ZarvoVideoMsgCell::thumbnailHeight(const std::string& body) {
    const base::Value payload = PayloadJson::parseObject(body);
    const double width = PayloadJson::number(payload, "Width");
    // The thumbnail keeps the video's aspect ratio at the fixed thumbnail width. Width 720 with
    // Height 1280 gives 16/9 of that width, and a missing or non-positive Width gives a square.
    return width > 0 ? PayloadJson::number(payload, "Height") * kThumbnailWidth / width : kThumbnailWidth;
}

double ZarvoVideoMsgCell::getCellHeightWihtMessage(const Message& message, int32_t chatType) {
    // The payload where the cell reads it: in the extend information of a
    // video being sent, so its row is as high as its bubble from the start.
    const std::string& payload = PayloadJson::payloadText(message.message, message.extendInformation);
    // The row adds the 20-high strip to the thumbnail, and 20 more in a group chat.
    return thumbnailHeight(payload) + 20 + (chatType == Message::kGroupChat ? 20 : 0);
}

std::optional<std::string> ZarvoVideoMsgCell::localVideoPath(const Message& message) {
    const VideoPayload video = VideoPayload::fromJson(message.message);
    const std::string extension = PeerFileName::plainExtension(video.fileName);
    // The local file is named by PeerFileName in the download folder, keyed by the message id. A
    // file name without an extension gets ".mp4".
    return PeerFileName::inFolder(DownloadFolder::path(), video.fileName, message.messageId(),
                                  extension.empty() ? ".mp4" : extension);
}

std::optional<std::string> ZarvoVideoMsgCell::localThumbnailPath(const Message& message) {
    const VideoPayload video = VideoPayload::fromJson(message.message);
    return PeerFileName::inFolder(DownloadFolder::path(), video.thumbName, message.messageId(), "_thumb.jpg");
}

void ZarvoVideoMsgCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    // Each refresh bumps the generation, so a thumbnail download started for an earlier message of
    // this reused cell cannot overwrite the picture.
    ++generation_;
    backView_->setMessage(factsOf(*m));
    const auto& table = progressTable();
    // The bar is restored even when the update arrived while another cell showed this message.
    if (auto it = table.find(m->messageId()); it != table.end()) {
        progress_->setProgress(it->second);
        progress_->show();
    } else {
        progress_->hide();
    }
    // This runs before the body is read, so a video being sent shows the fields of its own
    // payload.
    takeExtendIntoBody(*m);
    backView_->setText(QString::fromStdString(m->message));
    const base::Value payload = PayloadJson::parseObject(m->message);
    size_->setText(QString::fromStdString(PayloadJson::text(payload, "FileSize")));
    const std::string duration = PayloadJson::text(payload, "Duration");
    // The duration gets an "s" suffix. Without one the label is cleared.
    duration_->setText(duration.empty() ? QString() : QString::fromStdString(duration + "s"));
    const double t = thumbnailHeight(m->message);
    const bool received = m->messageDirection == Message::kIncoming;
    // Received thumbnails sit 14 from the bubble's left and own ones 4, both 5 down.
    toolkit::setFrame(image_, QRectF(received ? 14 : 4, 5, kThumbnailWidth, t));
    showThumbnail(*m);
    // The strip covers the bottom 20 of the thumbnail.
    toolkit::setFrame(info_, QRectF(0, t - 20, kThumbnailWidth, 20));
    // The bubble is set from a width of 169 and the thumbnail height plus 11.
    setBackViewWithWidth(169, t + 11);
    // The play mark in the middle of the picture.
    const QSizeF icon = playIcon_->image().deviceIndependentSize();
    toolkit::setFrame(playIcon_, QRectF(QPointF((kThumbnailWidth - icon.width()) / 2, (t - icon.height()) / 2), icon));
}

void ZarvoVideoMsgCell::showThumbnail(const Message& message) {
    // The picture is cleared first, so a reused cell does not show the previous message's
    // thumbnail while this one loads.
    image_->setImage(QImage());
    const std::optional<std::string> local = localThumbnailPath(message);
    if (local) {
        // A readable local file is shown at once. A missing or undecodable one falls through to
        // the download.
        const QImage picture = toolkit::ImageCodec::decodeFile(QString::fromStdString(*local));
        if (!picture.isNull()) {
            image_->setImage(picture);
            return;
        }
    }
    const std::string address = fileAddress(VideoPayload::fromJson(message.message).thumbUrl);
    // Nothing is fetched without a local path or a remote address, and the red background stays.
    if (!local || address.empty()) return;
    const uint64_t generation = generation_;
    QPointer<ZarvoVideoMsgCell> self(this);
    FileTransferDownload::fetch(image_, address, message.messageId(),
                                [self, generation, target = *local](const std::string& path) {
                                    std::error_code ec;
                                    if (path != target) std::filesystem::copy_file(path, target,
                                                                                  std::filesystem::copy_options::skip_existing, ec);
                                    if (!self || self->generation_ != generation) return;
                                    self->image_->setImage(toolkit::ImageCodec::decodeFile(QString::fromStdString(target)));
                                });
}

void ZarvoVideoMsgCell::tapHandle() {
    const MessagePtr& m = message();
    toolkit::ViewController* owner = owerViewController();
    toolkit::NavigationController* navigation = owner ? owner->navigationController() : nullptr;
    if (!m || !navigation) return;
    takeExtendIntoBody(*m);
    // Without a local path the download folder itself is passed, or an empty string when there is
    // none.
    const std::string path = localVideoPath(*m).value_or(DownloadFolder::path().value_or(""));
    const std::string url = fileAddress(VideoPayload::fromJson(m->message).fileUrl);
    navigation->pushViewController(MediaViewers::shared().makeVideoPlayer(path, url), true);
}

void ZarvoVideoMsgCell::onMenuActionWithType(int type) {
    const MessagePtr& m = message();
    if (!m) return;
    // Forwarded, a link to the video is the text and the JSON the extend information.
    CellActions::perform(type, *this,
                         type == MenuImageView::kForward
                             ? CellActions::forwardCopy(VideoPayload::text(fileAddress(VideoPayload::fromJson(m->message).fileUrl)),
                                                        m->message, m->messageType)
                             : nullptr);
}

void ZarvoVideoMsgCell::updateProgress(const std::string& messageId, double propress, const std::string& status) {
    if (messageId.empty()) return;
    auto& table = progressTable();
    // Progress up to 1 is stored. Anything higher ends the transfer and removes the entry, whether
    // or not this cell shows that message.
    if (propress <= 1)
        table[messageId] = propress;
    else
        table.erase(messageId);
    const MessagePtr& m = message();
    if (!m || m->messageId() != messageId) return;
    if (propress <= 1) {
        progress_->setProgress(propress);
        progress_->show();
    } else {
        progress_->hide();
    }
    // A failure marks the message failed and redraws. refreshUI then sets the bar again from the
    // table.
    if (status == "failed") {
        m->messageState = Message::kFailed;
        refreshUI();
    }
}
