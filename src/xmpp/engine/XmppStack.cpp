/*
 * Builds an XMPP client session around an XMPPStream and drives it from connect to presence,
 * logout and teardown. The factories make either a full stack, whose modules (auto ping,
 * compression, message archiving, reconnect) are attached to the stream, or a bare stack with only
 * a stream and an IQ manager. connect composes the resource, JID, host and port, then either
 * starts a fresh stream connect or sends the login on a stream already connected. The stream and
 * reconnector report back through delegate methods on the serial queue, and those reports end in
 * calls to the stack's delegate. loginPending_ lets a failed login be reported at most once.
 * connectMutex_ orders a new connect against disconnect handling, mutex_ guards the text
 * properties and delegates, and a process-wide mutex guards the default host and domain.
 */
#include "xmpp/engine/XmppStack.h"

#include "xmpp/engine/XMPPLdapAuthenticationV2.h"
#include "xmpp/stanzas/XmppAccountIqs.h"

#include "store/BuildSettings.h"

#include "base/GlobalQueue.h"
#include "base/Logger.h"
#include "base/NotificationCenter.h"
#include "base/SerialQueue.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <thread>

namespace {

// One process-wide lock covers both process-wide defaults below, which every stack reads.
std::mutex& stackSettingsMutex() {
    static std::mutex m;
    return m;
}

// The function-local static is built on first use. Callers must hold stackSettingsMutex, as
// defaultReachabilityHost and its setter do.
std::string& reachabilityHostSetting() {
    static std::string host = BuildSettings::kDefaultWebHost;
    return host;
}

std::string& domainSetting() {
    static std::string domain = BuildSettings::kDefaultXmppDomain;
    return domain;
}

// The string is taken by value and each byte is upper-cased with std::toupper. The unsigned char
// cast keeps bytes above 127 from reaching toupper as negative values. For example, "ios" becomes
// "IOS".
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Keys are uname machine identifiers. deviceNameForModel returns identifiers that are not listed
// unchanged.
const std::map<std::string, std::string>& modelNames() {
    static const std::map<std::string, std::string> names = {
        {"iPhone1,1", "iPhone_2G_(A1203)"},
        {"iPhone1,2", "iPhone_3G_(A1241/A1324)"},
        {"iPhone2,1", "iPhone_3GS_(A1303/A1325)"},
        {"iPhone3,1", "iPhone_4_(A1332)"},
        {"iPhone3,2", "iPhone_4_(A1332)"},
        {"iPhone3,3", "iPhone_4_(A1349)"},
        {"iPhone4,1", "iPhone_4S_(A1387/A1431)"},
        {"iPhone5,1", "iPhone_5_(A1428)"},
        {"iPhone5,2", "iPhone_5_(A1429/A1442)"},
        {"iPhone5,3", "iPhone_5c_(A1456/A1532)"},
        {"iPhone5,4", "iPhone_5c_(A1507/A1516/A1526/A1529)"},
        {"iPhone6,1", "iPhone_5s_(A1453/A1533)"},
        {"iPhone6,2", "iPhone_5s_(A1457/A1518/A1528/A1530)"},
        {"iPhone7,1", "iPhone_6_Plus_(A1522/A1524)"},
        {"iPhone7,2", "iPhone_6_(A1549/A1586)"},
        {"iPhone8,1", "iPhone_6s_(A1633/A1688/A1691/A1700)"},
        {"iPhone8,2", "iPhone_6s_Plus_(A1634/A1687/A1690/A1699)"},
        {"iPod1,1", "iPod_Touch_1G_(A1213)"},
        {"iPod2,1", "iPod_Touch_2G_(A1288)"},
        {"iPod3,1", "iPod_Touch_3G_(A1318)"},
        {"iPod4,1", "iPod_Touch_4G_(A1367)"},
        {"iPod5,1", "iPod_Touch_5G_(A1421/A1509)"},
        {"iPad1,1", "iPad_1G_(A1219/A1337)"},
        {"iPad2,1", "iPad_2_(A1395)"},
        {"iPad2,2", "iPad_2_(A1396)"},
        {"iPad2,3", "iPad_2_(A1397)"},
        {"iPad2,4", "iPad_2_(A1395+New Chip)"},
        {"iPad2,5", "iPad_Mini_1G_(A1432)"},
        {"iPad2,6", "iPad_Mini_1G_(A1454)"},
        {"iPad2,7", "iPad_Mini_1G_(A1455)"},
        {"iPad3,1", "iPad_3_(A1416)"},
        {"iPad3,2", "iPad_3_(A1403)"},
        {"iPad3,3", "iPad_3_(A1430)"},
        {"iPad3,4", "iPad_4_(A1458)"},
        {"iPad3,5", "iPad_4_(A1459)"},
        {"iPad3,6", "iPad_4_(A1460)"},
        {"iPad4,1", "iPad_Air_(A1474)"},
        {"iPad4,2", "iPad_Air_(A1475)"},
        {"iPad4,3", "iPad_Air_(A1476)"},
        {"iPad4,4", "iPad_Mini_2G_(A1489)"},
        {"iPad4,5", "iPad_Mini_2G_(A1490)"},
        {"iPad4,6", "iPad_Mini_2G_(A1491)"},
    };
    return names;
}

// The second piece of the text cut at spaces and at the full-width "（".
std::string secondPiece(const std::string& text) {
    static const std::string fullWidthParen = "\xEF\xBC\x88";  // （
    std::vector<std::string> pieces;
    std::string current;
    // The index is advanced by hand because the full-width separator spans three bytes, while a
    // space spans one.
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            pieces.push_back(current);
            current.clear();
            ++i;
        } else if (text.compare(i, fullWidthParen.size(), fullWidthParen) == 0) {
            pieces.push_back(current);
            current.clear();
            i += fullWidthParen.size();
        } else {
            current += text[i++];
        }
    }
    pieces.push_back(current);
    // The final push always runs, so pieces has at least one element and empty input yields "".
    // Traced: "Darwin 15.0.0" gives "Darwin" and "15.0.0", and the result is "15.0.0". Two spaces
    // in a row make an empty second piece, and text with no separator is returned whole.
    return pieces.size() > 1 ? pieces[1] : pieces[0];
}

}  // namespace

