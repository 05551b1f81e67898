// The application's URL scheme and QR texts: which screen opens above the
// main tabs for each link, what is refused, and a robot link that asks the
// user before it sends anything.
#include "AppTestSupport.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/seams/PlaceholderScreen.h"
#include "app/seams/PublicNumberScreens.h"
#include "app/urls/JumpURLHandle.h"
#include "app/web/ZarvoWebView.h"

#include "store/IMDataManager.h"
#include "store/KX_NavConfigManager.h"
#include "toolkit/alerts/AlertBase.h"
#include "toolkit/platform/UrlOpener.h"
#include "toolkit/screens/Window.h"

namespace {

// One message the robot chat was asked to send: its text and numeric type.
struct Sent {
    std::string text;
    int32_t type;
};

// The robot chat of the public-account subsystem, recording what it sends.
struct RecordingRobots : PublicNumberScreens {
    // Owned by the fixture; every robot made here writes to the same vector.
    std::vector<Sent>* sent;
    explicit RecordingRobots(std::vector<Sent>* s) : sent(s) {}
    struct Robot : RobotChatScreen {
        QPointer<PlaceholderScreen> shown;
        std::vector<Sent>* sent;
        // QPointer turns null once the placeholder is deleted, so a closed chat returns no screen.
        toolkit::ViewController* screen() override { return shown; }
        void sendMessage(const std::string& text, const std::string&, int32_t type) override {
            sent->push_back({text, type});
        }
    };
    // The placeholder's kind is PublicNumberRobotVC, its title the robot's name, and robotJId the
    // jid, which opened("robotJId") reads back.
    std::unique_ptr<RobotChatScreen> makeRobotChat(const std::string& jid, const std::string&,
                                                   const std::string& name) override {
        auto robot = std::make_unique<Robot>();
        robot->shown = new PlaceholderScreen("PublicNumberRobotVC", QString::fromStdString(name));
        robot->shown->setProperty("robotJId", QString::fromStdString(jid));
        robot->sent = sent;
        return robot;
    }
};

// Fixture with the main tabs as root, the recording robots installed and a database holding one
// robot and one group.
class JumpURLHandleTest : public apptest::AppScreenTest {
protected:
    void SetUp() override {
        AppScreenTest::SetUp();
        // Installed before any link is parsed so robot links reach RecordingRobots.
        PublicNumberScreens::install(std::make_unique<RecordingRobots>(&sent_));
        // The expected robot jids and the stored group ids are built from this domain.
        domain_ = KX_NavConfigManager::sharedInstance().domain();
        // The weather robot is stored with its display name, which the confirmation alert must
        // show; news is never stored.
        store_ = IMDataManager::shareInstanceWihtDBPath(home_->path() + "/data.dat");
        store_->setDomain(domain_);
        store_->insertPublicNumberXmppId("weather@" + domain_, "weather", 0, std::string("天气机器人"), std::nullopt,
                                         std::nullopt, std::nullopt, nullptr, 1);
        // Only room1 is stored, so the QR case with room9 must open nothing.
        store_->insertGroupName("room1@conference." + domain_, std::string("产品讨论组"));
        // The tabs inside a navigation controller, so an opened screen is pushed above them and
        // the stack size tells whether anything opened.
        nav_ = new ZarvoNavController(new ZarvoViewController);
        window()->setRootViewController(nav_);
        driver.settle();
    }
    void TearDown() override {
        // Reverses SetUp: the database closes, then the recording robots are removed.
        store_->closeDataBase();
        PublicNumberScreens::install(nullptr);
        AppScreenTest::TearDown();
    }

