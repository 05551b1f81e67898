/*
 * Implements the facade's configuration, login and session-event handling. Text settings are
 * written under mutex_, and numeric and flag settings are atomics. Product type, login type and
 * the unencrypted-login flag are also pushed to the engine at once; the other settings reach it
 * only when loginwithName copies them in. loginwithName also makes the facade the engine's
 * delegate for both stack and room reports, and it keeps the credentials so relogin and forgelogin
 * can reuse them. Engine callbacks then update isLogin_ and either raise events built by
 * XmppEventPayloadBuilder or post notifications about connection progress.
 */
#include "xmpp/facade/XmppImManager.h"

#include "xmpp/facade/XmppEventPayloadBuilder.h"
#include "xmpp/engine/XmppStack.h"

#include "base/Logger.h"
#include "base/NotificationCenter.h"

std::shared_ptr<XmppImManager> XmppImManager::sharedInstance() {
    // A function-local static is initialised once, thread-safely under C++11, on the first call,
    // with a new engine; every later call returns that same facade.
    static std::shared_ptr<XmppImManager> instance = create();
    return instance;
}

std::shared_ptr<XmppImManager> XmppImManager::create(std::shared_ptr<XmppStack> stack) {
    // A null engine is replaced by XmppStack::create, so every facade made here holds an engine.
    if (!stack) stack = XmppStack::create();
    // Plain new is used because make_shared cannot reach the private constructor. Shared ownership
    // is required because loginwithName calls shared_from_this.
    return std::shared_ptr<XmppImManager>(new XmppImManager(std::move(stack)));
}

XmppImManager::XmppImManager(std::shared_ptr<XmppStack> stack)
    : XmppEventReporter(std::make_shared<XmppEventRegistry>()), xmppStack_(std::move(stack)) {}

XmppImManager::~XmppImManager() = default;

base::QueuePtr XmppImManager::getXmppQueue() const { return xmppStack_->getXmppQueue(); }

// --- configuration

void XmppImManager::setHostName(const std::string& host) {
    std::lock_guard<std::mutex> lock(mutex_);
    hostName_ = host;
}

void XmppImManager::setDomain(const std::string& domain) {
    std::lock_guard<std::mutex> lock(mutex_);
    domain_ = domain;
}

void XmppImManager::setPort(int32_t port) { port_.store(port); }

void XmppImManager::setAppVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(mutex_);
    appVersion_ = version;
}

void XmppImManager::setPlatform(const std::string& platform) {
    std::lock_guard<std::mutex> lock(mutex_);
    platform_ = platform;
}

// Unlike host, domain and port, this is stored and also forwarded to the engine immediately.
void XmppImManager::setProductType(int32_t type) {
    productType_.store(type);
    xmppStack_->setProductType(type);
}

void XmppImManager::setLoginType(int32_t type) {
    loginType_.store(type);
    xmppStack_->setLoginType(type);
}

void XmppImManager::setAllowUnencryptedLogin(bool allow) {
    allowUnencryptedLogin_.store(allow);
    xmppStack_->setAllowUnencryptedLogin(allow);
}

// Host and domain are written under one lock; the port is atomic and needs none. None of the three
// reaches the engine until the next loginwithName.
void XmppImManager::resetIP(const std::string& host, int32_t port, const std::string& domain) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        domain_ = domain;
        hostName_ = host;
    }
    port_.store(port);
}

void XmppImManager::setUin(const std::string& uin) {
    std::lock_guard<std::mutex> lock(mutex_);
    uin_ = uin;
}

std::string XmppImManager::hostName() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hostName_;
}

std::string XmppImManager::domain() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return domain_;
}

std::string XmppImManager::appVersion() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return appVersion_;
}

std::string XmppImManager::platform() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return platform_;
}

// --- login and logout

