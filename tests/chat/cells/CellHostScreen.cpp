/*
 * Hosts message cells in a table the way a chat screen does, so cell tests can drive real cells.
 * Each row's class comes from drawnClass; rows without a drawn class use the text cell and a
 * per-message text cache that also feeds their height. The screen is every cell's delegate: it
 * records events, browse requests, play calls and photo opens in public vectors for the tests, and
 * it presents the preview or burn viewer. A burn-destruction notification, subscribed for the
 * screen's lifetime, marks the message read, stores it under the chat's jid and reloads the table.
 */
#include "chat/cells/CellHostScreen.h"

#include "app/registry/ClassCatalog.h"
#include "app/registry/ZarvoMessageManager.h"
#include "chat/base/ChatNotifications.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/TextCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/cells/burn/BurnAfterReadMessages.h"
#include "chat/cells/burn/MessageBrowserVC.h"
#include "chat/cells/card/KX_ProductInfoCell.h"
#include "chat/cells/viewers/MWPhotoBrowserNavController.h"
#include "chat/cells/viewers/PreviewMsgVC.h"
#include "general/categories/UIColorUtility.h"
#include "im/manager/ImNotifications.h"
#include "im/manager/KX_IMManager.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/ProductCardPayload.h"
#include "toolkit/core/Colors.h"
#include "toolkit/core/Frame.h"

#include "base/NotificationCenter.h"

namespace {

// The registry's class of a type; the group chat's hand-over notices (15)
// in their centred cell, as the group screen draws them.
std::shared_ptr<const MsgCellClass> drawnClass(int32_t type, int32_t chatType) {
    // Type 1 always takes the text path. A transferred notice in a group chat uses
    // ChatNotifyInfoCell. Any other type uses the registry's drawable class, and a null result
    // also falls back to the text path.
    if (type == kMessageTypeText) return nullptr;
    if (type == kMessageTypeTransferred && chatType == Message::kGroupChat)
        return MsgCellClass::drawable(ClassCatalog::shared().classNamed("ChatNotifyInfoCell"));
    return MsgCellClass::drawable(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(type));
}

}  // namespace

CellHostScreen::CellHostScreen(std::string jid, int32_t chatType, QWidget* parent)
    : ZarvoViewController(parent), jid_(std::move(jid)), chatType_(chatType) {
    // The observer is keyed on this screen, so the destructor's removeObserver(this) detaches it
    // before the lambda's captured pointer dangles.
    base::NotificationCenter::defaultCenter().addObserver(
        ChatNotifications::kBurnAfterReadMsgDestruction,
        [this](const base::Notification& note) { onBurnDestruction(ImNotifications::messageOf(note)); }, this);
}

CellHostScreen::~CellHostScreen() { base::NotificationCenter::defaultCenter().removeObserver(this); }

void CellHostScreen::viewDidLoad() {
    ZarvoViewController::viewDidLoad();
    toolkit::setBackgroundColor(view(), UIColorUtility::zarvoChatBgColor());
    table_ = new toolkit::TableView(view());
    table_->setObjectName("chatTable");
    table_->setSeparatorsVisible(false);
    toolkit::setBackgroundColor(table_, UIColorUtility::zarvoChatBgColor());
    // The screen is both data source and delegate, so every row's height and cell come from the
    // methods below.
    table_->setDataSource(this);
    table_->setDelegate(this);
}

void CellHostScreen::layoutSubviews() {
    if (table_) toolkit::setFrame(table_, QRectF(QPointF(0, 0), view()->size()));
}

void CellHostScreen::setMessages(std::vector<MessagePtr> messages) {
    rows_ = std::move(messages);
    // Loading the view first ensures table_ exists before it is laid out and reloaded.
    loadViewIfNeeded();
    layoutSubviews();
    table_->reloadData();
}

double CellHostScreen::rowHeight(int row) const {
    const MessagePtr& message = rows_.at(row);
    // Drawn classes compute height from the message and chat type alone, with no caching.
    if (auto cls = drawnClass(message->messageType, chatType_)) return cls->getCellHeightWihtMessage(*message, chatType_);
    auto it = textCaches_.find(message->messageId());
    // A text row's cache is built once per message id and reused until refreshCellForMsg erases it
    // or updateTextCache replaces it. The const_cast lets this const method fill the map.
    TextCellCachePtr cache = it != textCaches_.end() ? it->second
                                                     : TextCellClass::current()->getCellCacheByMessage(*message);
    const_cast<CellHostScreen*>(this)->textCaches_[message->messageId()] = cache;
    return cache->CellSize.height();
}

int CellHostScreen::numberOfRowsInSection(toolkit::TableView&, int) { return static_cast<int>(rows_.size()); }

double CellHostScreen::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    return rowHeight(indexPath.row);
}

