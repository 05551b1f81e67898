#include "DemoSession.h"

#include "store/BuildSettings.h"

#include <chrono>
#include <iostream>

namespace {
std::mutex& printMutex() {
    static std::mutex m;
    return m;
}
}  // namespace

DemoSession::DemoSession(std::string user, std::string password, const Settings& settings)
    : user_(std::move(user)), password_(std::move(password)), settings_(settings), stack_(XmppStack::create()) {}

DemoSession::~DemoSession() { stack_->innerStream()->removeDelegate(this); }

bool DemoSession::login() {
    stack_->setHostName(settings_.host);
    stack_->setDomain(settings_.domain);
    stack_->setPort(settings_.port);
    stack_->setAppVersion(BuildSettings::kBundleVersion);
    stack_->setPlatform("IOS");
    stack_->setLoginType(1);
    stack_->setDelegate(weak_from_this());
    stack_->setUserId(user_);
    stack_->setPassword(password_);
    auto stream = stack_->innerStream();
    if (!settings_.caFile.empty()) stream->setTrustedCAFile(settings_.caFile);
    stream->setAllowPlaintextAuthentication(settings_.allowPlaintext);
    stream->addDelegate(this, stack_->getXmppQueue());

    XMPPError error;
    if (!stack_->connectWithTimeout(10, &error)) {
        print("connect refused: " + std::to_string(error.code) + " " + error.message);
        return false;
    }
    print("JID " + stream->myJID().full());
    return true;
}

bool DemoSession::waitForLogin(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return loggedIn_ || failed_; });
    return loggedIn_;
}

bool DemoSession::sendChat(const std::string& toJid, const std::string& text) {
    auto message = base::XmlElement::create("message", "jabber:client");
    message->setAttribute("type", "chat");
    message->setAttribute("to", toJid);
    message->setAttribute("id", XMPPStream::generateUUID());
    message->addChild("body")->setText(text);
    auto receipt = stack_->innerStream()->sendElementWithReceipt(message);
    const bool written = receipt && receipt->wait(10);
    print(std::string("message to ") + toJid + (written ? " written: " : " NOT written: ") + text);
    return written;
}

bool DemoSession::waitForChat(const std::string& text, double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        for (const auto& r : received_) if (r == text) return true;
        return false;
    });
}

void DemoSession::logout() {
    stack_->logout();
    print("logged out");
}

void DemoSession::beginToConnect() {
    print("connecting to " + settings_.host + ":" + std::to_string(settings_.port));
}

void DemoSession::loginComplate() {
    print("login complete, online (resource " + stack_->innerStream()->myJID().resource() + ")");
    std::lock_guard<std::mutex> lock(mutex_);
    loggedIn_ = true;
    cv_.notify_all();
}

void DemoSession::loginFaildWithErrCode(const std::string& code, const std::string& message) {
    print("login failed: code \"" + code + "\", " + message);
    std::lock_guard<std::mutex> lock(mutex_);
    failed_ = true;
    cv_.notify_all();
}

bool DemoSession::waitForDisconnect(double seconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return disconnected_; });
}

void DemoSession::disconnectedEvent() {
    print("disconnected");
    std::lock_guard<std::mutex> lock(mutex_);
    disconnected_ = true;
    cv_.notify_all();
}

void DemoSession::xmppStreamDidReceiveMessage(XMPPStream& sender, const base::XmlElementPtr& message) {
    if (message->attributeValue("type") != "chat") return;
    const std::string body = message->childText("body");
    if (body.empty()) return;
    print("message from " + message->attributeValue("from") + ": " + body);
    std::lock_guard<std::mutex> lock(mutex_);
    received_.push_back(body);
    cv_.notify_all();
}

void DemoSession::print(const std::string& text) const {
    std::lock_guard<std::mutex> lock(printMutex());
    std::cout << "[" << user_ << "] " << text << std::endl;
}
