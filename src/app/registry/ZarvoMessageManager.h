#pragma once
#include "app/registry/ClassInfo.h"
#include "app/registry/TextBarItem.h"

#include "im/platform/MessageTypeRegistry.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace toolkit {
class ViewController;
}

// The registry that makes message types pluggable: per type number the cell
// class that draws it, the screen class that opens it and the short list
// text of one-line summaries; beside that the ordered items of the input
// bar's "+" panel.
//
// The IM manager asks it which types have a cell (its storage rule) as its
// MessageTypeRegistry.
//
// Filled once at start-up (Zarvo::initConfiguration) on the main thread and
// then read from the main thread and the IM manager's queues; the maps are
// guarded all the same. The item list is the main thread's alone.
//
// A class registered by name follows its name in the ClassCatalog: when a
// class of the same name is entered there later (the real cell class after
// the start-up's descriptor of it), it replaces the registered one, provided
// it passes the same check.
class ZarvoMessageManager : public QObject, public MessageTypeRegistry {
    Q_OBJECT
public:
    // The base classes registrations are checked against.
    static constexpr const char* kBaseCellClassName = "ZarvoMsgBaloonBaseCell";
    static constexpr const char* kBaseScreenClassName = "ZarvoMsgBaseVC";

    static ZarvoMessageManager& shareInstance();
    ZarvoMessageManager();
    ~ZarvoMessageManager() override;

    // Cell classes: accepted only when the class is ZarvoMsgBaloonBaseCell or
    // derives from it; an accepted class replaces an earlier one. The name
    // form looks the class up in the ClassCatalog; an unknown name is
    // ignored, as is a refused class (silently, nothing changes).
    void registerMsgCellClass(const ClassPtr& cls, int32_t type);
    void registerMsgCellClassName(const std::string& className, int32_t type);
    ClassPtr getRegisterMsgCellClassForMessageType(int32_t type) const;
    // A new plain instance of the registered class (the caller owns it), or
    // nullptr when none is registered.
    QObject* getRegisterMsgCellForMessageType(int32_t type) const;
    // The types that have a cell class, in no defined order.
    std::vector<int32_t> getSupportMsgTypeList() const override;
    bool hasCellClassForMessageType(int32_t type) const override;

    // Screen classes, the same rules against ZarvoMsgBaseVC.
    void registerMsgVCClass(const ClassPtr& cls, int32_t type);
    void registerMsgVCClassName(const std::string& className, int32_t type);
    ClassPtr getRegisterMsgVCClassForMessageType(int32_t type) const;
    QObject* getRegisterMsgVCForMessageType(int32_t type) const;

    // List texts. No class check; nothing given keeps the earlier text.
    void setMsgShowText(const std::optional<std::string>& text, int32_t type);
    std::optional<std::string> getMsgShowTextForMessageType(int32_t type) const;

    // "+" panel items. An empty image name adds nothing; duplicates are kept.
    // The registry keeps an item's screen alive.
    void addMsgTextBarWithImage(const std::string& imageName, const std::string& title, int32_t itemType,
                                toolkit::ViewController* pushVC = nullptr);
    // The live list: later changes show through it.
    const std::vector<TextBarItem>& getMsgTextBarButtonInfoList() const { return textBarButtonList_; }
    // Removes the first item of the type and every item equal to it.
    void removeExpandItemsForType(int32_t itemType);
    void removeAllExpandItems();
    std::optional<TextBarItem> getExpandItemsForType(int32_t itemType) const;
    bool hasExpandItemForType(int32_t itemType) const;

private:
    static bool accepts(const ClassPtr& cls, const char* baseName);
    // A class entered in the catalogue replaces a registered one of its name.
    void classEntered(const ClassPtr& cls);
    std::vector<TextBarItem>::const_iterator findItem(int32_t itemType) const;

    mutable std::shared_mutex mutex_;
    std::map<int32_t, ClassPtr> msgCellClassDic_;
    std::map<int32_t, ClassPtr> msgVCClassDic_;
    std::map<int32_t, std::string> showTextDic_;
    std::vector<TextBarItem> textBarButtonList_;
    uint64_t catalogueToken_ = 0;
};
