// Row heights, cells, text layouts and the photo index of the one-to-one
// chat screen.
#include "chat/single/ImChatVC.h"

#include "app/registry/ZarvoMessageManager.h"
#include "chat/base/ChatTextCell.h"
#include "chat/base/FYTapGestureRecognizer.h"
#include "chat/base/MsgCellClass.h"
#include "chat/base/TextCellClass.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"
#include "chat/cells/card/KX_ProductInfoCell.h"
#include "chat/seams/ChatCompanions.h"
#include "chat/single/KeptChatLayouts.h"
#include "general/bubble/MenuImageView.h"
#include "general/categories/UIImageBrom.h"
#include "general/markup/ChatFontSize.h"
#include "general/markup/MarkupParser.h"
#include "im/KX_DataController.h"
#include "im/payloads/MessageTypes.h"
#include "im/payloads/PayloadJson.h"
#include "im/payloads/ProductNotePayload.h"
#include "store/IMDataManager.h"
#include "toolkit/alerts/AlertView.h"
#include "toolkit/core/Fonts.h"
#include "toolkit/lists/TableView.h"

#include "base/GlobalQueue.h"
#include "base/MainQueue.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImage>
#include <QPointer>

#include <map>

namespace {

// File-name suffix of the placeholder picture. textCell uses it to spot a failed picture and lay
// the text out again; displayImage shows it when a picture cannot be loaded.
constexpr const char* kFailedPicture = "aio_ogactivity_fail@2x.png";

// A message as the text layouts read it: its own fields, with the text a
// row shows in place of its body.
MessageFacts rowFacts(const Message& message, const std::string& text) {
    // Starts from the cell's own reading of the message, then swaps in the shown text, so layouts
    // are keyed and measured on what the row displays.
    MessageFacts facts = ZarvoMsgBaloonBaseCell::factsOf(message);
    facts.message = text;
    return facts;
}

// Read from the file's header only: this runs for every picture row shown.
bool pictureFileExists(const QString& fileName) {
    // Checked in order (name, regular file, readable image header); the first failure stops the
    // rest, so an empty name touches no file.
    return !fileName.isEmpty() && QFileInfo(fileName).isFile() && QImageReader(fileName).canRead();
}

}  // namespace

// ---- What a row is ----

int32_t ImChatVC::effectiveType(const MessagePtr& message) {
    // Rewrites the message in place, so the change holds for every later read. A card without an
    // object "data" becomes plain text. A note becomes text carrying URL mark-up: for a note URL
    // u, the message becomes [obj type="url" value="u"]. After the rewrite, later calls see
    // kMessageTypeText and only return it.
    if (message->messageType == kMessageTypeProductCard) {
        const base::Value json =
            PayloadJson::parseObject(PayloadJson::payloadText(message->message, message->extendInformation));
        // A card without its product shows as the text it carries, for good.
        if (!json.contains("data") || !json["data"].is_object()) message->messageType = kMessageTypeText;
    } else if (message->messageType == kMessageTypeProductNote) {
        // A customer-service note shows as the link to its product page.
        const ProductNotePayload note = ProductNotePayload::fromJson(message->message);
        message->messageType = kMessageTypeText;
        message->message = "[obj type=\"url\" value=\"" + note.url + "\"]";
    }
    return message->messageType;
}

// Always yields a value: the manager's list text when it has one, otherwise the stored body. That
// is why the value_or in rowText never takes its default.
std::optional<std::string> ImChatVC::rowFallbackText(const Message& message) const {
    // A type whose cell this program does not draw: its list text, else the
    // text the sender gave for clients without the cell.
    if (auto listText = ZarvoMessageManager::shareInstance().getMsgShowTextForMessageType(message.messageType))
        return listText;
    return message.message;
}

// Text and image rows show their body as stored. Other types swap in the fallback text only when
// the manager has a cell class registered for the type; types without one show their body as
// stored.
std::string ImChatVC::rowText(const Message& message) const {
    if (message.messageType == kMessageTypeText || message.messageType == kMessageTypeImage) return message.message;
    if (ZarvoMessageManager::shareInstance().hasCellClassForMessageType(message.messageType))
        return rowFallbackText(message).value_or(message.message);
    return message.message;
}

