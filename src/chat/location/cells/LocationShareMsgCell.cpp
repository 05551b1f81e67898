/*
 * Shows a location message as a map snapshot cut into a bubble shape. refreshUI() moves the extend
 * information into the body, starts loading the snapshot, lets the base place the bubble
 * rectangle, and then sizes the snapshot from that rectangle by direction and chat type.
 * showSnapshot() looks in the resource store under the message id, then under the file URL, and
 * otherwise downloads the image. generation_, raised on each call, makes a download that lands
 * after the cell moved to another message leave the image alone. A release on the failed mark
 * rebuilds the body for a resend through the event filter.
 */
#include "chat/location/cells/LocationShareMsgCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/cells/common/SendAcknowledgement.h"
#include "chat/location/cells/ShapedImageView.h"
#include "chat/location/platform/LocationSettings.h"
#include "chat/location/screens/UserLocationViewController.h"

#include "general/categories/UIImageBrom.h"
#include "general/controls/NSURLConnBlock.h"
#include "im/KX_DataController.h"
#include "im/payloads/FileUrl.h"
#include "im/payloads/LocationPayload.h"
#include "im/payloads/PayloadJson.h"
#include "store/KX_NavConfigManager.h"

#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageCodec.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/ViewController.h"

#include "base/NotificationCenter.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {
// The bubble size handed to the base; the snapshot is set a few points smaller inside it.
constexpr double kBubbleWidth = 215;
constexpr double kBubbleHeight = 150;
}  // namespace

LocationShareMsgCell::LocationShareMsgCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    // Runs first, since the lines below use the base's bubble, head, name and marks.
    initBackViewAndHeaderName();
    // The snapshot is the bubble: the base's bubble view stays hidden and
    // offers no menu.
    backView()->setMenuActionTypeList(std::vector<int>{});
    backView()->hide();
    imageView_ = new ShapedImageView(contentView());
    new toolkit::TapGestureRecognizer(imageView_, [this](toolkit::TapGestureRecognizer&) { tapHandle(); });
    // Sees the failed mark's release before the base's tap asks for a resend.
    msgSendFailedImageView()->installEventFilter(this);
    SendAcknowledgement::observe(this, [this] { return message(); }, [this] { refreshUI(); });
}

LocationShareMsgCell::~LocationShareMsgCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr LocationShareMsgCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<LocationShareMsgCell>(kClassName);
    return cls;
}

double LocationShareMsgCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    // Group rows get 20 more for the sender's name above the snapshot.
    return chatType == Message::kGroupChat ? 190 : 170;
}

void LocationShareMsgCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    msgSendFailedImageView()->hide();
    // This writes into the shared message, so the body holds the JSON for parsing here and in
    // tapHandle().
    if (!m->extendInformation.empty()) m->message = m->extendInformation;
    const base::Value json = PayloadJson::parseObject(m->message);
    // fileUrl may be relative; showSnapshot() joins it to the file host.
    showSnapshot(m->messageId(), PayloadJson::text(json, "fileUrl"));

    // The base places the bubble rectangle, the name, the head and the marks.
    setBackViewWithWidth(kBubbleWidth, kBubbleHeight);
    // Only the frame set by the base is used; the bubble view itself stays hidden.
    backView()->hide();
    QRectF bubble = toolkit::frame(backView());
    if (m->messageDirection == Message::kMine) {
        // Own snapshot: 1 point below the bubble's top, 2 points narrower and 2 points shorter
        // than it.
        toolkit::setFrame(imageView_, QRectF(bubble.left(), bubble.top() + 1, kBubbleWidth - 2, kBubbleHeight - 2));
        imageView_->setDirection(1);
    } else {
        const bool group = chatType() == Message::kGroupChat;
        if (group) {
            toolkit::setFrame(nameLabel(), QRectF(60, 5, 100, 20));
            HeadView()->setCornerRadius(5);
            HeadView()->setBorder(0, Qt::transparent);
        }
        // Without a group there is no head, so the snapshot starts at x 7. In a group, a head 35
        // wide puts the bubble at 50 and the snapshot at 52.
        const double headWidth = group ? toolkit::frame(HeadView()).width() : 0;
        bubble.moveLeft(group ? headWidth + 15 : 5);
        // In a group the bubble drops below the name: a name frame from 5 to 25 gives a bubble top
        // of 30 and a snapshot at 32.
        bubble.moveTop(group ? toolkit::frame(nameLabel()).bottom() + 5 : 5);
        toolkit::setFrame(imageView_,
                          QRectF(group ? headWidth + 17 : 7, bubble.top() + 2, kBubbleWidth - 5, kBubbleHeight - 4));
        imageView_->setDirection(0);
    }
    imageView_->setup();
}

