#pragma once
#include <memory>

class MainTabView;
class ZarvoMainVC;

// The explore and me tab views of the profile subsystem; until it installs
// its own, empty tabs.
class ProfileScreens {
public:
    virtual ~ProfileScreens() = default;
    static ProfileScreens& shared();
    static void install(std::unique_ptr<ProfileScreens> screens);

    virtual MainTabView* makeExploreView(ZarvoMainVC* root);
    virtual MainTabView* makeMySelfView(ZarvoMainVC* root);
};
