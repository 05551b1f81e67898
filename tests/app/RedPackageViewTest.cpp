// The red-packet overlay on a real web engine: its callback URLs, the host
// rule, the stand-in's packet page closing it, passing a packet on through the contact picker to the page's
// relay_red_env, and the escaping of what goes into the page's script.
#include "AppTestSupport.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/navigation/ZarvoViewController.h"
#include "app/overlay/RedPackageView.h"
#include "app/platform/AppSettings.h"
#include "app/seams/ContactSelection.h"
#include "app/seams/ContactsScreens.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/web/ZarvoWebView.h"

#include "toolkit/screens/Window.h"

#include "service/RedPacketPages.h"

#include "base/Digest.h"
#include "base/NotificationCenter.h"

#include <QWebEngineView>

namespace {

using apptest::waitUntil;

// Drives RedPackageView through a test class that swaps the contact picker for FakePicker, allows
// one red-packet host, sets a signature suffix and serves a /packet page whose relay_red_env sends
// its four arguments to /relay as JSON. Each test opens the overlay with open(), which waits for
// the page title. It then feeds URLs to shouldStartLoadWithRequest or calls the picker delegate
// methods directly. Results are read in three places: whether overlayWindow() is still set, the
// notification objects gathered in posted_, and the requests the service recorded. TearDown closes
// any overlay left open and settles before it removes the observer, so that close still runs with
// the observer registered.
struct FakePicker : ContactSelection {
    // The picker's screen is a placeholder named after the class; QPointer turns null if the
    // screen is destroyed, so reading it after the overlay closes cannot dangle.
    QPointer<PlaceholderScreen> shown = new PlaceholderScreen("ContactSelectionViewController", "选择");
    ContactSelectionViewControllerDelegate* delegate = nullptr;
    // What getSelectInfoDic returns; a test fills it in before calling a delegate method, in place
    // of a user's choice.
    base::Value selection;
    toolkit::ViewController* screen() override { return shown; }
    void setMessage(std::shared_ptr<Message>) override {}
    void setDelegate(ContactSelectionViewControllerDelegate* d) override { delegate = d; }
    base::Value getSelectInfoDic() const override { return selection; }
};

struct PickerScreens : ContactsScreens {
    std::unique_ptr<ContactSelection> makeContactSelection() override { return std::make_unique<FakePicker>(); }
};

// The relay's first argument is the md5 hex of the rid followed by this suffix, which the
// passing-on test computes again.
constexpr const char* kSuffix = "0123456789abcdef0123456789ABCDEF";

class RedPackageViewTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        ContactsScreens::install(std::make_unique<PickerScreens>());
        AppSettings::setStrings(AppSettings::kRedPacketHostsKey, {"pay.app.localhost"});
        AppSettings::setString(AppSettings::kPageSignatureSuffixKey, kSuffix);
        // relay_red_env posts with sendBeacon, so a call from the overlay shows up as a /relay
        // request whose body is the JSON array of the four values.
        service_.setResponse(
            "GET", "/packet",
            apptest::htmlPage("红包", "<p>红包</p><script>function relay_red_env(a, b, c, d) {"
                                      "navigator.sendBeacon('/relay', JSON.stringify([a, b, c, d])); }</script>"));
        // The object of every will-send notification is kept, so a case can check which content
        // was handed over.
        token_ = base::NotificationCenter::defaultCenter().addObserver(
            ZarvoWebView::kWillSendRedPackNotification,
            [this](const base::Notification& n) { posted_.push_back(n.object); });
    }
    void TearDown() override {
        if (RedPackageView::current()) RedPackageView::current()->close();
        driver.settle();
        base::NotificationCenter::defaultCenter().removeObserver(token_);
        ContactsScreens::install(nullptr);
        AppScreenTest::TearDown();
    }

    // Opens the packet page on the given host and waits for its title. The current view is
    // returned even when loading failed, after the failure is recorded.
    RedPackageView* open(const std::string& host) {
        RedPackageView::showRedPackagerViewByUrl(urlOnHost(host, "/packet"));
        RedPackageView* view = RedPackageView::current();
        EXPECT_TRUE(view && waitUntil([&] { return view->webView()->title() == "红包"; }));
        return view;
    }
    // The overlay window is what marks the overlay open; closing is expected to clear it.
    bool isOpen() { return RedPackageView::overlayWindow() != nullptr; }

    base::NotificationCenter::Token token_ = 0;
    std::vector<base::Value> posted_;
};