toolkit::TableViewCell* CellHostScreen::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                              const toolkit::IndexPath& indexPath) {
    const MessagePtr& message = rows_.at(indexPath.row);
    // Reuse is keyed by type and direction, so a dequeued cell was always built for the same side
    // of the chat.
    const QString identifier = QStringLiteral("Cell %1 %2").arg(message->messageType).arg(message->messageDirection);
    if (auto cls = drawnClass(message->messageType, chatType_)) {
        auto* cell = dynamic_cast<ZarvoMsgBaloonBaseCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
        // Width, chat type and delegate are set only on a new cell. Owner and message are set on
        // every reuse.
        if (!cell) {
            cell = cls->makeCell(identifier);
            cell->setFrameWidth(toolkit::frame(&tableView).width());
            cell->setChatType(chatType_);
            cell->setDelegate(static_cast<ZarvoMsgBaloonBaseCellDelegate*>(this));
        }
        cell->setOwerViewController(this);
        cell->setMessage(message);
        // The product card gets its fields from the screen.
        if (auto* product = dynamic_cast<KX_ProductInfoCell*>(cell)) {
            product->setProduct(
                ProductCardPayload::fromJson(PayloadJson::payloadText(message->message, message->extendInformation))
                    .product);
            product->setOwner(this);
        }
        cell->refreshUI();
        return cell;
    }
    auto* cell = dynamic_cast<ChatTextCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = TextCellClass::current()->makeCell(identifier);
        cell->setFrameWidth(toolkit::frame(&tableView).width());
        cell->setDelegate(static_cast<SingleChatCellDelegate*>(this));
    }
    cell->setMessage(message);
    // Called for its side effect: it guarantees a cache entry exists before the entry is handed to
    // the cell.
    rowHeight(indexPath.row);
    cell->setTextCache(textCaches_[message->messageId()]);
    cell->refreshUI();
    return cell;
}

void CellHostScreen::processEvent(int32_t event, const MessagePtr& message) { events.emplace_back(event, message); }

// Every display name gets the same colour.
uint32_t CellHostScreen::getColorHex(const std::string&) { return 0x1BA9BA; }

void CellHostScreen::updateTextCache(const std::string& messageId, const TextCellCachePtr& cache) {
    ++textCacheUpdates;
    textCaches_[messageId] = cache;
}

void CellHostScreen::refreshTableViewCell(toolkit::TableViewCell*) { table_->reloadData(); }

void CellHostScreen::refreshCellForMsg(const MessagePtr& message) {
    refreshedMessages.push_back(message);
    // Dropping the cache forces the text to be measured again on the next reload.
    textCaches_.erase(message->messageId());
    table_->reloadData();
}

// Every request is recorded. Text and image open a preview; burn-after-read is unwrapped in place
// and opens the burn viewer; any other type is only recorded.
void CellHostScreen::browserMessage(const MessagePtr& message, const TextCellCachePtr& cache) {
    browsed.push_back(message);
    toolkit::ViewController* viewer = nullptr;
    if (message->messageType == kMessageTypeText || message->messageType == kMessageTypeImage) {
        auto* preview = new PreviewMsgVC;
        preview->setMessage(message);
        preview->setTextCache(cache);
        viewer = preview;
    } else if (message->messageType == kMessageTypeBurnAfterRead) {
        BurnAfterReadMessages::unwrap(*message);
        auto* browser = new MessageBrowserVC;
        browser->setMessage(message);
        browser->setTextCache(cache);
        viewer = browser;
    }
    if (!viewer) return;
    // The viewer is presented inside a navigation wrapper with a hidden bar and a cross-dissolve
    // transition.
    auto* wrapper = new MWPhotoBrowserNavController(viewer);
    wrapper->setNavigationBarHidden(true);
    wrapper->setModalTransitionStyle(toolkit::ViewController::TransitionStyle::CrossDissolve);
    presentViewController(wrapper, true);
}

void CellHostScreen::onBurnDestruction(const MessagePtr& message) {
    if (!message) return;
    // Restoring the burn type undoes the type change made by unwrap, so the row is drawn by the
    // burn cell in its destroyed look.
    message->messageState = Message::kRead;
    message->messageType = kMessageTypeBurnAfterRead;
    KX_IMManager::sharedInstance()->updateMsg(*message, jid_);
    // Each row with the same id is replaced by the notified message object, so the shown row and
    // the stored row agree.
    for (MessagePtr& row : rows_)
        if (row->messageId() == message->messageId()) row = message;
    table_->reloadData();
}

// True only for the id recorded by the last play call.
bool CellHostScreen::playingVoiceWithMsgId(const std::string& messageId) { return playing && *playing == messageId; }

void CellHostScreen::playVoiceWithMsgIdWithFilePath(const std::optional<std::string>& messageId,
                                                    const std::string& filePath) {
    playCalls.push_back({messageId, filePath, {}, {}});
    // Records the call and marks its id as playing, so playingVoiceWithMsgId answers true for it.
    playing = messageId;
}

void CellHostScreen::playVoiceWithMsgIdWithFileNameAndVoiceUrl(const std::optional<std::string>& messageId,
                                                               const std::string& fileName,
                                                               const std::string& voiceUrl) {
    playCalls.push_back({messageId, {}, fileName, voiceUrl});
    playing = messageId;
}

// Records the requested URL; the source rectangle is ignored.
void CellHostScreen::openBigPhotoUrl(const std::string& url, const QRectF&) { bigPhotoUrls.push_back(url); }