void ImChatVC::readTextFont() {
    // Fixed font face; only the size follows the chat's font-size setting.
    textFont_ = toolkit::Fonts::fontWithName("FZLTHJW--GB1-0", ChatFontSize::currentFontSize());
    // Texts laid out under other chat colours (set since, or on another
    // device) are laid out again.
    layoutCache_.setLook(MarkupParser::look());
    // Opening lays out only the rows in sight; those above hold a one-line
    // text's height until they scroll into sight.
    if (table_) table_->setEstimatedRowHeight(oneLineTextRowHeight());
}

double ImChatVC::oneLineTextRowHeight() {
    // Cached per font size in a static map shared by every chat screen. The sample layout
    // therefore runs once per size, and a size change gets its own entry instead of reusing an old
    // height.
    static std::map<double, double> heights;
    const double size = ChatFontSize::currentFontSize();
    const auto known = heights.find(size);
    if (known != heights.end()) return known->second;
    const auto cls = TextCellClass::current();
    // No text cell class: returns 0 without caching, so a later call tries again.
    if (!cls) return 0;
    Message sample;
    // A one-character body lays out as one line, which gives the height used as the table's row
    // estimate.
    sample.message = "0";
    const TextCellCachePtr cache = cls->getCellCacheByMessage(sample);
    // A null cache stores and returns 0 for this size.
    const double height = cache ? cache->CellSize.height() : 0;
    heights[size] = height;
    return height;
}

void ImChatVC::keepLayoutsWith(const std::shared_ptr<KeptChatLayouts>& keeper) {
    layoutKeeper_ = keeper;
    // The keeper gets the peer id and this screen's layout cache. A null keeper only clears the
    // member.
    if (keeper) keeper->handOut(userId_, layoutCache_);
}

TextCellCachePtr ImChatVC::textCacheFor(const Message& message) {
    // Without a table the layout is keyed and measured at width 0.
    const double width = table_ ? table_->viewport()->width() : 0;
    return layoutCache_.cacheFor(rowFacts(message, rowText(message)), textFont(), width);
}

int ImChatVC::rowOfMessageId(const std::string& messageId) const {
    // Linear scan that returns the first matching row, or -1 when the id is not in the list.
    for (size_t i = 0; i < messageList_.size(); ++i) {
        if (messageList_[i]->messageId() == messageId) return static_cast<int>(i);
    }
    return -1;
}

// ---- Table ----

int ImChatVC::numberOfRowsInSection(toolkit::TableView& tableView, int) {
    const int count = static_cast<int>(messageList_.size());
    // Runs each time the table counts rows, with an empty keyword.
    ChatCompanions::playKeywordAnimation(&tableView, count, {});
    return count;
}

double ImChatVC::heightForRowAtIndexPath(toolkit::TableView&, const toolkit::IndexPath& indexPath) {
    // Rows outside the list get height 0.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(messageList_.size())) return 0;
    const MessagePtr& message = messageList_[indexPath.row];
    const int32_t type = effectiveType(message);
    const auto cls = MsgCellClass::drawable(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(type));
    if (type == kMessageTypeProductCard) {
        const base::Value json =
            PayloadJson::parseObject(PayloadJson::payloadText(message->message, message->extendInformation));
        // effectiveType has already turned cards without an object "data" into text. This check
        // catches an empty one, which is hidden with height 0.
        if (json["data"].empty()) return 0;
    }
    // Types other than text and image that have a drawable class are measured by their class.
    // Text, image and undrawable types take the height of their text layout, or 0 without one.
    if (type != kMessageTypeText && type != kMessageTypeImage && cls) return cls->getCellHeightWihtMessage(*message, 1);
    const TextCellCachePtr cache = textCacheFor(*message);
    return cache ? cache->CellSize.height() : 0;
}

