/*
 * Wires the IM manager's roaming hook to the sticker manager through a captured raw pointer.
 */
#include "input/stickers/CollectionFaceRoaming.h"

#include "im/manager/KX_IMManager.h"
#include "input/stickers/CollectionFaceManager.h"

void CollectionFaceRoaming::install(KX_IMManager& manager, CollectionFaceManager& stickers)
{
    CollectionFaceManager* target = &stickers;
    manager.hooks().updateCollectionItems = [target](const base::Value& items) {
        // A value that is not an array is passed on as nothing, which leaves the list unchanged.
        target->updateCollectionItems(items.is_array() ? std::optional<base::Value>(items) : std::nullopt);
    };
}