// --- creation

std::shared_ptr<XmppStack> XmppStack::create(base::ClockPtr clock, XMPPTransportFactory transportFactory) {
    // create always passes withModules as true, so the stack gets ping, compression, archiving and
    // reconnect.
    return std::make_shared<XmppStack>(std::move(clock), true, std::move(transportFactory));
}

// The JID has no resource yet; connect later replaces it with a generated one.
std::shared_ptr<XmppStack> XmppStack::initWithUserIdAndDomain(const std::string& userId, const std::string& domain,
                                                              base::ClockPtr clock) {
    auto stack = create(std::move(clock));
    stack->setDomain(domain);
    stack->xmppStream_->setMyJID(XMPPJID(userId, domain));
    return stack;
}

// This is a bare stack. The userId and domain properties are not filled from the uri, and a uri
// that does not parse leaves the stream's JID untouched.
std::shared_ptr<XmppStack> XmppStack::initWithUserUri(const std::string& uri, base::ClockPtr clock) {
    auto stack = std::make_shared<XmppStack>(std::move(clock), false);
    if (auto jid = XMPPJID::parse(uri)) stack->xmppStream_->setMyJID(*jid);
    return stack;
}

std::shared_ptr<XmppStack> XmppStack::initWithUserIdAndPassword(const std::string& userId,
                                                                const std::string& password,
                                                                base::ClockPtr clock) {
    // This is a bare stack. The resource "local" lasts only until connect sets the generated
    // resource.
    auto stack = std::make_shared<XmppStack>(std::move(clock), false);
    stack->setUserId(userId);
    stack->setPassword(password);
    stack->setDomain(defaultDomain());
    stack->xmppStream_->setMyJID(XMPPJID(userId, defaultDomain(), "local"));
    return stack;
}

