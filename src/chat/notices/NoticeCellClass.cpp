/*
 * Describes one notice cell type as a catalogue class, so the screen can look it up by name, make
 * its cells and ask a body's row height; each call falls back when its function is missing: no
 * cell, or a 44-high row.
 */
#include "chat/notices/NoticeCellClass.h"

#include "app/registry/ClassCatalog.h"

// The catalogue's generic factory calls the cell maker with an empty reuse identifier; a class
// made without a maker registers no factory at all.
NoticeCellClass::NoticeCellClass(std::string name, MakeCell make, Height height)
    : ClassInfo(std::move(name), nullptr,
                make ? Factory([make] { return static_cast<QObject*>(make(QString())); }) : Factory{}),
      makeCell_(std::move(make)),
      height_(std::move(height)) {}

double NoticeCellClass::getCellHeightByContent(const std::string& body) const { return height_ ? height_(body) : 44; }

NoticeCell* NoticeCellClass::makeCell(const QString& reuseIdentifier) const {
    return makeCell_ ? makeCell_(reuseIdentifier) : nullptr;
}

std::shared_ptr<const NoticeCellClass> NoticeCellClass::named(const std::string& name) {
    return std::dynamic_pointer_cast<const NoticeCellClass>(ClassCatalog::shared().classNamed(name));
}
