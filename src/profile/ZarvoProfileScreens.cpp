#include "profile/ZarvoProfileScreens.h"

#include "profile/explore/ExploreView.h"
#include "profile/me/MySelfView.h"

#include "toolkit/core/Screen.h"

void ZarvoProfileScreens::install() { ProfileScreens::install(std::make_unique<ZarvoProfileScreens>()); }

MainTabView* ZarvoProfileScreens::makeExploreView(ZarvoMainVC* root)
{
    auto* view = new ExploreView;
    view->setRootViewController(root);
    return view;
}

MainTabView* ZarvoProfileScreens::makeMySelfView(ZarvoMainVC* root)
{
    auto* view = new MySelfView;
    view->setRootViewController(root);
    return view;
}