XmppStack::XmppStack(base::ClockPtr clock, bool withModules, XMPPTransportFactory transportFactory)
    : clock_(std::move(clock)) {
    // innerInit does the whole setup, including queue, stream and IQ manager. The bare path below
    // leaves autoPing_, compression_, messageArchiving_ and reconnector_ null, so the other
    // methods test them before use.
    if (withModules) {
        innerInit(std::move(transportFactory));
        return;
    }
    xmppQueue_ = base::SerialQueue::create(kQueueName);
    xmppStream_ = makeStream(clock_, std::move(transportFactory));
    // Stream reports for this stack are delivered on xmppQueue_.
    xmppStream_->addDelegate(this, xmppQueue_);
    iqManager_ = std::make_unique<XmppIqManager>(xmppStream_, xmppQueue_, clock_);
}

XMPPStreamPtr XmppStack::makeStream(const base::ClockPtr& clock, XMPPTransportFactory transportFactory) {
    // An empty factory falls back to the stream's own default transport.
    return transportFactory ? XMPPStream::create(clock, std::move(transportFactory)) : XMPPStream::create(clock);
}

// The order matters. The queue and stream come first because every module is built with or
// attached to them. Each module is configured before it is activated. The stack registers for
// reports only after the modules are active, and the IQ manager is created last.
void XmppStack::innerInit(XMPPTransportFactory transportFactory) {
    startTLS_ = false;
    xmppQueue_ = base::SerialQueue::create(kQueueName);
    xmppStream_ = makeStream(clock_, std::move(transportFactory));
    // The stream calls this to build its custom SASL mechanism and passes itself, so
    // shared_from_this needs the stream to be held by a shared_ptr at that time.
    xmppStream_->setCustomMechanismFactory([](XMPPStream& stream, const std::string& password) {
        return std::make_unique<XMPPLdapAuthenticationV2>(stream.shared_from_this(), password);
    });

    autoPing_ = std::make_shared<XMPPAutoPing>(xmppQueue_, clock_);
    autoPing_->setPingInterval(kPingInterval);
    autoPing_->setPingTimeout(kPingTimeout);

    // The session never asks for TLS itself, so compression is set up.
    compression_ = std::make_shared<XMPPCompression>();
    compression_->activate(xmppStream_);

    messageArchiving_ = std::make_shared<XMPPMessageArchiving>(this, xmppQueue_);
    reconnector_ = std::make_shared<XMPPReconnect>(xmppQueue_, clock_);
    reconnector_->setReconnectDelay(kReconnectDelay);
    reconnector_->setReconnectTimerInterval(kReconnectTimerInterval);
    reconnector_->setAutoReconnect(true);
    // The default is read once, under the settings lock. A later setDefaultReachabilityHost does
    // not reach this reconnector.
    reconnector_->setDefaultReachabilityTarget(defaultReachabilityHost());

    reconnector_->activate(xmppStream_);
    messageArchiving_->activate(xmppStream_);
    autoPing_->activate(xmppStream_);

    xmppStream_->addDelegate(this, xmppQueue_);
    reconnector_->addDelegate(this, xmppQueue_);

    iqManager_ = std::make_unique<XmppIqManager>(xmppStream_, xmppQueue_, clock_);
}

// The delegates are removed first so that teardown produces no reports aimed at this object. The
// modules are deactivated next, and the stream is disconnected last.
XmppStack::~XmppStack() {
    BLOG(Info, "xmppstack dealloc");
    if (xmppStream_) xmppStream_->removeDelegate(this);
    if (reconnector_) {
        reconnector_->removeDelegate(this);
        reconnector_->deactivate();
    }
    if (messageArchiving_) messageArchiving_->deactivate();
    if (autoPing_) autoPing_->deactivate();
    if (compression_) compression_->deactivate();
    if (xmppStream_) xmppStream_->disconnect();
    // Reports already queued for this object must not outlive it.
    if (xmppQueue_ && !xmppQueue_->isCurrent()) xmppQueue_->sync([] {});
}

// --- connecting

bool XmppStack::connectWithTimeout(double timeout, XMPPError* error) { return connect(timeout, error, true); }

