/*
 * Serves the process-wide ProfileScreens from its seam slot. By default each factory builds an
 * empty tab view, names it for its tab and hands it the given root controller.
 */
#include "app/seams/ProfileScreens.h"

#include "app/seams/MainTabView.h"
#include "app/seams/SeamSlot.h"

// If nothing was installed, the slot builds a base ProfileScreens on first use.
ProfileScreens& ProfileScreens::shared() { return seamSlot<ProfileScreens>().get(); }
void ProfileScreens::install(std::unique_ptr<ProfileScreens> screens) { seamSlot<ProfileScreens>().install(std::move(screens)); }

MainTabView* ProfileScreens::makeExploreView(ZarvoMainVC* root) {
    auto* view = new EmptyTabView;
    view->setObjectName("exploreView");
    view->setRootViewController(root);
    return view;
}

MainTabView* ProfileScreens::makeMySelfView(ZarvoMainVC* root) {
    auto* view = new EmptyTabView;
    view->setObjectName("mySelfView");
    view->setRootViewController(root);
    return view;
}