TEST_F(RedPackageViewTest, CallbackUrlsHandOverCloseOrAreSwallowed) {
    // loads is what shouldStartLoadWithRequest returns, closes whether the overlay is gone after
    // settling, and handedOver the content that must be posted. The cases show these rules: the
    // host REDPACKAGE matches in any letter case; velkotalk accepts both spellings, redpackge and
    // redpackage, while velkochat accepts only redpackage; content is percent-decoded with + read
    // as a space; and closeredpackage closes even on a host outside the list.
    struct Case {
        const char* url;
        const char* pageHost;
        bool loads;
        bool closes;
        std::optional<std::string> handedOver;
    } cases[] = {
        {"velkotalk://redpackge?content=abc", "pay.app.localhost", false, true, "abc"},
        {"velkotalk://REDPACKAGE?content=abc", "pay.app.localhost", false, true, "abc"},
        {"velkotalk://redpackge?content=a%2Bb", "pay.app.localhost", false, true, "a+b"},
        {"velkotalk://redpackge?content=a+b", "pay.app.localhost", false, true, "a b"},
        {"velkochat://redpackage?content=x", "pay.app.localhost", false, true, "x"},
        {"velkochat://redpackge?content=abc", "pay.app.localhost", false, false, std::nullopt},
        {"velkotalk://redpackge?content=abc", "127.0.0.1", false, false, std::nullopt},
        {"velkotalk://redpackge?other=1", "pay.app.localhost", false, false, std::nullopt},
        {"velkochat://closeredpackage", "127.0.0.1", false, true, std::nullopt},
        {"velkochat://other", "pay.app.localhost", false, false, std::nullopt},
        {"http://pay.app.localhost/next", "pay.app.localhost", true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + " on " + c.pageHost);
        // posted_ is cleared for each case, so one case's notification is not counted in the next.
        posted_.clear();
        RedPackageView* view = open(c.pageHost);
        ASSERT_TRUE(view);
        // Every callback URL is refused as a load; only the plain http page on the allowed host
        // goes through.
        EXPECT_EQ(view->shouldStartLoadWithRequest(QUrl(c.url)), c.loads);
        // Settling lets any queued close and notification run before the checks.
        driver.settle();
        EXPECT_EQ(!isOpen(), c.closes);
        if (c.handedOver) {
            ASSERT_EQ(posted_.size(), 1u);
            EXPECT_EQ(posted_[0], *c.handedOver);
        } else {
            EXPECT_TRUE(posted_.empty());
        }
        // A case that leaves the overlay open closes it, so the next open starts from none.
        if (isOpen()) view->close();
        driver.settle();
    }
}

TEST_F(RedPackageViewTest, OneOverlayAtATime) {
    open("pay.app.localhost");
    toolkit::Window* first = RedPackageView::overlayWindow();
    // A second show while one overlay is open is ignored: the window stays the same and /other is
    // never requested.
    RedPackageView::showRedPackagerViewByUrl(urlOnHost("pay.app.localhost", "/other"));
    EXPECT_EQ(RedPackageView::overlayWindow(), first);
    EXPECT_EQ(service_.requestCount("/other"), 0u);
    // The open view carries tag 9999 as a Qt property.
    EXPECT_EQ(RedPackageView::current()->property("tag").toInt(), 9999);
}

// The stand-in's red-packet page, as the demonstration's packets open it:
// its close button closes the overlay.
TEST_F(RedPackageViewTest, TheServicesPacketPageClosesTheOverlay) {
    // Installs the service's packet pages, including the page at kOpenPage with an element whose
    // id is close.
    RedPacketPages(service_).install();
    RedPackageView::showRedPackagerViewByUrl(urlOnHost("pay.app.localhost", RedPacketPages::kOpenPage) +
                                             "?id=7&username=alice");
    RedPackageView* view = RedPackageView::current();
    ASSERT_TRUE(view && waitUntil([&] { return view->webView()->title() == "红包"; }));
    // The close is set off inside the page, not by a callback URL the test passes in.
    view->webView()->page()->runJavaScript("document.getElementById('close').click();");
    EXPECT_TRUE(waitUntil([&] { return !isOpen(); }));
    // Closing this way hands over no packet.
    EXPECT_TRUE(posted_.empty());
}