bool XmppStack::connect(double timeout, XMPPError* error, bool login) {
    // xmppStreamDidConnect subtracts this time to post how long the connect took.
    beginTime_.store(clock_->now());
    BLOG(Info, "connect with timeout " << timeout);

    // Example: appVersion "", platform "iOS" and device "iPhone_4S_(A1387/A1431)" give
    // "V[unknow]_P[iOS]_D[iPhone_4S_(A1387/A1431)]_ID[<uuid>]". A new UUID is made on every call,
    // so each connect has a new full JID.
    const std::string resource =
        resourceFor(appVersion(), platform(), getMachine(), XMPPStream::generateUUID());
    const std::string user = userId();
    const std::string dom = domain();
    xmppStream_->setMyJID(XMPPJID(user, dom, resource));

    const std::string host = hostName();
    if (reconnector_) {
        // The reconnector's network check follows the host actually being dialled.
        reconnector_->resetNetworkingcheckingDomain(host);
        reconnector_->setAutoReconnect(true);
    }
    // With no host or a zero port, the call fails at once. The flag is raised only so that
    // endLoginWithFailure reports this failure exactly once, through the usual path.
    if (host.empty() || port() == 0) {
        if (login) {
            loginPending_.store(true);
            endLoginWithFailure("", "No server host or port to connect to.");
        }
        return false;
    }

    xmppStream_->setHostName(host);
    // This fallback applies only when the JID set above came out empty.
    if (xmppStream_->myJID().empty()) xmppStream_->setMyJID(XMPPJID(user, dom));
    xmppStream_->setHostPort(static_cast<uint16_t>(port()));

    // A logout closes the stream after what is queued has been written: a
    // login right after it waits for the close (a few seconds at most) and
    // then starts afresh instead of failing on the closing stream.
    if (!xmppStream_->streamQueue()->isCurrent()) {
        // The loop polls every 10 ms for at most 5 s. A stream still Disconnecting at the deadline
        // is handled as closing further down.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (xmppStream_->state() == XMPPStreamState::Disconnecting && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    // started records whether this call began a fresh connect while holding the lock.
    bool started = false;
    bool ok = false;
    XMPPError refusal;
    {
        // The disconnect test and the connect start form one step relative to
        // xmppStreamDidDisconnect. That method checks the same state under the same lock before it
        // turns off compression and ends a pending login.
        std::lock_guard<std::mutex> lock(connectMutex_);
        if (xmppStream_->isDisconnected()) {
            started = true;
            // The flag is raised before connecting, so a failure report that arrives during the
            // connect finds the login pending.
            if (login) loginPending_.store(true);
            // Compression is activated again here because xmppStreamDidDisconnect deactivates it.
            if (compression_) compression_->activate(xmppStream_);
            ok = xmppStream_->connectWithTimeout(timeout, &refusal);
        }
    }
    if (started) {
        // A refused fresh connect ends the login with the stream's message. On success, the login
        // is sent later by xmppStreamDidConnect.
        if (!ok && error) *error = refusal;
        if (!ok && login) endLoginWithFailure("", refusal.message);
        return ok;
    }
    // An authenticated stream needs nothing more, and no new loginComplate is reported.
    if (xmppStream_->isConnected() && xmppStream_->isAuthenticated()) return true;
    if (xmppStream_->isConnected() && xmppStream_->state() != XMPPStreamState::Disconnecting) {
        if (login) loginPending_.store(true);
        // The stream is connected but not logged in, so the login is sent now instead of waiting
        // for a connect report.
        loginOnConnectedStream();
        return true;
    }
    // Still being set up: the stream refuses with its error, and a login
    // waits for the outcome of the attempt under way. Closing: the login
    // ends here.
    const bool closing = xmppStream_->state() == XMPPStreamState::Disconnecting;
    // The state here is still being set up or closing, and the stream's answer, with its error, is
    // passed through to the caller.
    ok = xmppStream_->connectWithTimeout(timeout, &refusal);
    if (!ok && error) *error = refusal;
    // When not closing, the login stays pending and ends through that attempt's own reports:
    // authenticate, timeout or disconnect.
    if (login) {
        loginPending_.store(true);
        if (closing) endLoginWithFailure("", refusal.message);
    }
    return ok;
}

void XmppStack::endLoginWithFailure(const std::string& code, const std::string& message) {
    // exchange clears the flag and reads it in one step, so concurrent failure paths report once.
    // Nothing is reported when no login is pending, for example after logout.
    if (loginPending_.exchange(false)) reportLoginFailure(code, message);
}

void XmppStack::reportLoginFailure(const std::string& code, const std::string& message) {
    BLOG(Info, "login failed: " << message);
    // This reports without looking at the flag. xmppStreamDidDisconnect calls it after clearing
    // the flag itself.
    if (auto d = delegate()) d->loginFaildWithErrCode(code, message);
}

bool XmppStack::connectToHost(const std::string& host, int32_t port, double timeout, XMPPError* error) {
    // connect reads the host and port back through these properties.
    setHostName(host);
    setPort(port);
    return connectWithTimeout(timeout, error);
}

void XmppStack::loginOnConnectedStream() {
    XMPPError error;
    const std::string secret = password();
    // The outcome arrives later through the stream's authenticate or register reports. A request
    // the stream refuses at once is only logged here, so any pending login waits for those later
    // reports.
    const bool ok = isRegister() ? xmppStream_->registerWithPassword(secret, &error)
                                 : xmppStream_->authenticateWithPassword(secret, &error);
    if (!ok) BLOG(Warn, "login request refused: " << error.code << " " << error.message);
}

// --- presence

void XmppStack::sendAndWait(const base::XmlElementPtr& element) {
    auto receipt = xmppStream_->sendElementWithReceipt(element);
    // This blocks the caller until the receipt completes or kPresenceTimeout passes. A null
    // receipt returns at once.
    if (receipt) receipt->wait(kPresenceTimeout, clock_);
}

void XmppStack::goOnLine() {
    // The presence goes from the full JID to the stack's own bare JID, with priority 5 and an
    // empty caps element.
    const XMPPJID me = xmppStream_->myJID();
    auto presence = base::XmlElement::create("presence");
    presence->setAttribute("from", me.full());
    presence->setAttribute("to", me.bare());
    presence->addChild(base::XmlElement::create("c", kCapsNamespace));
    presence->addChild("priority")->setText("5");
    sendAndWait(presence);
}

void XmppStack::sendShowPresence(const std::string& show, const std::string& status) {
    auto presence = base::XmlElement::create("presence");
    presence->addChild("show")->setText(show);
    presence->addChild("status")->setText(status);
    presence->addChild("priority")->setText("5");
    presence->addChild(base::XmlElement::create("c", kCapsNamespace));
    sendAndWait(presence);
}

// The status texts are fixed and sent as written. goAway and goXa share the same text.
void XmppStack::goAway() { sendShowPresence("away", "我目前不在"); }

void XmppStack::goXa() { sendShowPresence("xa", "我目前不在"); }

void XmppStack::goDnd() { sendShowPresence("dnd", "请勿打扰"); }

void XmppStack::goChat() {
    // This is the only presence change that requires an authenticated stream.
    if (!xmppStream_->isAuthenticated()) return;
    sendShowPresence("chat", "可以聊天");
}

void XmppStack::goOffLine() { logout(); }

void XmppStack::goOnlineWithXmppStream(const XMPPStreamPtr& stream) {
    std::weak_ptr<XmppStack> weak = weak_from_this();
    // The work runs on the global queue, not xmppQueue_, for two reasons: goOnLine blocks on a
    // receipt, and getOfflineMessage refuses xmppQueue_. The weak pointer makes the task do
    // nothing if the stack is gone by the time it runs. Presence goes out first, then the delegate
    // hears loginComplate, then offline messages are requested.
    base::GlobalQueue::shared()->async([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->goOnLine();
        if (auto d = self->delegate()) d->loginComplate();
        self->getOfflineMessage();
    });
}

void XmppStack::sendLogout() {
    auto presence = base::XmlElement::create("presence");
    presence->setAttribute("type", "unavailable");
    presence->addChild("status")->setText("Logged out");
    sendAndWait(presence);
}

void XmppStack::logout() {
    // Both flags are cleared before the disconnect, so the disconnect that follows reports no
    // login failure and starts no retry.
    retryAfterTimeout_.store(false);
    loginPending_.store(false);  // asked for: not a failure
    sendLogout();
    iqManager_->canncelAll();
    // Auto-reconnect is switched off so the reconnector does not reopen the session.
    // disconnectAfterSending lets the unavailable presence go out first.
    if (reconnector_) reconnector_->setAutoReconnect(false);
    xmppStream_->disconnectAfterSending();
}

void XmppStack::getOfflineMessage() {
    // Calling this on xmppQueue_ is only logged and ignored.
    if (isOnXmppQueue()) {
        BLOG(Error, "getOfflineMessage must not run on " << kQueueName);
        return;
    }
    // The IQ manager gives it an id and consumes the answer; the messages
    // themselves come as ordinary message stanzas.
    iqManager_->sendIq(XmppAccountIqs::getOfflineMessage(domain()));
}

void XmppStack::setLoginType(int32_t type) { xmppStream_->setLoginType(type); }

void XmppStack::setAllowUnencryptedLogin(bool allow) { xmppStream_->setAllowUnencryptedLogin(allow); }

bool XmppStack::allowUnencryptedLogin() const { return xmppStream_->allowUnencryptedLogin(); }

// --- identity

std::string XmppStack::getMachine() const {
    // Zero-initialized. If uname fails, model stays empty, and deviceNameForModel then returns "".
    utsname info{};
    std::string model;
    std::string osVersion;
    if (uname(&info) == 0) {
        model = info.machine;
        osVersion = std::string(info.sysname) + " " + info.release;
    }
    return deviceNameForModel(model, platform(), osVersion);
}

std::string XmppStack::deviceNameForModel(const std::string& model, const std::string& platform,
                                          const std::string& osVersion) {
    // These are simulator architectures. Platform "ios", in any case, gives "ios_sim". Anything
    // else gives "mac_" plus the second piece of the OS text, for example "Darwin 15.0.0" becomes
    // "mac_15.0.0".
    if (model == "i386" || model == "x86_64") {
        if (upper(platform) == "IOS") return "ios_sim";
        return "mac_" + secondPiece(osVersion);
    }
    auto it = modelNames().find(model);
    // "iPhone4,1" gives "iPhone_4S_(A1387/A1431)", and an unlisted "iPhone9,1" is returned as is.
    return it == modelNames().end() ? model : it->second;
}

std::string XmppStack::resourceFor(const std::string& appVersion, const std::string& platform,
                                   const std::string& device, const std::string& identifier) {
    return "V[" + (appVersion.empty() ? std::string("unknow") : appVersion) + "]_P[" + platform + "]_D[" + device +
           "]_ID[" + identifier + "]";
}

// The code comes from the failure's code attribute. When there are several text or out_of_date
// children, the last one wins. No matching child, or a null element, gives kDefaultLoginFailure.
std::pair<std::string, std::string> XmppStack::loginFailureCodeAndMessage(const base::XmlElementPtr& failure) {
    if (!failure) return {"", kDefaultLoginFailure};
    std::string code = failure->attributeValue("code");
    std::string message;
    bool set = false;
    for (const auto& child : failure->children()) {
        if (child->name() == "text") {
            message = child->text();
            set = true;
        } else if (child->name() == "out_of_date") {
            message = "out_of_date";
            set = true;
        }
    }
    if (!set) message = kDefaultLoginFailure;
    return {code, message};
}

// --- settings

std::string XmppStack::defaultReachabilityHost() {
    // The value is returned as a copy taken under the lock, so the caller holds a stable string.
    std::lock_guard<std::mutex> lock(stackSettingsMutex());
    return reachabilityHostSetting();
}

void XmppStack::setDefaultReachabilityHost(const std::string& host) {
    std::lock_guard<std::mutex> lock(stackSettingsMutex());
    reachabilityHostSetting() = host;
}

std::string XmppStack::defaultDomain() {
    std::lock_guard<std::mutex> lock(stackSettingsMutex());
    return domainSetting();
}

void XmppStack::setDefaultDomain(const std::string& domain) {
    std::lock_guard<std::mutex> lock(stackSettingsMutex());
    domainSetting() = domain;
}

// --- properties

#define XMPPSTACK_TEXT_PROPERTY(getter, setter, field) \
    std::string XmppStack::getter() const {            \
        std::lock_guard<std::mutex> lock(mutex_);      \
        return field;                                  \
    }                                                  \
    void XmppStack::setter(const std::string& v) {     \
        std::lock_guard<std::mutex> lock(mutex_);      \
        field = v;                                     \
    }

// Each line expands to a getter that returns a copy under mutex_ and a setter that assigns under
// mutex_.
XMPPSTACK_TEXT_PROPERTY(domain, setDomain, domain_)
XMPPSTACK_TEXT_PROPERTY(hostName, setHostName, hostName_)
XMPPSTACK_TEXT_PROPERTY(userId, setUserId, userId_)
XMPPSTACK_TEXT_PROPERTY(password, setPassword, password_)
XMPPSTACK_TEXT_PROPERTY(appVersion, setAppVersion, appVersion_)
XMPPSTACK_TEXT_PROPERTY(platform, setPlatform, platform_)
#undef XMPPSTACK_TEXT_PROPERTY

std::shared_ptr<XmppStackDelegate> XmppStack::delegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // This yields null once the delegate is destroyed, so every caller checks the result.
    return delegate_.lock();
}