toolkit::TableViewCell* ImChatVC::cellForRowAtIndexPath(toolkit::TableView& tableView,
                                                        const toolkit::IndexPath& indexPath) {
    // Rows outside the list get a blank cell, reused from the pool when one is there.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(messageList_.size())) {
        if (auto* spare = tableView.dequeueReusableCellWithIdentifier("Cell empty")) return spare;
        return new toolkit::TableViewCell("Cell empty");
    }
    const MessagePtr& message = messageList_[indexPath.row];
    const int32_t type = effectiveType(message);
    const auto cls = MsgCellClass::drawable(ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(type));
    // Text rows and types without a drawable class use the text cell; every other type with a
    // class gets its class's cell.
    if (type == kMessageTypeText || !cls) return textCell(tableView, message, indexPath.row);

    // One reuse pool per type and direction: type t with direction d gives "Cell t d".
    const QString identifier = messageCellIdentifier(type, message->messageDirection);
    auto* cell = static_cast<ZarvoMsgBaloonBaseCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
    // Only a newly made cell is set up through makeMessageCell; a dequeued one keeps its earlier
    // set-up.
    if (!cell) cell = makeMessageCell(*cls, identifier);
    // A cell made ahead of the table's layout learns its width here.
    cell->setFrameWidth(tableView.viewport()->width());
    cell->setOwerViewController(this);
    cell->setMessage(message);
    if (auto* product = qobject_cast<KX_ProductInfoCell*>(cell)) {
        // A product card draws the product's fields; its tap opens the
        // detail page from this screen.
        const base::Value json =
            PayloadJson::parseObject(PayloadJson::payloadText(message->message, message->extendInformation));
        // A missing "data" key hands the cell an empty object.
        product->setProduct(json.contains("data") ? json["data"] : base::Value::object());
        product->setOwner(this);
    }
    cell->refreshUI();
    return cell;
}

QString ImChatVC::textCellIdentifier(bool pictures, int32_t direction) {
    // For example, pictures with direction 0 gives "ImageCellId 0". Text rows with and without
    // pictures use separate pools. The cast prints a negative direction as a large unsigned
    // number.
    return QString(pictures ? "ImageCellId %1" : "Cell text %1").arg(static_cast<uint32_t>(direction));
}

QString ImChatVC::messageCellIdentifier(int32_t type, int32_t direction) {
    return QString("Cell %1 %2").arg(type).arg(static_cast<uint32_t>(direction));
}

ZarvoMsgBaloonBaseCell* ImChatVC::makeMessageCell(const MsgCellClass& cls, const QString& identifier) {
    ZarvoMsgBaloonBaseCell* cell = cls.makeCell(identifier);
    // Every message cell made here is marked as single-chat and reports to this screen.
    cell->setChatType(Message::kSingleChat);
    cell->setDelegate(this);
    return cell;
}

// Pre-fills the table's reuse pools for both directions: kStockedTextCells picture-less text cells
// and one voice cell, under the identifiers textCell and cellForRowAtIndexPath dequeue. Nothing is
// stocked without a table, and a missing class skips its part.
void ImChatVC::stockCommonCells() {
    if (!table_) return;
    for (const int32_t direction : {0, 1}) {
        if (const auto text = TextCellClass::current()) {
            const QString identifier = textCellIdentifier(false, direction);
            for (int i = 0; i < kStockedTextCells; ++i) {
                ChatTextCell* cell = text->makeCell(identifier);
                cell->setDelegate(this);
                table_->stockReusableCell(cell);
            }
        }
        const auto voice = MsgCellClass::drawable(
            ZarvoMessageManager::shareInstance().getRegisterMsgCellClassForMessageType(kMessageTypeVoice));
        if (voice) table_->stockReusableCell(makeMessageCell(*voice, messageCellIdentifier(kMessageTypeVoice, direction)));
    }
}

