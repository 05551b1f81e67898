/*
 * Supplies the title, icon and action of each browser share action; titles come from localized
 * string keys and icons from image names.
 */
#include "app/web/BrowserActivities.h"

#include "general/categories/UIImageBrom.h"
#include "general/platform/LocalizedStrings.h"
#include "toolkit/platform/UrlOpener.h"

#include <QWebEngineView>

namespace {
QString activityText(const char* key) { return QString::fromStdString(LocalizedStrings::text(key)); }
}  // namespace

QString VActivityToFriend::activityTitle() const { return activityText("common_send_friend"); }
QImage VActivityToFriend::activityImage() const { return UIImageBrom::imageWithName("Action_Share@2x.png"); }
void VActivityToFriend::performActivity() {
    // With no delegate, the action does nothing.
    if (delegate_) delegate_->performActivity();
}

QString VActivityRefresh::activityTitle() const { return activityText("common_refresh"); }
QImage VActivityRefresh::activityImage() const { return UIImageBrom::imageWithName("Action_Refresh@2x.png"); }
void VActivityRefresh::performActivity() {
    // Reloads only while the web view still exists; the QPointer is null once the view is
    // destroyed.
    if (webView_) webView_->reload();
}

QString VActivitySafari::activityTitle() const { return activityText("common_open_in_safari"); }
QImage VActivitySafari::activityImage() const { return UIImageBrom::imageWithName("safari_button@2x.png"); }
// Opens the URL given at construction through the system's URL handler.
void VActivitySafari::performActivity() { toolkit::UrlOpener::openURL(url_); }