void XmppStack::setDelegate(const std::weak_ptr<XmppStackDelegate>& d) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = d;
}

std::shared_ptr<XmppChatRoomDelegate> XmppStack::chatRoomDelegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chatRoomDelegate_.lock();
}

void XmppStack::setChatRoomDelegate(const std::weak_ptr<XmppChatRoomDelegate>& d) {
    std::lock_guard<std::mutex> lock(mutex_);
    chatRoomDelegate_ = d;
}

// --- stream reports (on "xmppRunningQueue")

void XmppStack::xmppStreamWillConnect(XMPPStream& sender) {
    if (auto d = delegate()) d->beginToConnect();
}

void XmppStack::xmppStreamConnectDidTimeout(XMPPStream& sender) {
    BLOG(Warn, "connect timed out");
    // The login ends here; the engine goes on trying on its own.
    endLoginWithFailure("", "Connect timed out");
    // An already-closed stream retries at once. Otherwise retryAfterTimeout_ makes
    // xmppStreamDidDisconnect retry once the close finishes.
    if (xmppStream_->isDisconnected()) {
        XMPPError error;
        connect(kRetryConnectTimeout, &error, false);
    } else {
        retryAfterTimeout_.store(true);
    }
}

void XmppStack::xmppStreamDidConnect(XMPPStream& sender) {
    base::NotificationCenter::defaultCenter().post(kConnectedTimesNotification,
                                                   base::Value(clock_->now() - beginTime_.load()));
    // This cancels IQs still waiting from the previous connection.
    iqManager_->canncelAll();
    if (auto d = delegate()) d->connected();
    // The login is sent on every connect, including those started by the reconnector.
    loginOnConnectedStream();
}