void LocationShareMsgCell::showSnapshot(const std::string& messageId, const std::string& fileUrl) {
    // Each call takes a new generation, which the download callback compares against.
    const uint64_t generation = ++generation_;
    // First look: an image stored under the message id.
    const QImage cached = KX_DataController::getInstance().getResourceImage<QImage>(messageId);
    if (!cached.isNull()) {
        imageView_->setImage(cached);
        return;
    }
    // The placeholder stays until a real image arrives, and stays for good when there is no
    // fileUrl.
    const QImage placeholder = UIImageBrom::imageWithName(kPlaceholderImage);
    imageView_->setImage(placeholder);
    if (fileUrl.empty()) return;
    const std::string url = FileUrl::absolute(KX_NavConfigManager::sharedInstance().innerFileHttpHost(), fileUrl);
    // Second look: an image stored under the full URL, the same key a finished download is saved
    // under.
    const QImage known = KX_DataController::getInstance().getResourceImage<QImage>(url);
    if (!known.isNull()) {
        imageView_->setImage(known);
        return;
    }
    // The QPointer becomes null if the cell is destroyed before the download finishes.
    QPointer<LocationShareMsgCell> self(this);
    NSURLConnBlock::requestImageWithUrlStr(url, [self, generation, url](const std::optional<base::Value>& result) {
        // A missing result, a missing ResultData or bytes that do not decode all leave the
        // placeholder in place.
        if (!result || !result->contains("ResultData")) return;
        const base::Bytes& data = result->at("ResultData").get_binary();
        const std::string bytes(data.begin(), data.end());
        const QImage picture = toolkit::ImageCodec::decode(QByteArray::fromStdString(bytes));
        if (picture.isNull()) return;
        // Saved under the URL even when the cell has moved on, so the next cell showing this
        // message finds it at the second look.
        KX_DataController::getInstance().saveResourceWithFileName(url, bytes);
        // A cell that shows another message by now keeps what it shows.
        if (!self || self->generation_ != generation) return;
        self->imageView_->setImage(picture);
    });
}

void LocationShareMsgCell::msgDidSendNotificationHandle(const base::Value& object) {
    const MessagePtr& m = message();
    // The cell re-lays out only when SendAcknowledgement::apply() returns true for the
    // acknowledged id.
    if (m && SendAcknowledgement::apply(PayloadJson::text(object, "messageId"), *m)) refreshUI();
}

void LocationShareMsgCell::tapHandle() {
    const MessagePtr& m = message();
    toolkit::ViewController* owner = owerViewController();
    if (!m || !owner) return;
    const base::Value json = PayloadJson::parseObject(m->message);
    // The coordinates, the address and the name all come from the body's JSON.
    auto* viewer = new UserLocationViewController(
        LocationCoordinate2D{PayloadJson::number(json, "latitude"), PayloadJson::number(json, "longitude")});
    viewer->setDispalyAdr(PayloadJson::text(json, "adress"));
    viewer->setDispalyName(PayloadJson::text(json, "name"));
    owner->presentViewController(viewer, true);
}

void LocationShareMsgCell::rebuildBodyForResend() {
    const MessagePtr& m = message();
    // Only a failed message is rebuilt.
    if (!m || m->messageState != Message::kFailed) return;
    // The JSON goes back into the body first, so every later release rebuilds from the JSON again
    // rather than from the text.
    if (!m->extendInformation.empty()) m->message = m->extendInformation;
    const std::string json = m->message;
    m->extendInformation = json;
    // The body becomes the text form built with the marker page. The JSON stays in the extend
    // information, where refreshUI() reads it back.
    m->message = LocationPayload::fromJson(json).text(LocationSettings::markerPage());
}

bool LocationShareMsgCell::eventFilter(QObject* watched, QEvent* event) {
    // Whatever its type, the event still goes on to the base's filter.
    if (watched == msgSendFailedImageView() && event->type() == QEvent::MouseButtonRelease) rebuildBodyForResend();
    return ZarvoMsgBaloonBaseCell::eventFilter(watched, event);
}