// Passing a packet on: the picker over the page, then the page's
// relay_red_env with the signed id and the chosen chat, then the overlay
// closes. A jid with a quote reaches the page as it is.
TEST_F(RedPackageViewTest, PassingOnRelaysTheChosenChatToThePage) {
    // The second jid holds a quote and a closing script tag; relayScript must escape both so the
    // page receives the jid unchanged.
    struct Case {
        const char* jid;
        bool group;
    } cases[] = {{"room1@conference.zarvo.local", true}, {"o'brien</script>@zarvo.local", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jid);
        // Cleared each round so the /relay count covers only this case.
        service_.clearRequests();
        RedPackageView* view = open("pay.app.localhost");
        ASSERT_TRUE(view);
        // method=opul with rid=42 is refused as a load; instead the rid is stored and the picker
        // is presented, and half a second of clock lets that finish.
        EXPECT_FALSE(view->shouldStartLoadWithRequest(QUrl("velkotalk://redpackage?method=opul&rid=42")));
        driver.advance(0.5);
        EXPECT_EQ(view->rId(), "42");
        // picker() is the object PickerScreens made, so it casts to FakePicker, and the view has
        // made itself its delegate.
        auto* picker = dynamic_cast<FakePicker*>(view->picker());
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->delegate, view);
        // The picker's screen sits above the overlay, as the top screen of a presented
        // ZarvoNavController.
        auto* presented = qobject_cast<ZarvoNavController*>(RedPackageView::overlayController()->presentedViewController());
        ASSERT_TRUE(presented);
        EXPECT_EQ(presented->topViewController(), picker->shown);

        picker->selection = {{"userId", c.jid}, {"isGroup", c.group}};
        // Groups and single chats go through separate delegate methods; the second argument is
        // null here.
        if (c.group) view->contactSelectionViewControllerGroupChatVC(*picker, nullptr);
        else view->contactSelectionViewControllerChatVC(*picker, nullptr);
        // The relay request must arrive, and after it the overlay must close.
        ASSERT_TRUE(waitUntil([&] { return service_.requestCount("/relay") > 0; }));
        ASSERT_TRUE(waitUntil([&] { return !isOpen(); }));
        const base::Value args = base::Value::parse(service_.requests("/relay")[0].body);
        // For rid 42 the signature is the md5 hex of "42" followed by the 32-character suffix.
        const std::string signature = base::Digest::md5Hex(std::string("42") + kSuffix);
        // The arguments are the signature, the fixed client name velkotalk-ios, then the jid in
        // third place for a group or in fourth place for a single chat, with the other slot empty.
        EXPECT_EQ(args, base::Value({signature, "velkotalk-ios", c.group ? c.jid : "", c.group ? "" : c.jid}));
    }
}

TEST_F(RedPackageViewTest, ScriptValuesAreEscapedAsStringLiterals) {
    // Each argument is wrapped in single quotes.
    EXPECT_EQ(RedPackageView::relayScript("ab12", "g@c.x", ""), "relay_red_env('ab12','velkotalk-ios','g@c.x','');");
    // Quote, backslash and double quote each get a backslash; < and > become \x3C and \x3E so that
    // </script> cannot end the script block; a newline becomes \n and control byte 1 becomes \x01.
    EXPECT_EQ(RedPackageView::relayScript("s", "", "a'b\\c\"d</script>\n\x01"),
              "relay_red_env('s','velkotalk-ios','','a\\'b\\\\c\\\"d\\x3C/script\\x3E\\n\\x01');");
    EXPECT_EQ(RedPackageView::relayScript("s", "\xE2\x80\xA8", ""), "relay_red_env('s','velkotalk-ios','\\u2028','');");
}

}  // namespace