    // What is on top of the main tabs: "kind property" of a placeholder, the
    // browser's address, or "" when nothing was opened.
    std::string opened(const char* property = nullptr) {
        // Lets pushes and their animations finish before the stack is read.
        driver.advance(0.5);
        // A stack of only the tabs means nothing was opened.
        if (nav_->viewControllers().size() < 2) return "";
        toolkit::ViewController* top = nav_->topViewController();
        if (auto* browser = qobject_cast<ZarvoWebView*>(top)) return "browser " + browser->url();
        auto* screen = qobject_cast<PlaceholderScreen*>(top);
        std::string text = screen->kind().toStdString();
        if (property) text += " " + screen->property(property).toString().toStdString();
        return text;
    }
    void backToTabs() {
        // Pops without animation so the next case starts from the tabs alone.
        nav_->popToRootViewControllerAnimated(false);
        driver.settle();
    }

    std::string domain_;
    std::shared_ptr<IMDataManager> store_;
    ZarvoNavController* nav_ = nullptr;
    std::vector<Sent> sent_;
};

TEST_F(JumpURLHandleTest, LinksOfTheSchemeOpenTheirScreenAboveTheTabs) {
    // opens is the expected result of opened(c.property), empty when nothing may open.
    struct Case {
        std::string url;
        const char* property;
        std::string opens;
    } cases[] = {
        {"ZARVO://GROUP?id=room1@conference.x", "groupId", "GroupCardVC room1@conference.x"},
        {"zarvo://user?id=bob%40zarvo.local", "userId", "FYViewController bob@zarvo.local"},
        {"zarvo://robot?id=weather&type=ROBOT", "robotJId", "PublicNumberRobotVC weather@" + domain_},
        {"zarvo://robot?id=news&type=robot", "jid", "PublicNumberCardVC news@" + domain_},
        {"zarvo://robot?id=weather", nullptr, ""},
        {"zarvo://other?id=x", nullptr, ""},
        {"http://group?id=x", nullptr, ""},
    };
    // parseURL returns true even when nothing opens. Scheme and host match in any case, %40
    // becomes @, and a bare robot id gets the domain: weather, stored in SetUp, opens its chat,
    // news opens its card; no type, another host or another scheme opens nothing.
    for (const auto& c : cases) {
        EXPECT_TRUE(JumpURLHandle::parseURL(QUrl(QString::fromStdString(c.url))));
        EXPECT_EQ(opened(c.property), c.opens) << c.url;
        backToTabs();
    }
}

TEST_F(JumpURLHandleTest, AGroupLinkWithoutIdIsShownAsUnreadable) {
    // An empty id still returns true but only raises the unreadable-information alert.
    EXPECT_TRUE(JumpURLHandle::parseURL(QUrl("zarvo://group?id=")));
    ASSERT_TRUE(driver.lastAlert());
    EXPECT_EQ(driver.lastAlert()->message, "无法识别该信息。");
    EXPECT_EQ(opened(), "");
}

TEST_F(JumpURLHandleTest, NothingOpensWhileNobodyIsSignedIn) {
    // A screen without navigation controller stands for the login screen, so there is nothing to
    // push onto.
    window()->setRootViewController(new ZarvoViewController);  // a login screen
    driver.settle();
    EXPECT_TRUE(JumpURLHandle::parseURL(QUrl("zarvo://user?id=bob@zarvo.local")));
    // Neither the link nor the QR text may raise an alert while nobody is signed in.
    JumpURLHandle::decodeQCodeStr("https://example.com");
    EXPECT_TRUE(driver.openAlerts().empty());
}

// The robot chat opens at once; the content is sent only when the user says so.
TEST_F(JumpURLHandleTest, ARobotLinkAsksBeforeSendingForTheUser) {
    // asks: whether a confirmation alert appears; confirm: which button is pressed; sends: the one
    // message expected afterwards.
    struct Case {
        const char* url;
        bool asks;
        bool confirm;
        std::optional<Sent> sends;
    } cases[] = {
        {"zarvo://robot?id=weather&type=robot&content=hi+there", true, true, Sent{"hi there", 1}},
        {"zarvo://robot?id=weather&type=robot&content=menu1&msgType=action", true, true, Sent{"menu1", 6}},
        {"zarvo://robot?id=weather&type=robot&content=menu1&msgType=Action", true, true, Sent{"menu1", 1}},
        {"zarvo://robot?id=weather&type=robot&content=transfer", true, false, std::nullopt},
        {"zarvo://robot?id=weather&type=robot&content=", false, false, std::nullopt},
    };
    // The chat opens first and nothing is sent until the alert is answered. Send delivers the
    // content with + decoded to a space, type 1, or 6 only for msgType exactly "action"; Cancel
    // sends nothing; empty content asks nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        sent_.clear();
        // Clears earlier cases' alerts so openAlerts shows only this link's.
        toolkit::AlertRecorder::shared().clear();
        JumpURLHandle::parseURL(QUrl(c.url));
        EXPECT_EQ(opened(), "PublicNumberRobotVC");
        EXPECT_TRUE(sent_.empty());
        EXPECT_EQ(!driver.openAlerts().empty(), c.asks);
        if (c.asks) {
            // The alert names the robot by its stored display name, not its id.
            EXPECT_TRUE(driver.lastAlert()->message.contains("天气机器人"));
            ASSERT_TRUE(driver.pressAlertButton(c.confirm ? "发送" : "取消"));
        }
        if (c.sends) {
            ASSERT_EQ(sent_.size(), 1u);
            EXPECT_EQ(sent_[0].text, c.sends->text);
            EXPECT_EQ(sent_[0].type, c.sends->type);
        } else {
            EXPECT_TRUE(sent_.empty());
        }
        backToTabs();
    }
}

