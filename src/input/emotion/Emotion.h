#pragma once
#include <string>

// One emoticon as a record: its id, code, display name, frame count and the
// image files in their original and fixed sizes. The pack store keeps plain
// tables instead and uses only highResImageWithBaseFileName.
class Emotion {
public:
    std::string faceId;
    std::string tip;
    int multiframe = 0;
    std::string orgpath;

    // The code in brackets, "[code]".
    std::string shortcut() const;
    void setShortcut(std::string shortcut);
    // The original-size image's name; the first read replaces it by its
    // screen-scale variant found under `orgpath`.
    std::string file_org();
    void setFile_org(std::string name);
    // The same for the fixed-size image, with no base folder.
    std::string file_fixed();
    void setFile_fixed(std::string name);

    // The variant of `name` for `factor`: "base@<factor>x.ext" when that file
    // exists under `basePath`, else the same test with factor - 1 down to 2
    // (factor 1 tries "@1x" only); `name` itself when none exists.
    static std::string highResImageWithBaseFileName(const std::string& name, const std::string& basePath,
                                                    int factor);
    // The screen's scale as an integer.
    static int screenFactor();

private:
    std::string shortcut_;
    std::string fileOrg_;
    std::string fileFixed_;
    bool fileOrgResolved_ = false;
    bool fileFixedResolved_ = false;
};
