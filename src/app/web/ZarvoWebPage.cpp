/*
 * Runs every navigation past the owner's filter, accepting all of them when no filter is set, and
 * counts each refusal.
 */
#include "app/web/ZarvoWebPage.h"

#include "app/web/WebEngine.h"

ZarvoWebPage::ZarvoWebPage(QObject* parent) : QWebEnginePage(WebEngine::profile(), parent) {}

bool ZarvoWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    const bool accept = !filter_ || filter_(url, type, isMainFrame);
    if (!accept) ++refused_;
    return accept;
}
