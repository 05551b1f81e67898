/*
 * Maps message types to cell classes, screen classes and list texts, and keeps the input bar's
 * panel items. A class registration is accepted only when the class is found by name in the shared
 * catalogue and derives from the matching base. The manager observes the catalogue, so a class
 * entered later under a registered name replaces the registered one. The type maps sit behind one
 * shared mutex: lookups take it shared, changes take it exclusive.
 */
#include "app/registry/ZarvoMessageManager.h"

#include "app/registry/ClassCatalog.h"
#include "toolkit/screens/ViewController.h"

#include <algorithm>
#include <mutex>

ZarvoMessageManager& ZarvoMessageManager::shareInstance() {
    static ZarvoMessageManager* instance = new ZarvoMessageManager;  // lives as long as the process
    return *instance;
}

ZarvoMessageManager::ZarvoMessageManager() {
    // Subscribed for the singleton's whole life: every class entered from now on passes through
    // classEntered.
    catalogueToken_ = ClassCatalog::shared().addObserver([this](const ClassPtr& cls) { classEntered(cls); });
}

ZarvoMessageManager::~ZarvoMessageManager() { ClassCatalog::shared().removeObserver(catalogueToken_); }

// Swaps a newly entered class in for every type registered under the same name, when it derives
// from that map's base; for example, a real ZarvoFileCell replaces the start-up descriptor of that
// name for its type.
void ZarvoMessageManager::classEntered(const ClassPtr& cls) {
    std::unique_lock lock(mutex_);
    const auto follow = [&](std::map<int32_t, ClassPtr>& classes, const char* baseName) {
        if (!accepts(cls, baseName)) return;
        for (auto& [type, registered] : classes) {
            // Matching by name rather than by pointer lets one class stand for several types, as
            // the timestamp cell does for timestamps and for revoked messages.
            if (registered != cls && registered->name() == cls->name()) registered = cls;
        }
    };
    follow(msgCellClassDic_, kBaseCellClassName);
    follow(msgVCClassDic_, kBaseScreenClassName);
}

bool ZarvoMessageManager::accepts(const ClassPtr& cls, const char* baseName) {
    return cls && cls->isSubclassOf(baseName);
}

// A null class (a name the catalogue lacks) or one not derived from the base leaves the map
// unchanged; an accepted class overrides any earlier class of that type.
void ZarvoMessageManager::registerMsgCellClass(const ClassPtr& cls, int32_t type) {
    if (!accepts(cls, kBaseCellClassName)) return;
    std::unique_lock lock(mutex_);
    msgCellClassDic_[type] = cls;
}

void ZarvoMessageManager::registerMsgCellClassName(const std::string& className, int32_t type) {
    registerMsgCellClass(ClassCatalog::shared().classNamed(className), type);
}

ClassPtr ZarvoMessageManager::getRegisterMsgCellClassForMessageType(int32_t type) const {
    std::shared_lock lock(mutex_);
    auto it = msgCellClassDic_.find(type);
    return it == msgCellClassDic_.end() ? nullptr : it->second;
}

// Null both when no class is registered for the type and when the registered class is a descriptor
// with an empty factory.
QObject* ZarvoMessageManager::getRegisterMsgCellForMessageType(int32_t type) const {
    const ClassPtr cls = getRegisterMsgCellClassForMessageType(type);
    return cls ? cls->make() : nullptr;
}

// The types come out in ascending order, since the map is ordered by type.
std::vector<int32_t> ZarvoMessageManager::getSupportMsgTypeList() const {
    std::shared_lock lock(mutex_);
    std::vector<int32_t> types;
    for (const auto& [type, cls] : msgCellClassDic_) types.push_back(type);
    return types;
}

bool ZarvoMessageManager::hasCellClassForMessageType(int32_t type) const {
    std::shared_lock lock(mutex_);
    return msgCellClassDic_.count(type) > 0;
}

void ZarvoMessageManager::registerMsgVCClass(const ClassPtr& cls, int32_t type) {
    if (!accepts(cls, kBaseScreenClassName)) return;
    std::unique_lock lock(mutex_);
    msgVCClassDic_[type] = cls;
}

void ZarvoMessageManager::registerMsgVCClassName(const std::string& className, int32_t type) {
    registerMsgVCClass(ClassCatalog::shared().classNamed(className), type);
}

ClassPtr ZarvoMessageManager::getRegisterMsgVCClassForMessageType(int32_t type) const {
    std::shared_lock lock(mutex_);
    auto it = msgVCClassDic_.find(type);
    return it == msgVCClassDic_.end() ? nullptr : it->second;
}

QObject* ZarvoMessageManager::getRegisterMsgVCForMessageType(int32_t type) const {
    const ClassPtr cls = getRegisterMsgVCClassForMessageType(type);
    return cls ? cls->make() : nullptr;
}

// An absent text is ignored rather than erasing an earlier one; a later text for the same type
// replaces the stored one.
void ZarvoMessageManager::setMsgShowText(const std::optional<std::string>& text, int32_t type) {
    if (!text) return;
    std::unique_lock lock(mutex_);
    showTextDic_[type] = *text;
}

std::optional<std::string> ZarvoMessageManager::getMsgShowTextForMessageType(int32_t type) const {
    std::shared_lock lock(mutex_);
    auto it = showTextDic_.find(type);
    if (it == showTextDic_.end()) return std::nullopt;
    return it->second;
}

void ZarvoMessageManager::addMsgTextBarWithImage(const std::string& imageName, const std::string& title,
                                                 int32_t itemType, toolkit::ViewController* pushVC) {
    // Items without an icon are dropped; several items of one type are all kept, in the order they
    // were added.
    if (imageName.empty()) return;
    TextBarItem item;
    item.imageName = imageName;
    item.title = title;
    item.itemType = static_cast<uint32_t>(itemType);
    if (pushVC) {
        item.hasPushVC = true;
        item.pushVC = pushVC;
        // Held as long as the registry holds the item.
        pushVC->setKeeper(this);
    }
    textBarButtonList_.push_back(std::move(item));
}

// The type is compared as unsigned, as it is stored, and the first item of that type in the list
// is the one found.
std::vector<TextBarItem>::const_iterator ZarvoMessageManager::findItem(int32_t itemType) const {
    const uint32_t wanted = static_cast<uint32_t>(itemType);
    return std::find_if(textBarButtonList_.begin(), textBarButtonList_.end(),
                        [wanted](const TextBarItem& item) { return item.itemType == wanted; });
}

void ZarvoMessageManager::removeExpandItemsForType(int32_t itemType) {
    auto found = findItem(itemType);
    if (found == textBarButtonList_.end()) return;
    // Copied before erasing, since std::remove may overwrite the found element while it runs;
    // every item equal to it in all fields goes, while other items of the same type stay.
    const TextBarItem first = *found;
    textBarButtonList_.erase(std::remove(textBarButtonList_.begin(), textBarButtonList_.end(), first), textBarButtonList_.end());
}

void ZarvoMessageManager::removeAllExpandItems() { textBarButtonList_.clear(); }

std::optional<TextBarItem> ZarvoMessageManager::getExpandItemsForType(int32_t itemType) const {
    auto found = findItem(itemType);
    if (found == textBarButtonList_.end()) return std::nullopt;
    return *found;
}

bool ZarvoMessageManager::hasExpandItemForType(int32_t itemType) const {
    return findItem(itemType) != textBarButtonList_.end();
}
