/*
 * Stores the text cell's maker and layout functions, and finds the class entered in the catalogue
 * under the fixed name.
 */
#include "chat/base/TextCellClass.h"

#include "app/registry/ClassCatalog.h"

// No superclass is recorded. The factory makes a cell with an empty reuse identifier, or stays
// empty without a maker.
TextCellClass::TextCellClass(std::string name, MakeCell make, Layout layout)
    : ClassInfo(std::move(name), nullptr,
                make ? Factory([make] { return static_cast<QObject*>(make(QString())); }) : Factory{}),
      makeCell_(std::move(make)),
      layout_(std::move(layout)) {}

TextCellCachePtr TextCellClass::getCellCacheByMessage(const Message& message) const {
    return layout_ ? layout_(message) : nullptr;
}

ChatTextCell* TextCellClass::makeCell(const QString& reuseIdentifier) const {
    return makeCell_ ? makeCell_(reuseIdentifier) : nullptr;
}

// Gives null both when nothing is entered under the name and when the entry is not a
// TextCellClass.
std::shared_ptr<const TextCellClass> TextCellClass::current() {
    return std::dynamic_pointer_cast<const TextCellClass>(ClassCatalog::shared().classNamed(kName));
}
