/*
 * Opens screens for the tabs from the main controller. push needs both a ViewController and a
 * navigation controller, and otherwise schedules the screen for deletion. presentScanner presents
 * the QR scanner and hands a successful read to QrTextDispatcher.
 */
#include "profile/common/TabNavigation.h"

#include "profile/qrcode/QrTextDispatcher.h"
#include "profile/qrcode/ZCZBarViewController.h"

#include "app/tabs/ZarvoMainVC.h"
#include "toolkit/screens/NavigationController.h"

void TabNavigation::push(ZarvoMainVC* root, QWidget* screen)
{
    auto* controller = qobject_cast<toolkit::ViewController*>(screen);
    toolkit::NavigationController* nav = root ? root->navigationController() : nullptr;
    if (!controller || !nav) {
        if (screen) screen->deleteLater();
        return;
    }
    nav->pushViewController(controller, true);
}

void TabNavigation::presentScanner(ZarvoMainVC* root)
{
    auto* scanner = new ZCZBarViewController([](const std::optional<std::string>& text, bool success) {
        // Only a successful scan that carries text goes further; a cancel or a failed read is
        // dropped.
        if (success && text) QrTextDispatcher::openScanned(*text);
    });
    // Without a root the scanner is never shown, so it is deleted later.
    if (root) root->presentViewController(scanner, true);
    else scanner->deleteLater();
}
