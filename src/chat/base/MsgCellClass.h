#pragma once
#include "app/registry/ClassInfo.h"
#include "chat/base/ZarvoMsgBaloonBaseCell.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

// A message cell class as the registry and the chat screens use it: a
// ClassInfo (name, superclass, plain instance) that also makes a cell for a
// reuse identifier and answers the class's row height. A class describes
// itself once, in a static classInfo():
//
//     ClassPtr RedPackCell::classInfo() {
//         static const ClassPtr cls = MsgCellClass::describe<RedPackCell>("RedPackCell");
//         return cls;
//     }
//
// A class in the registry that is not a MsgCellClass is a descriptor of a
// cell this program does not draw yet (CellClassDescriptors): the screens
// draw such rows as text.
class MsgCellClass : public ClassInfo {
public:
    using Height = std::function<double(const Message& message, int32_t chatType)>;
    using MakeCell = std::function<ZarvoMsgBaloonBaseCell*(const QString& reuseIdentifier)>;

    MsgCellClass(std::string name, ClassPtr superclass, MakeCell make, Height height);

    // The row height of a message in a chat of that type.
    double getCellHeightWihtMessage(const Message& message, int32_t chatType) const;
    // A new cell (the caller owns it), or nullptr for a class that cannot be made.
    ZarvoMsgBaloonBaseCell* makeCell(const QString& reuseIdentifier) const;

    // The class of `Cell`: made with Cell(reuseIdentifier), sized by
    // Cell::getCellHeightWihtMessage; its superclass the base cell's class
    // unless another is given (a cell deriving from another cell).
    template <class Cell>
    static std::shared_ptr<const MsgCellClass> describe(std::string name, ClassPtr superclass = nullptr);

    // The registered class of a type as a drawable cell class, or nullptr
    // when the type has none or only a descriptor.
    static std::shared_ptr<const MsgCellClass> drawable(const ClassPtr& cls);

private:
    MakeCell makeCell_;
    Height height_;
};

template <class Cell>
std::shared_ptr<const MsgCellClass> MsgCellClass::describe(std::string name, ClassPtr superclass) {
    static_assert(std::is_base_of_v<ZarvoMsgBaloonBaseCell, Cell>, "a message cell derives from ZarvoMsgBaloonBaseCell");
    if (!superclass) superclass = ZarvoMsgBaloonBaseCell::classInfo();
    return std::make_shared<MsgCellClass>(
        std::move(name), std::move(superclass),
        [](const QString& reuseIdentifier) -> ZarvoMsgBaloonBaseCell* { return new Cell(reuseIdentifier); },
        [](const Message& message, int32_t chatType) { return Cell::getCellHeightWihtMessage(message, chatType); });
}