toolkit::TableViewCell* ImChatVC::textCell(toolkit::TableView& tableView, const MessagePtr& message, int row) {
    const auto cls = TextCellClass::current();
    if (!cls) {
        if (auto* spare = tableView.dequeueReusableCellWithIdentifier("Cell empty")) return spare;
        return new toolkit::TableViewCell("Cell empty");
    }
    TextCellCachePtr cache = textCacheFor(*message);
    const bool pictures = cache && !cache->images.empty();
    // Only the first picture is checked for the placeholder. pictures keeps the value from the
    // first layout, so the pool choice and the tap set-up below follow that layout.
    if (pictures && cache->images.front().fileName.endsWith(QString::fromUtf8(kFailedPicture))) {
        // The picture had failed to load: lay the text out once more.
        layoutCache_.removeMessage(message->messageId());
        cache = textCacheFor(*message);
    }
    const QString identifier = textCellIdentifier(pictures, message->messageDirection);
    auto* cell = static_cast<ChatTextCell*>(tableView.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = cls->makeCell(identifier);
        cell->setDelegate(this);
    }
    // A cell made ahead of the table's layout learns its width here.
    cell->setFrameWidth(tableView.viewport()->width());
    // A row drawn in place of a type this program cannot draw shows the
    // text the cache was made from, not the stored payload.
    MessagePtr shown = message;
    // The row gets a copy only when the shown text differs, so the stored message is never altered
    // here.
    if (const std::string text = rowText(*message); text != message->message) {
        shown = std::make_shared<Message>(*message);
        shown->message = text;
    }
    cell->setMessage(shown);
    cell->setTextCache(cache);
    cell->refreshUI();
    if (MenuImageView* bubble = cell->backView()) {
        // Removes the tap handlers that an earlier row added to this reused cell, so taps never
        // stack up or open the wrong row.
        for (auto* recogniser : bubble->findChildren<FYTapGestureRecognizer*>(QString(), Qt::FindDirectChildrenOnly))
            delete recogniser;
        // A tap is added only when the first picture is a readable image file on disk and is not
        // an emotion.
        if (pictures && pictureFileExists(cache->images.front().fileName) && !cache->images.front().emotion) {
            auto* tap = new FYTapGestureRecognizer(bubble, [this, cell](toolkit::TapGestureRecognizer& recogniser) {
                // The row is read from the bubble at tap time rather than captured, because the
                // cell may since have been reused for another row.
                const int tapped = cell->backView()->property("row").toInt();
                // Converts the tap to label coordinates, which indexForCellImagesAtLocation
                // expects.
                const QPointF point = cell->contentLabel()->mapFrom(cell->backView(), recogniser.location());
                displayImage(tapped, point);
            });
            tap->imageLink = cache->images.front().httpUrl.toStdString();
            bubble->setProperty("row", row);
        }
    }
    return cell;
}

void ImChatVC::willDisplayCell(toolkit::TableView& tableView, toolkit::TableViewCell*, const toolkit::IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(messageList_.size())) return;
    const MessagePtr& message = messageList_[indexPath.row];
    // Only unread text rows go further; setting the tag in memory at once makes each row trigger
    // only once.
    if (message->messageType != kMessageTypeText || message->readTag == 1) return;
    ChatCompanions::playKeywordAnimation(&tableView, static_cast<int>(messageList_.size()), message->message);
    message->readTag = 1;
    // The rows shown in one turn are marked in one task of the global queue.
    readTagsToStore_.push_back(message->messageId());
    // The first id pushed schedules one main-queue task; later ids shown before it runs are only
    // appended, and the whole batch is stored in one task.
    if (readTagsToStore_.size() > 1) return;
    QPointer<ImChatVC> self(this);
    base::MainQueue::shared()->async([self] {
        if (!self) return;
        std::vector<std::string> ids = std::move(self->readTagsToStore_);
        // Cleared after the move, because a moved-from vector is left in an unspecified state.
        self->readTagsToStore_.clear();
        base::GlobalQueue::shared()->async([ids] {
            // Without a store the batch is dropped; the in-memory tags stay set.
            if (auto store = IMDataManager::shareInstance())
                for (const auto& id : ids) store->updateMessageReadStateWithMsgId(id);
        });
    });
}

// ---- Refreshes the cells ask for ----

void ImChatVC::updateTextCache(const std::string& messageId, const TextCellCachePtr& cache) {
    const int row = rowOfMessageId(messageId);
    // Unknown ids and null caches are ignored.
    if (row < 0 || !cache) return;
    const Message& message = *messageList_[row];
    // Stored under the same facts, font and width that textCacheFor uses, so the next lookup for
    // this row finds the given layout.
    layoutCache_.updateTextCache(rowFacts(message, rowText(message)), textFont(), table_->viewport()->width(), cache);
}