TEST_F(JumpURLHandleTest, QrTextsOpenPagesLinksCardsOrAreShown) {
    // system is the first URL handed to the system opener, shown the result alert's message; each
    // is empty when nothing is expected.
    struct Case {
        std::string text;
        const char* property;
        std::string opens;
        std::string system;  // handed to the system
        std::string shown;   // the result alert
    } cases[] = {
        // The browser loads the page: the stand-in's, never one past loopback.
        {serviceUrl("/a?b=1"), nullptr, "browser " + serviceUrl("/a?b=1"), "", ""},
        {"HTTP://M.ZARVO.COM/a", nullptr, "", "http://m.zarvo.com/a", ""},
        {"zarvo://user?id=carol@zarvo.local", "userId", "FYViewController carol@zarvo.local", "", ""},
        {"GroupId:room1@conference.x", nullptr, "", "groupid:room1@conference.x", ""},
        {"GroupId room1@conference." + domain_, "groupId", "GroupCardVC room1@conference." + domain_, "", ""},
        {"GroupId room9@conference." + domain_, nullptr, "", "", ""},
        {"MuserId dave@zarvo.local", "userId", "FYViewController dave@zarvo.local", "", ""},
        {"hello", nullptr, "", "", "结果：hello"},
        {"扫一扫 找到的文字", nullptr, "", "", "结果：扫一扫 找到的文字"},
    };
    // The service URL opens in the in-app browser; another http address goes to the system
    // lower-cased, as does "GroupId:" with a colon; "GroupId " opens a stored group's card and
    // nothing for an unknown one; "MuserId " opens the user; other text is shown in an alert.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the opener's record so only this case's hand-offs are compared.
        toolkit::UrlOpener::clear();
        toolkit::AlertRecorder::shared().clear();
        JumpURLHandle::decodeQCodeStr(c.text);
        EXPECT_EQ(opened(c.property), c.opens);
        if (c.system.empty()) EXPECT_TRUE(toolkit::UrlOpener::opened().isEmpty());
        else ASSERT_EQ(toolkit::UrlOpener::opened().value(0).toString().toStdString(), c.system);
        if (c.shown.empty()) EXPECT_TRUE(driver.openAlerts().empty());
        else EXPECT_EQ(driver.lastAlert() ? driver.lastAlert()->message.toStdString() : "", c.shown);
        // Dismisses the result alerts so none is left for the next case.
        for (const auto& alert : driver.openAlerts()) alert->view->dismissWithClickedButtonIndex(0, false);
        backToTabs();
    }
}

}  // namespace
