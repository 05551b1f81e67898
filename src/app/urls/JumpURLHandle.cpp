/*
 * Routes application links and QR code texts to screens. parseURL handles the custom scheme by
 * host, and decodeQCodeStr sorts a scanned text into a web address, a URL, an older card form or
 * plain text. Both first require the signed-in navigation controller and push each screen with
 * popToRootVCThenPush, so the new screen sits directly above the main tabs. Robot links go through
 * openRobot, which falls back to the robot's card when none is stored and asks before sending any
 * text.
 */
#include "app/urls/JumpURLHandle.h"

#include "app/VelkoUGCAppDelegate.h"
#include "app/navigation/ZarvoNavController.h"
#include "app/seams/ContactDirectory.h"
#include "app/seams/ContactsScreens.h"
#include "app/seams/GroupScreens.h"
#include "app/seams/PublicNumberScreens.h"
#include "app/web/ZarvoWebView.h"
#include "im/payloads/MessageTypes.h"

#include "general/categories/NSStringUtility.h"
#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"

#include "toolkit/alerts/AlertView.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/Window.h"

#include <algorithm>
#include <memory>

namespace {

// The menu action of a robot (a "msgType" of exactly "action").
constexpr int32_t kRobotActionType = 6;

// Lower-cases byte by byte. The cast to unsigned char keeps bytes above 127 valid arguments for
// std::tolower.
std::string lowerCased(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The application's navigation controller when it is the main window's
// root, that is while someone is signed in.
ZarvoNavController* signedInNavigation() {
    VelkoUGCAppDelegate* app = VelkoUGCAppDelegate::current();
    if (!app || !app->window()) return nullptr;
    // qobject_cast gives null when the root is any other kind of controller, and the callers treat
    // that as not signed in.
    return qobject_cast<ZarvoNavController*>(app->window()->rootViewController());
}

void showAlert(const QString& message) {
    (new toolkit::AlertView(QString::fromUtf8("提示"), message, nullptr, QString::fromUtf8("确定")))->show();
}

void openRobot(ZarvoNavController* navigation, const std::string& id, const std::string& content,
               const std::string& msgType) {
    // A bare robot id becomes a JID on the configured domain: "bot1" becomes "bot1@" followed by
    // the domain.
    const std::string jid = id + "@" + KX_NavConfigManager::sharedInstance().domain();
    auto store = IMDataManager::shareInstance();
    const base::Value card = store ? store->getPublicNumberCardByJId(jid) : base::Value();
    // Without a stored card, the robot's card screen opens instead of the chat, and any content is
    // dropped.
    if (!card.is_object() || card.empty()) {
        popToRootVCThenPush(navigation, PublicNumberScreens::shared().makePublicNumberCardVC(jid, id, true), true);
        return;
    }
    const std::string name = card.value("Name", "");
    // Held by a shared pointer that the alert's callback also captures, so the robot chat can
    // still send after this function returns.
    std::shared_ptr<RobotChatScreen> robot =
        PublicNumberScreens::shared().makeRobotChat(card.value("XmppId", ""), id, name);
    robot->screen()->setTitle(QString::fromStdString(name));
    popToRootVCThenPush(navigation, robot->screen(), true);
    if (content.empty()) return;
    // A link from outside must not speak for the user: ask first.
    const int32_t type = msgType == "action" ? kRobotActionType : kMessageTypeText;
    auto* ask = new toolkit::AlertView(
        QString::fromUtf8("提示"),
        QString::fromUtf8("要向“%1”发送“%2”吗？").arg(QString::fromStdString(name), QString::fromStdString(content)),
        nullptr, QString::fromUtf8("取消"), {QString::fromUtf8("发送")});
    ask->setOnClicked([robot, content, type](int index) {
        // Index 1 is the one button after the cancel button; any other choice sends nothing.
        if (index == 1) robot->sendMessage(content, "", type);
    });
    ask->show();
}

}  // namespace

bool JumpURLHandle::parseURL(const QUrl& url) {
    if (lowerCased(url.scheme().toStdString()) != kScheme) return true;
    const std::string host = lowerCased(url.host().toStdString());
    const auto query = NSStringUtility::dictionaryFromQueryComponents(url.query(QUrl::FullyEncoded).toStdString());
    // A missing key reads as an empty string.
    auto value = [&query](const char* key) {
        auto it = query.find(key);
        return it == query.end() ? std::string() : it->second;
    };
    ZarvoNavController* navigation = signedInNavigation();
    // Links that arrive while no one is signed in are dropped.
    if (!navigation) return true;

    if (host == "group") {
        const std::string id = value("id");
        // An empty group id shows an alert instead of opening a card.
        if (id.empty()) showAlert(QString::fromUtf8("无法识别该信息。"));
        else popToRootVCThenPush(navigation, GroupScreens::shared().makeGroupCardVC(id), true);
    } else if (host == "user") {
        const std::string id = value("id");
        popToRootVCThenPush(
            navigation, ContactsScreens::shared().makeUserCard(id, ContactDirectory::shared().getUserInfoByUserId(id)),
            true);
    } else if (host == "robot") {
        // Robot links act only when their type parameter is "robot", compared in lower case.
        if (lowerCased(value("type")) == "robot") openRobot(navigation, value("id"), value("content"), value("msgType"));
    }
    return true;
}

void JumpURLHandle::decodeQCodeStr(const std::string& text) {
    ZarvoNavController* navigation = signedInNavigation();
    if (!navigation) return;
    // A prefix test, so "https" texts take this path too.
    if (text.rfind("http", 0) == 0) {
        auto* browser = new ZarvoWebView;
        browser->setUrl(text);
        popToRootVCThenPush(navigation, browser, true);
        return;
    }
    // Read as a URL: escaped as a link would be, and with a scheme.
    const QUrl url = QUrl::fromEncoded(NSStringUtility::percentEscapedURL(text), QUrl::StrictMode);
    // Text without a scheme, or text that fails strict parsing, falls through to the older forms
    // below.
    if (url.isValid() && !url.scheme().isEmpty()) {
        if (lowerCased(url.scheme().toStdString()) == kScheme) parseURL(url);
        else toolkit::UrlOpener::openURL(url);
        return;
    }
    // The older forms are a seven-letter tag, one separator character and the id: "GroupId:42"
    // gives the form "GroupId" and the id "42", and the character at index 7 is skipped.
    if (text.size() >= 8) {
        const std::string form = text.substr(0, 7);
        const std::string id = text.substr(8);
        if (form == "GroupId") {
            const base::Value card = ContactDirectory::shared().getGroupCardByGroupId(id);
            // A group the directory has no card for is ignored without a message.
            if (card.is_object() && !card.empty())
                popToRootVCThenPush(navigation, GroupScreens::shared().makeGroupCardVC(id), true);
            return;
        }
        if (form == "MuserId") {
            popToRootVCThenPush(navigation,
                                ContactsScreens::shared().makeUserCard(id, ContactDirectory::shared().getUserInfoByUserId(id)),
                                true);
            return;
        }
    }
    // Anything unrecognised is shown as the raw text.
    showAlert(QString::fromUtf8("结果：%1").arg(QString::fromStdString(text)));
}
