#pragma once

class IMTextBarExpandView;

// Who receives the "+" panel's first items (the input bar): 1 the album,
// 2 the camera.
class IMTextBarExpandViewDelegate {
public:
    virtual ~IMTextBarExpandViewDelegate() = default;
    virtual void textBarExpandViewForItemIndex(IMTextBarExpandView* view, int itemType) {}
};
