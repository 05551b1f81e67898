#pragma once

class CollectionEmotionEditorCell;

// Who hears a tile tap of the favourite-sticker editor's rows (the editor).
class CollectionEmotionEditorCellDelegate {
public:
    virtual ~CollectionEmotionEditorCellDelegate() = default;
    // The tile's index in the row (0 to 3), the row, and whether the tile is
    // now selected.
    virtual void collectionEmotionEditorCellDidClickedItemAtIndex(CollectionEmotionEditorCell* cell, int index,
                                                                  int section, bool selected) = 0;
};
