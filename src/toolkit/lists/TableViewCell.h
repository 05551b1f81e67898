#pragma once
#include "toolkit/lists/IndexPath.h"
// Complete for the cell's table pointer, whatever the includer saw first.
#include "toolkit/lists/TableView.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;

namespace toolkit {

class ImageView;
class TableView;

// A row's widget. Cells are made with a reuse identifier and handed back to
// the table's spare pool when their row scrolls away; prepareForReuse runs
// before a spare cell is given out again. Content goes into contentView().
// The default styles offer a text label, a detail label and an image view.
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class Style { Default, Subtitle, Value1 };
    enum class SelectionStyle { None, Gray };
    enum class Accessory { None, DisclosureIndicator, Checkmark };

    explicit TableViewCell(const QString& reuseIdentifier, Style style = Style::Default,
                           QWidget* parent = nullptr);
    ~TableViewCell() override;

    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    QWidget* contentView() const { return content_; }
    QLabel* textLabel();
    QLabel* detailTextLabel();
    ImageView* imageView();

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    Accessory accessoryType() const { return accessory_; }
    void setAccessoryType(Accessory accessory);
    void setSeparatorVisible(bool visible);

    // The table showing the cell, while it shows it.
    TableView* tableView() const { return table_; }

    virtual void prepareForReuse() {}

protected:
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class TableView;

    QString reuseIdentifier_;
    Style style_;
    QWidget* content_;
    QLabel* text_ = nullptr;
    QLabel* detail_ = nullptr;
    ImageView* image_ = nullptr;
    SelectionStyle selectionStyle_ = SelectionStyle::Gray;
    Accessory accessory_ = Accessory::None;
    bool selected_ = false;
    bool separator_ = true;
    // Long presses begun before the last press: one more by the release
    // means the press was a long press's, not a tap on the row.
    uint64_t longPressesAtPress_ = 0;
    QPointer<TableView> table_;
};

}  // namespace toolkit
