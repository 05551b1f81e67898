#pragma once
#include "app/registry/ClassInfo.h"
#include "chat/notices/NoticeCell.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

// The class of a notice cell as the system-notice screen finds it in the
// ClassCatalog by name: it makes a cell and answers a row height for a body
// (the class operation getCellHeightByContent). Until the public-account
// subsystem enters its classes, the screen draws these rows as text.
class NoticeCellClass : public ClassInfo {
public:
    static constexpr const char* kNoticeCellName = "PublicNumberNoticeCell";
    static constexpr const char* kOrderCellName = "PublicNumberOrderMsgCell";

    using Height = std::function<double(const std::string& body)>;
    using MakeCell = std::function<NoticeCell*(const QString& reuseIdentifier)>;

    NoticeCellClass(std::string name, MakeCell make, Height height);

    double getCellHeightByContent(const std::string& body) const;
    NoticeCell* makeCell(const QString& reuseIdentifier) const;

    // The class of `Cell`: made with Cell(reuseIdentifier), sized by
    // Cell::getCellHeightByContent.
    template <class Cell>
    static std::shared_ptr<const NoticeCellClass> describe(std::string name);

    // The class of that name in the catalogue, or nullptr.
    static std::shared_ptr<const NoticeCellClass> named(const std::string& name);

private:
    MakeCell makeCell_;
    Height height_;
};

template <class Cell>
std::shared_ptr<const NoticeCellClass> NoticeCellClass::describe(std::string name) {
    static_assert(std::is_base_of_v<NoticeCell, Cell>, "a notice cell derives from NoticeCell");
    return std::make_shared<NoticeCellClass>(
        std::move(name), [](const QString& reuseIdentifier) -> NoticeCell* { return new Cell(reuseIdentifier); },
        [](const std::string& body) { return Cell::getCellHeightByContent(body); });
}
