// Presence and reconnect, forwarded to the XMPP layer, and the server-time
// check.
#include "im/manager/KX_IMManager.h"

#include "im/service/ImHttp.h"

#include "xmpp/facade/XmppImManager.h"

#include <cctype>

void KX_IMManager::goOnline() { xmpp_->goChat(); }
void KX_IMManager::goAway() { xmpp_->goAway(); }
void KX_IMManager::goDnd() { xmpp_->goDnd(); }
// Only the XMPP session ends; the manager's own login state and caches stay as they are.
void KX_IMManager::goOffline() { xmpp_->quitLogin(); }
void KX_IMManager::activeReconnect() { xmpp_->activeReconnect(); }
void KX_IMManager::deactiveReconnect() { xmpp_->deactiveReconnect(); }

void KX_IMManager::synchServerTime() {
    const std::string url = httpRootHost() + "/getservertime?" +
                            ImHttp::query({{"u", getLastUserName().value_or("")},
                                           {"k", remoteKey()},
                                           {"p", "iphone"},
                                           {"v", appVersion_}});
    base::HttpResponse response = http_->send(ImHttp::get(url));
    // A transport error, or any status but 200, leaves the stored difference as it was.
    if (!response.error.empty() || response.status != 200) return;
    // Only a whole number is a time; anything else leaves the difference.
    std::string text = response.body;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    text = text.substr(start);
    // At most 18 digits are accepted, so stoll cannot overflow.
    if (text.empty() || text.size() > 18) return;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return;
    }
    // The difference is local time minus server time. Local 1000 and server 990 store 10.
    serverTimeDiff_.store(static_cast<int32_t>(static_cast<int64_t>(clock_->now()) - std::stoll(text)));
}
