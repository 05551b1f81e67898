/*
 * Holds a cell class's two class operations as stored functions: one that makes a cell and one
 * that answers the row height.
 */
#include "chat/base/MsgCellClass.h"

// The catalogue's plain factory makes a cell with an empty reuse identifier. A class given no
// maker gets an empty factory.
MsgCellClass::MsgCellClass(std::string name, ClassPtr superclass, MakeCell make, Height height)
    : ClassInfo(std::move(name), std::move(superclass),
                make ? Factory([make] { return static_cast<QObject*>(make(QString())); }) : Factory{}),
      makeCell_(std::move(make)),
      height_(std::move(height)) {}

double MsgCellClass::getCellHeightWihtMessage(const Message& message, int32_t chatType) const {
    // With no stored height, the base cell's answer is used, and that one throws.
    return height_ ? height_(message, chatType) : ZarvoMsgBaloonBaseCell::getCellHeightWihtMessage(message, chatType);
}

ZarvoMsgBaloonBaseCell* MsgCellClass::makeCell(const QString& reuseIdentifier) const {
    return makeCell_ ? makeCell_(reuseIdentifier) : nullptr;
}

std::shared_ptr<const MsgCellClass> MsgCellClass::drawable(const ClassPtr& cls) {
    auto cellClass = std::dynamic_pointer_cast<const MsgCellClass>(cls);
    // Returns the class only if it is a MsgCellClass for which canMake() holds; anything else
    // yields nullptr.
    return cellClass && cellClass->canMake() ? cellClass : nullptr;
}
