// The context the file transfers and the service calls get of the manager:
// each member reads the manager at the time of the call, and once the
// manager is gone there is no account and no file root.
#include "im/manager/KX_IMManager.h"

std::shared_ptr<const ImServiceContext> KX_IMManager::makeServiceContext(
    const std::shared_ptr<KX_IMManager>& manager) {
    auto context = std::make_shared<ImServiceContext>();
    const std::weak_ptr<KX_IMManager> weak = manager;
    context->http = manager->http_;
    context->settings = manager->settings_;
    context->graphics = manager->graphics_;
    context->account = [weak]() -> std::optional<ImServiceContext::Account> {
        auto m = weak.lock();
        if (!m) return std::nullopt;
        ImServiceContext::Account account;
        account.userName = m->getLastUserName().value_or("");
        account.remoteKey = m->myRemotelogginKey();
        account.appVersion = m->getAppVersion();
        return account;
    };
    context->fileRoot = [weak]() -> std::optional<std::string> {
        auto m = weak.lock();
        if (!m) return std::nullopt;
        return m->innerFileHost();
    };
    context->downloadFolder = [weak] {
        auto m = weak.lock();
        return m ? m->downLoadFile() : std::string();
    };
    context->addresses = [weak] {
        auto m = weak.lock();
        return m ? m->serviceAddresses() : ImServiceAddresses();
    };
    const base::ClockPtr clock = manager->clock_;
    context->now = [weak, clock] {
        auto m = weak.lock();
        return m ? m->correctedNow() : static_cast<int64_t>(clock->now());
    };
    context->sendUploadedMessage = [weak](const MessagePtr& message, const std::string& jid, bool toPublicNumber,
                                          const std::string& publicText, std::function<void(bool written)> done) {
        if (auto m = weak.lock()) m->sendUploadedMessage(message, jid, toPublicNumber, publicText, std::move(done));
    };
    return context;
}
