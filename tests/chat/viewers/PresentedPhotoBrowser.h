#pragma once
// The photo browser a screen presented in its navigation wrapper, as the
// chat's and the system-notice screen's tests check it.
#include "chat/cells/viewers/MWPhotoBrowserNavController.h"
#include "chat/viewers/ChatPhotoBrowserVC.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

namespace chattest {

// The browser `presenter` shows, checked to be open at picture `index` of
// `count` (title "n / count", the arrows at the ends disabled); null, with a
// failure, when it shows none.
inline ChatPhotoBrowserVC* presentedPhotoBrowser(toolkit::ViewController* presenter, int count, int index) {
    auto* wrapper = qobject_cast<MWPhotoBrowserNavController*>(presenter->presentedViewController());
    auto* browser = wrapper ? qobject_cast<ChatPhotoBrowserVC*>(wrapper->viewControllers().front()) : nullptr;
    if (!browser) {
        ADD_FAILURE() << "no photo browser presented";
        return nullptr;
    }
    EXPECT_EQ(browser->photoCount(), count);
    EXPECT_EQ(browser->currentIndex(), index);
    EXPECT_EQ(browser->titleLabel()->text(), QString("%1 / %2").arg(index + 1).arg(count));
    EXPECT_EQ(browser->previousButton()->isEnabled(), index > 0);
    EXPECT_EQ(browser->nextButton()->isEnabled(), index + 1 < count);
    return browser;
}

}  // namespace chattest