void XmppImManager::loginwithName(const std::optional<std::string>& name,
                                  const std::optional<std::string>& password) {
    // Copies every stored setting into the engine before connecting, so changes made since the
    // last login take effect now.
    xmppStack_->setHostName(hostName());
    xmppStack_->setDomain(domain());
    xmppStack_->setPort(port());
    xmppStack_->setAppVersion(appVersion());
    xmppStack_->setPlatform(platform());
    xmppStack_->setLoginType(loginType());
    xmppStack_->setAllowUnencryptedLogin(allowUnencryptedLogin());

    // Requires the facade to be owned by a shared_ptr, as create makes it. The casts select the
    // two delegate bases the engine expects.
    auto self = shared_from_this();
    xmppStack_->setDelegate(std::static_pointer_cast<XmppStackDelegate>(self));
    xmppStack_->setChatRoomDelegate(std::static_pointer_cast<XmppChatRoomDelegate>(self));

    // A missing name or password reaches the engine as an empty text.
    xmppStack_->setUserId(name.value_or(""));
    xmppStack_->setPassword(password.value_or(""));
    // The pair is kept only when both are present. A call with either missing leaves the earlier
    // kept pair untouched, so relogin would still reuse that older pair.
    if (name && password) {
        std::lock_guard<std::mutex> lock(mutex_);
        userName_ = name;
        pwd_ = password;
    }
    XMPPError error;
    // The connect result and error are discarded; the outcome arrives later through the delegate
    // callbacks.
    xmppStack_->connectWithTimeout(10, &error);
}

void XmppImManager::relogin() {
    // Clears the flag first, so the loginComplate that follows the new connection passes its
    // compare_exchange and raises the event again.
    isLogin_.store(false);
    std::optional<std::string> name;
    std::optional<std::string> password;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        name = userName_;
        password = pwd_;
    }
    // The copies were taken and the lock released before this call, because loginwithName locks
    // the non-recursive mutex_ again through the getters.
    if (name && password) loginwithName(name, password);
}

bool XmppImManager::forgelogin() {
    std::optional<std::string> name;
    std::optional<std::string> password;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        name = userName_;
        password = pwd_;
    }
    // Unlike loginwithName, this copies no settings and sets no delegates, so it depends on an
    // earlier login having done that. It returns the engine's connect result.
    if (!name || !password) return false;
    xmppStack_->setUserId(*name);
    xmppStack_->setPassword(*password);
    XMPPError error;
    return xmppStack_->connectWithTimeout(15, &error);
}

void XmppImManager::quitLogin() { xmppStack_->logout(); }

// Both credentials are dropped, so relogin does nothing and forgelogin returns false until a login
// supplies both again.
void XmppImManager::clearThePwdUserName(const std::string&) {
    std::lock_guard<std::mutex> lock(mutex_);
    userName_.reset();
    pwd_.reset();
}

void XmppImManager::disconnect() {
    // When not logged in, first runs the facade's logout, which raises its event. Either way, the
    // flag is then cleared and the engine goes offline.
    if (!isLogin_.load()) logout();
    isLogin_.store(false);
    xmppStack_->goOffLine();
}

// --- event registry

void XmppImManager::addTarget(std::shared_ptr<void> target, XmppEventMethod method,
                              int32_t event) {
    registry().addTarget(std::move(target), std::move(method), event);
}

void XmppImManager::removeEvent(int32_t event, const void* target) {
    registry().removeEvent(event, target);
}

// Raised straight through the registry with an empty payload, without the payload builder.
void XmppImManager::beenConnected() { registry().raise(10, {}); }

// --- engine reports about the session

void XmppImManager::beginToConnect() {
    // Connection progress goes out as notifications, not numbered events.
    base::NotificationCenter::defaultCenter().post(kConnectingNotification);
}

void XmppImManager::disconnectedEvent() {
    base::NotificationCenter::defaultCenter().post(kDisconnectedNotification);
}

void XmppImManager::loginComplate() {
    bool expected = false;
    // The compare_exchange fires the event once per login. Example: relogin sets the flag to
    // false, the next report flips it to true and raises the event, and a second report finds true
    // and raises nothing.
    if (isLogin_.compare_exchange_strong(expected, true)) raise(XmppEventPayloadBuilder::loginComplate());
}

void XmppImManager::loginFaildWithErrCode(const std::string& code, const std::string& message) {
    raise(XmppEventPayloadBuilder::loginFaild(code, message));
}

// Only clears the flag; it raises no event and posts no notification.
void XmppImManager::onDisconnect() { isLogin_.store(false); }

void XmppImManager::registerSuccess() {
    BLOG(Info, "registerSuccess");
    isLogin_.store(true);
    // A finished registration counts as logged in, and the engine's register flag is cleared
    // before the event is raised.
    xmppStack_->setIsRegister(false);
    raise(XmppEventPayloadBuilder::registerSuccess());
}

void XmppImManager::registerFaild(const std::string&) {
    isLogin_.store(false);
    raise(XmppEventPayloadBuilder::registerFaild());
}

void XmppImManager::logout() {
    isLogin_.store(false);
    raise(XmppEventPayloadBuilder::logout());
}
