/*
 * Builds and fills the file card inside a message bubble. The constructor lays out the card, its
 * icon and three labels once with fixed frames, and subscribes to download completions.
 * `refreshUI` re-reads the file payload each time and picks the state text from whether the local
 * file exists. `localFilePath` joins the download folder with the name that `PeerFileName` derives
 * from the file link. A tap pushes the file preview.
 */
#include "chat/cells/file/ZarvoFileCell.h"

#include "chat/base/MsgCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCellDelegate.h"
#include "chat/cells/common/CellActions.h"
#include "chat/cells/common/CellLabels.h"
#include "chat/cells/common/DownloadFolder.h"
#include "chat/cells/common/PeerFileName.h"
#include "chat/cells/file/FileIconTools.h"
#include "chat/cells/seams/MediaViewers.h"
#include "general/categories/UIColorUtility.h"
#include "general/platform/LocalizedStrings.h"
#include "im/payloads/FilePayload.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/core/Frame.h"
#include "toolkit/drawing/ImageView.h"
#include "toolkit/input/TapGestureRecognizer.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/ViewController.h"

#include "base/NotificationCenter.h"

#include <QLabel>

#include <filesystem>

namespace {

// A bold label of the given point size, vertically centred and combined with the given horizontal
// alignment.
QLabel* fileCardLabel(QWidget* parent, const char* name, const QRectF& frame, double size, Qt::Alignment align) {
    QLabel* label = CellLabels::make(parent, name, toolkit::Fonts::boldSystemFont(size));
    label->setAlignment(align | Qt::AlignVCenter);
    toolkit::setFrame(label, frame);
    return label;
}

}  // namespace

ZarvoFileCell::ZarvoFileCell(const QString& reuseIdentifier, QWidget* parent)
    : ZarvoMsgBaloonBaseCell(reuseIdentifier, parent) {
    initBackViewAndHeaderName();
    new toolkit::TapGestureRecognizer(backView_, [this](toolkit::TapGestureRecognizer&) { tapHandle(); });

    card_ = new QWidget(backView_);
    card_->setObjectName("cardView");
    // Clicks pass through the card to the bubble, which holds the tap recogniser.
    card_->setAttribute(Qt::WA_TransparentForMouseEvents);
    toolkit::setFrame(card_, QRectF(0, 0, 250, 70));
    icon_ = new toolkit::ImageView(card_);
    icon_->setObjectName("iconView");
    icon_->setContentMode(toolkit::ImageView::ContentMode::AspectFit);
    toolkit::setFrame(icon_, QRectF(10, 5, 60, 60));
    name_ = fileCardLabel(card_, "fileNameLabel", QRectF(80, 10, 160, 35), 14, Qt::AlignLeft);
    name_->setWordWrap(true);
    size_ = fileCardLabel(card_, "sizeLabel", QRectF(80, 45, 160, 16), 12, Qt::AlignLeft);
    // Same frame as the size label but right-aligned, so size and state share one line, one at
    // each end.
    state_ = fileCardLabel(card_, "stateLabel", QRectF(80, 45, 160, 16), 12, Qt::AlignRight);

    // Registered with this cell as owner, so the destructor's `removeObserver` drops it.
    // Completions for other message ids are ignored, and a reused cell compares the id against the
    // message it shows now.
    base::NotificationCenter::defaultCenter().addObserver(
        kNotifyDownloadFileComplete,
        [this](const base::Notification& note) {
            if (message() && note.object.is_string() && note.object.get<std::string>() == message()->messageId())
                refreshUI();
        },
        this);
}

ZarvoFileCell::~ZarvoFileCell() { base::NotificationCenter::defaultCenter().removeObserver(this); }

ClassPtr ZarvoFileCell::classInfo() {
    static const ClassPtr cls = MsgCellClass::describe<ZarvoFileCell>("ZarvoFileCell");
    return cls;
}

double ZarvoFileCell::getCellHeightWihtMessage(const Message&, int32_t chatType) {
    // The group row is 20 taller, which leaves room for the sender header.
    return chatType == Message::kGroupChat ? 110 : 90;
}

std::optional<std::string> ZarvoFileCell::localFilePath(const Message& message) {
    const FilePayload file = FilePayload::fromJson(message.message);
    // The kept name comes from the link, not from the displayed file name. The displayed name only
    // lends its extension when the fallback name built from the message id is used.
    const std::string linked = PeerFileName::ofLink(file.httpUrl);
    return PeerFileName::inFolder(DownloadFolder::path(), linked, message.messageId(),
                                  PeerFileName::plainExtension(file.fileName));
}

void ZarvoFileCell::refreshUI() {
    const MessagePtr& m = message();
    if (!m) return;
    backView_->setMessage(factsOf(*m));
    backView_->setText(QString::fromStdString(m->message));
    const FilePayload file = FilePayload::fromJson(m->message);
    const bool received = m->messageDirection == Message::kIncoming;
    std::string stateKey = "common_sent";
    if (received) {
        const auto local = localFilePath(*m);
        std::error_code ec;
        // The `error_code` overload makes a missing or unreadable path count as not downloaded
        // instead of throwing. Having no download folder also reads as not downloaded.
        stateKey = local && std::filesystem::is_regular_file(*local, ec) ? "common_already_download"
                                                                         : "common_not_download";
    }
    std::string name = file.fileName;
    std::string size = file.fileSize;
    // A payload without a file name shows the old-file text with a size of "0.00B".
    if (name.empty()) {
        name = LocalizedStrings::text("common_old_file");
        size = "0.00B";
    }
    // The icon follows the payload's file name even when the label shows the old-file text.
    icon_->setImage(FileIconTools::getFileIconWihtExtension(FileIconTools::extensionOf(file.fileName)));
    name_->setText(QString::fromStdString(name));
    size_->setText(QString::fromStdString(size));
    state_->setText(QString::fromStdString(LocalizedStrings::text(stateKey)));
    // Received cards sit 7 to the right inside the bubble. The bubble width of 257 is the 250-wide
    // card plus that shift.
    toolkit::setFrame(card_, QRectF(received ? 7 : 0, 0, 250, 70));
    const QColor color = received ? UIColorUtility::leftBallocFontColor() : UIColorUtility::rightBallocFontColor();
    for (QLabel* label : {name_, size_, state_}) CellLabels::setTextColor(label, color);
    setBackViewWithWidth(257, 71);
}

void ZarvoFileCell::tapHandle() {
    const MessagePtr& m = message();
    toolkit::ViewController* owner = owerViewController();
    toolkit::NavigationController* navigation = owner ? owner->navigationController() : nullptr;
    // Nothing happens without a message, or when the owning screen has no navigation controller.
    if (!m || !navigation) return;
    navigation->pushViewController(MediaViewers::shared().makeFilePreview(m), true);
}

// Menu actions go to the shared cell action handler along with this cell.
void ZarvoFileCell::onMenuActionWithType(int type) { CellActions::perform(type, *this); }
