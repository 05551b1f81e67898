#pragma once
#include "base/Value.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"

#include <vector>

class CollectionEmotionEditorCellDelegate;
class EmotionEditorImageView;

// One row of the favourite-sticker editor: up to four square tiles across
// the screen.
class CollectionEmotionEditorCell : public toolkit::TableViewCell {
    Q_OBJECT
public:
    explicit CollectionEmotionEditorCell(const QString& reuseIdentifier);

    // A quarter of the screen's width, plus half a point.
    static double getCellHeight();

    void setEmotionItems(const base::Value& items, const std::vector<bool>& selected);
    void setCanSelect(bool canSelect) { canSelect_ = canSelect; }
    bool canSelect() const { return canSelect_; }
    void setSection(int section) { section_ = section; }
    int section() const { return section_; }
    void setDelegate(CollectionEmotionEditorCellDelegate* delegate) { delegate_ = delegate; }

    // The tile with tag 1000 + index, or none.
    EmotionEditorImageView* tile(int index) const;
    void itemTapHandle(EmotionEditorImageView* tile);

private:
    void setUpEmotionViews(const std::vector<bool>& selected);

    base::Value items_ = base::Value::array();
    bool canSelect_ = false;
    int section_ = 0;
    CollectionEmotionEditorCellDelegate* delegate_ = nullptr;
};
