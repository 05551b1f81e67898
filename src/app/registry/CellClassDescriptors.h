#pragma once
#include "app/registry/ClassInfo.h"

#include <string>

// The message cell classes of the start-up table stand in the ClassCatalog
// from launch on, whether or not the program has drawn them yet: a class
// that its subsystem has not entered gets a descriptor, a class of that name
// deriving from ZarvoMsgBaloonBaseCell (itself a descriptor when the chat
// subsystem has not entered the real base) that cannot be made. The
// registry then records every type of the table, so the storage rule keeps
// the JSON payload of every such message, received or imported.
//
// A chat screen that meets a descriptor draws the row as text. The real
// class replaces the descriptor by being entered under the same name
// (ClassCatalog::add), before or after the start-up; see the chat layer's
// cell catalogue for how a cell class is added.
class CellClassDescriptors {
public:
    CellClassDescriptors() = delete;

    // The class of that name in the catalogue; a descriptor entered for it
    // when there is none.
    static ClassPtr ensureCellClass(const std::string& name);
    // The base cell class in the catalogue, entered as a descriptor when missing.
    static ClassPtr ensureBaseCellClass();
};