void XmppStack::xmppStreamWillSecureWithSettings(XMPPStream& sender, base::Value& settings) {
    const std::string host = hostName();
    // The TLS peer name is the configured host, or the JID's domain when no host is set.
    settings["peerName"] = host.empty() ? sender.myJID().domain() : host;
}

void XmppStack::xmppStreamDidAuthenticate(XMPPStream& sender) {
    loginPending_.store(false);
    goOnlineWithXmppStream(xmppStream_);
}

void XmppStack::xmppStreamDidNotAuthenticate(XMPPStream& sender, const base::XmlElementPtr& error) {
    loginPending_.store(false);
    auto [code, message] = loginFailureCodeAndMessage(error);
    BLOG(Info, "login refused, code \"" << code << "\"");
    // The delegate is told here even when no login was pending.
    if (auto d = delegate()) d->loginFaildWithErrCode(code, message);
}

void XmppStack::xmppStreamDidRegister(XMPPStream& sender) {
    loginPending_.store(false);
    if (auto d = delegate()) d->registerSuccess();
}

void XmppStack::xmppStreamDidNotRegister(XMPPStream& sender, const base::XmlElementPtr& error) {
    loginPending_.store(false);
    const std::string text = error ? error->toString() : std::string();
    BLOG(Info, "you did not Register:" << text);
    if (auto d = delegate()) d->registerFaild(text);
}

