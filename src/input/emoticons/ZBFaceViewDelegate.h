#pragma once
#include <optional>
#include <string>

// What one page of the emoticon keyboard tells its keyboard.
class ZBFaceViewDelegate {
public:
    virtual ~ZBFaceViewDelegate() = default;
    // The shortcut of a tapped face (nothing for the delete key).
    virtual void didSelecteFace(const std::optional<std::string>& faceName, bool isSelecteDelete) {}
};
