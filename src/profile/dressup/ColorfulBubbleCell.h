#pragma once
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <QImage>

#include <functional>
#include <vector>

// A row of bubble styles: each picture on a tile of its own; a tap on one
// tells onSelect its index.
class ColorfulBubbleCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit ColorfulBubbleCell(const QString& reuseIdentifier);
    void setBubbles(const std::vector<QImage>& bubbles);
    void setOnSelect(std::function<void(int)> onSelect) { onSelect_ = std::move(onSelect); }
    const std::vector<QWidget*>& tiles() const { return tiles_; }

protected:
    void layoutSubviews() override;

private:
    std::vector<QImage> bubbles_;
    std::vector<QWidget*> tiles_;
    std::function<void(int)> onSelect_;
};
