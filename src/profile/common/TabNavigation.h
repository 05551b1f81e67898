#pragma once
class QWidget;
class ZarvoMainVC;

// How the explore and me tabs open screens: on the main tab controller's
// navigation controller, or presented from it.
class TabNavigation {
public:
    TabNavigation() = delete;
    // Pushes a screen (animated); one that cannot be shown is let go.
    static void push(ZarvoMainVC* root, QWidget* screen);
    // The code scanner for QR codes, presented (animated); a read text goes
    // through the application's QR rules, a cancel does nothing more.
    static void presentScanner(ZarvoMainVC* root);
};
