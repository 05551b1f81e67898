#pragma once

class CollectionFaceManager;
class KX_IMManager;

// The favourite stickers the IM manager fetches with the user's other cloud
// settings after login go to the sticker manager, which takes them in as a
// roamed list (a value that did not parse changes nothing).
class CollectionFaceRoaming {
public:
    CollectionFaceRoaming() = delete;

    // Fills the manager's hook. `stickers` must outlive the manager (the
    // shared one lives as long as the process).
    static void install(KX_IMManager& manager, CollectionFaceManager& stickers);
};
