#pragma once
#include "app/seams/ProfileScreens.h"

// The profile subsystem's explore and me tabs for the main tab controller,
// and the chat screens' file list (my files, to pick from) and chat
// background chooser. The program installs them at start-up (install()).
class ZarvoProfileScreens : public ProfileScreens {
public:
    static void install();

    MainTabView* makeExploreView(ZarvoMainVC* root) override;
    MainTabView* makeMySelfView(ZarvoMainVC* root) override;
};
