#pragma once
#include "app/registry/ClassInfo.h"
#include "chat/base/ChatTextCell.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

// The text cell's class as the chat screens find it in the ClassCatalog
// (by the name "SingleChatCell"): it makes a cell for a reuse identifier and
// lays a message out (the class operation getCellCacheByMessage). It is a
// plain table cell's class, so the registry never records it.
class TextCellClass : public ClassInfo {
public:
    static constexpr const char* kName = "SingleChatCell";

    using Layout = std::function<TextCellCachePtr(const Message& message)>;
    using MakeCell = std::function<ChatTextCell*(const QString& reuseIdentifier)>;

    TextCellClass(std::string name, MakeCell make, Layout layout);

    TextCellCachePtr getCellCacheByMessage(const Message& message) const;
    ChatTextCell* makeCell(const QString& reuseIdentifier) const;

    // The class of `Cell`: made with Cell(reuseIdentifier), laid out by
    // Cell::getCellCacheByMessage.
    template <class Cell>
    static std::shared_ptr<const TextCellClass> describe(std::string name = kName);

    // The text cell class entered in the catalogue, or nullptr.
    static std::shared_ptr<const TextCellClass> current();

private:
    MakeCell makeCell_;
    Layout layout_;
};

template <class Cell>
std::shared_ptr<const TextCellClass> TextCellClass::describe(std::string name) {
    static_assert(std::is_base_of_v<ChatTextCell, Cell>, "a text cell derives from ChatTextCell");
    return std::make_shared<TextCellClass>(
        std::move(name), [](const QString& reuseIdentifier) -> ChatTextCell* { return new Cell(reuseIdentifier); },
        [](const Message& message) { return Cell::getCellCacheByMessage(message); });
}