bool XmppStack::xmppStreamDidReceiveIQ(XMPPStream& sender, const base::XmlElementPtr& iq) {
    iqManager_->didReceiveIQ(iq);
    // Answers are consumed here. A get or set that nothing of ours handles is
    // left to the stream, which answers it with service-unavailable so the
    // server does not drop the session.
    const std::string type = iq->attributeValue("type");
    // Example: type "result" returns true (consumed), while "get" or "set" returns false.
    return type != "get" && type != "set";
}

void XmppStack::xmppStreamDidReceiveError(XMPPStream& sender, const base::XmlElementPtr& error) {
    BLOG(Info, "xmppStream didReceiveError");
}

void XmppStack::xmppStreamDidSendIQ(XMPPStream& sender, const base::XmlElementPtr& iq) {
    BLOG(Debug, "iq sent, id " << iq->attributeValue("id"));
}

void XmppStack::xmppStreamDidSendMessage(XMPPStream& sender, const base::XmlElementPtr& message) {
    BLOG(Debug, "message sent, id " << message->attributeValue("id"));
}

void XmppStack::xmppStreamDidSendPresence(XMPPStream& sender, const base::XmlElementPtr& presence) {
    BLOG(Debug, "presence sent, type " << presence->attributeValue("type"));
}

void XmppStack::xmppStreamDidFailToSendIQ(XMPPStream& sender, const base::XmlElementPtr& iq,
                                          const std::string& error) {
    BLOG(Info, "iq not sent, id " << iq->attributeValue("id") << ": " << error);
}

