#pragma once
#include "toolkit/screens/ViewController.h"

#include <QPointer>

#include <cstdint>
#include <string>

// One item of the chat input bar's "+" panel: its icon, its title (empty
// when none was given), its item type and, when given, the screen the panel
// presents for it.
struct TextBarItem {
    std::string imageName;
    std::string title;
    uint32_t itemType = 0;
    bool hasPushVC = false;
    QPointer<toolkit::ViewController> pushVC;

    bool operator==(const TextBarItem& other) const {
        return imageName == other.imageName && title == other.title && itemType == other.itemType &&
               hasPushVC == other.hasPushVC && pushVC.data() == other.pushVC.data();
    }
};
