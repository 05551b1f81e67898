#pragma once
#include <string>

// The host of emoticon keyboards (the input bar).
class ZBMessageManagerFaceViewDelegate {
public:
    virtual ~ZBMessageManagerFaceViewDelegate() = default;
    // A face (its shortcut) or the delete key of the keyboard of `packageId`.
    virtual void SendTheFaceStr(const std::string& faceStr, const std::string& packageId, bool isDelete) = 0;
    // The host sends the typed text.
    virtual void SendTheContent() = 0;
    // A pack tab of the host.
    virtual void segmentBtnDidClickedAtIndex(int index) = 0;
};