void ImChatVC::refreshTableViewCell(toolkit::TableViewCell* cell) {
    toolkit::IndexPath path;
    if (!cell || !table_->indexPathForCell(cell, &path)) return;
    // Drops the row's layout so the reload lays it out again.
    if (path.row < static_cast<int>(messageList_.size())) layoutCache_.removeMessage(messageList_[path.row]->messageId());
    table_->reloadRowsAtIndexPaths({path});
}

void ImChatVC::refreshCellForMsg(const MessagePtr& message) {
    if (!message) return;
    layoutCache_.removeMessage(message->messageId());
    // Lays the row out again, rebuilds the photo index from it, then reloads.
    textCacheFor(*message);
    addImageToImageList();
    loadData();
}

// ---- Pictures inside text rows ----

void ImChatVC::addImageToImageList() {
    // Maps each text row to its pictures that have a remote URL, numbered in one running sequence
    // across the chat. For example, two pictures in row 2 and one in row 5 give {2: [0, 1], 5:
    // [2]}.
    photoIndex_.clear();
    int running = 0;
    for (size_t row = 0; row < messageList_.size(); ++row) {
        const Message& message = *messageList_[row];
        if (message.messageType != kMessageTypeText) continue;
        const TextCellCachePtr cache =
            layoutCache_.find(rowFacts(message, message.message), textFont(), table_ ? table_->viewport()->width() : 0);
        if (!cache || cache->images.empty()) continue;
        std::vector<KXDisplayImage> items;
        for (const ImageDescriptor& picture : cache->images) {
            if (picture.httpUrl.isEmpty()) continue;
            items.push_back(KXDisplayImage{picture.httpUrl.toStdString(), running++, static_cast<int>(row)});
        }
        if (!items.empty()) photoIndex_[static_cast<int>(row)] = std::move(items);
    }
}

void ImChatVC::displayImage(int row, const QPointF& pointInLabel) {
    // Stays -1 when the row's cell is not on screen or is not a text cell.
    int index = -1;
    if (auto* cell = dynamic_cast<ChatTextCell*>(table_->cellForRowAtIndexPath(toolkit::IndexPath::forRow(row, 0))))
        index = cell->indexForCellImagesAtLocation(pointInLabel);
    const auto found = photoIndex_.find(row);
    // The alert shows when the row has no indexed pictures or the tapped position maps to no
    // picture in it.
    if (found == photoIndex_.end() || index < 0 || index >= static_cast<int>(found->second.size())) {
        auto* alert = new toolkit::AlertView(QString(), QString::fromUtf8("您所查看的图片不存在"), nullptr,
                                             QString::fromUtf8("确定"));
        alert->show();
        return;
    }
    // The browser shows every picture of the chat, from the tapped one.
    std::vector<ChatCompanions::BrowserPhoto> photos;
    // The map walks rows in ascending order, the same order the running numbers were given in, so
    // each photo's place in the list equals its imageIndex and the browser opens on the tapped
    // picture.
    for (const auto& [r, items] : photoIndex_) {
        for (const KXDisplayImage& item : items) {
            ChatCompanions::BrowserPhoto photo;
            // A URL starting with http is passed on as-is; any other path is loaded as a local
            // file first.
            if (item.imagePath.rfind("http", 0) == 0) {
                photo.url = item.imagePath;
            } else if (!photo.image.load(QString::fromStdString(item.imagePath))) {
                // A picture still being sent is in the resource cache under its message's id.
                if (item.imagePath == "imageData" && item.cellIndex < static_cast<int>(messageList_.size()))
                    photo.image = KX_DataController::getInstance().getResourceImage<QImage>(messageList_[item.cellIndex]->messageId());
                // A picture that cannot be found anywhere shows the failed placeholder.
                if (photo.image.isNull()) photo.image = UIImageBrom::imageWithName(kFailedPicture);
            }
            photos.push_back(std::move(photo));
        }
    }
    presentFullScreen(ChatCompanions::makePhotoBrowser(std::move(photos), found->second[index].imageIndex));
}