void XmppStack::xmppStreamDidFailToSendMessage(XMPPStream& sender, const base::XmlElementPtr& message,
                                               const std::string& error) {
    std::string messageId;
    if (message) {
        // The reported id is the body's id attribute, not the stanza's. It is empty when there is
        // no body.
        if (auto body = message->child("body")) messageId = body->attributeValue("id");
    }
    base::Value info = base::Value::object();
    info["messageId"] = messageId;
    info["error"] = error;
    base::NotificationCenter::defaultCenter().post(kSendMessageFailedNotification, info);
}

void XmppStack::xmppStreamDidFailToSendPresence(XMPPStream& sender, const base::XmlElementPtr& presence,
                                                const std::string& error) {
    BLOG(Info, "presence not sent: " << error);
}

void XmppStack::xmppStreamDidDisconnect(XMPPStream& sender, const std::string& error) {
    if (auto d = delegate()) {
        d->disconnectedEvent();
        d->onDisconnect();
    }
    bool loginEnded = false;
    {
        // If a connect was started in between, the stream is no longer disconnected. Compression
        // then stays active and that connect's pending login is left alone.
        std::lock_guard<std::mutex> lock(connectMutex_);
        // A connect made since this connection ended keeps its compression,
        // and its login waits for its own outcome.
        if (xmppStream_->isDisconnected()) {
            if (compression_) compression_->deactivate();
            loginEnded = loginPending_.exchange(false);
        }
    }
    // The stream's error text becomes the failure message, with "Disconnected" used when it is
    // empty.
    if (loginEnded) reportLoginFailure("", error.empty() ? std::string("Disconnected") : error);
    // exchange makes each timeout produce a single retry.
    if (retryAfterTimeout_.exchange(false)) {
        XMPPError connectError;
        connect(kRetryConnectTimeout, &connectError, false);
    }
}
