#include "ProfileTestSupport.h"

#include "profile/ZarvoProfileScreens.h"
#include "profile/common/ImageFilePicker.h"
#include "profile/common/SavedPictures.h"

#include "app/navigation/ZarvoNavController.h"
#include "app/platform/AppSettings.h"
#include "app/platform/ImManagerSetup.h"
#include "app/tabs/ZarvoMainVC.h"
#include "app/web/WebEngine.h"

#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppImManager.h"

#include "toolkit/screens/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <mutex>

namespace {
// Web views need the application's URL schemes before the QApplication
// exists: register them while the program starts.
const bool profileSchemesRegistered = (WebEngine::registerSchemes(), true);
}  // namespace

namespace profiletest {

bool waitUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        qttest::ScreenDriver::settle();
        if (done()) return true;
        if (timer.elapsed() > seconds * 1000) return false;
        QTest::qWait(10);
    }
}

QImage samplePicture(QColor colour, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour.darker(160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(side * 0.25, side * 0.25, side * 0.5, side * 0.5));
    return image;
}

QWidget* openFilePicker()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == ImageFilePicker::kDialogName && widget->isVisible()) return widget;
    }
    return nullptr;
}

bool pickFile(const std::string& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(openFilePicker());
    if (!dialog) return false;
    // The path typed into the dialog's file name field, as a user can.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return false;
    name->setText(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    // As the dialog's open button does once the file is chosen.
    static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    qttest::ScreenDriver::settle();
    return true;
}

void ProfileScreenTest::SetUp()
{
    ScreenTest::SetUp();
    home_ = std::make_unique<TempHome>();
    static std::once_flag installed;
    std::call_once(installed, [] { ImManagerSetup::install(); });
    // The IM manager clears the settings once when it is first made: make it
    // before a test writes any.
    auto manager = KX_IMManager::sharedInstance();
    ASSERT_TRUE(service_.start());
    accounts_ = std::make_unique<ServiceAccounts>(service_);
    accounts_->install();
    // Nothing a test does reaches past loopback.
    ImServiceAddresses addresses = manager->serviceAddresses();
    addresses.clientConfigService = serviceUrl(ServicePaths::kClientConfigService);
    addresses.clientIpService = serviceUrl(ServicePaths::kClientIpService);
    addresses.versionService = serviceUrl(ServicePaths::kVersionService);
    addresses.usageCollector = serviceUrl(ServicePaths::kUsageCollector);
    addresses.devCollector = serviceUrl(ServicePaths::kDevCollector);
    addresses.operationsService = serviceUrl(ServicePaths::kOperationsService);
    manager->setServiceAddresses(addresses);
    for (const char* key : {AppSettings::kBrowserDefaultPageKey, AppSettings::kWebLoginSiteKey,
                            AppSettings::kVerificationServiceKey, AppSettings::kProductServiceRootKey})
        AppSettings::setString(key, serviceUrl("/unset"));
    ZarvoUserCacheManager::shareInstance().setAppObject(serviceUrl("/unset/nav"), KX_NavConfigManager::kNavUrlKey);
    KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(serviceUrl("/unset/advert"));
    pointNavigationAt("localhost", 5222);
    SavedPictures::setFolder(QString::fromStdString(home_->path() + "/Pictures"));
    ZarvoProfileScreens::install();
    app_ = std::make_unique<VelkoUGCAppDelegate>();
    app_->makeWindow()->makeKeyAndVisible();
    driver.settle();
}

void ProfileScreenTest::TearDown()
{
    if (QWidget* picker = openFilePicker()) picker->close();
    app_.reset();
    ProfileScreens::install(std::make_unique<ProfileScreens>());
    SavedPictures::setFolder({});
    service_.stop();
    driver.settle();
    ScreenTest::TearDown();
    home_.reset();
}

void ProfileScreenTest::pointNavigationAt(const std::string& domain, int xmppPort)
{
    static int version = 0;
    const base::Value navigation = {
        {"version", ++version},
        {"baseaddess",
         {{"xmpp", "127.0.0.1"}, {"domain", domain}, {"apiurl", serviceUrl(ServicePaths::kApiRoot)},
          {"fileurl", serviceUrl(ServicePaths::kFileRoot)}, {"xmppmport", std::to_string(xmppPort)},
          {"pubkey", "pub_key_chat_release"}}}};
    service_.setResponse("GET", "/nav", StandInResponse::json(navigation.dump()));
    ZarvoUserCacheManager::shareInstance().setAppObject(serviceUrl("/nav"), KX_NavConfigManager::kNavUrlKey);
    ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true));
    KX_IMManager::sharedInstance()->updateNavigationConfig();
}

void ProfileScreenTest::signedInAs(const std::string& user)
{
    ZarvoUserCacheManager::shareInstance().setAppObject(user, "kLastUserId");
    KX_IMManager::sharedInstance()->setRemoteKey("K-" + user);
}

void ProfileScreenTest::pushScreen(QWidget* screen)
{
    navigation()->pushViewController(qobject_cast<toolkit::ViewController*>(screen), false);
    driver.settle();
}

void ProfileScreenTest::leave()
{
    navigation()->popToRootViewControllerAnimated(false);
    driver.settle();
}

ZarvoMainVC* ProfileScreenTest::showMainTabs()
{
    main_ = new ZarvoMainVC;
    nav_ = new ZarvoNavController(main_);
    window()->setRootViewController(nav_);
    driver.settle();
    return main_;
}

void ProfileLoginTest::SetUp()
{
    ProfileScreenTest::SetUp();
    if (HasFatalFailure()) return;
    if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
    ProsodyServer::Options options;
    options.extraModules = {"zarvo_service", "zarvo_privacy"};
    options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
    options.extraGlobalConfig = "zarvo_remote_keys = { alice = \"K-alice\" }\n" + prosodyConfig_;
    prosody_ = std::make_unique<ProsodyServer>(options);
    ASSERT_TRUE(prosody_->addUser("alice", "pa-ss")) << prosody_->error();
    ASSERT_TRUE(prosody_->start()) << prosody_->error() << prosody_->logTail();
    domain_ = prosody_->domain();
    pointNavigationAt(domain_, prosody_->port());
    XmppImManager::sharedInstance()->xmppStack()->innerStream()->setTrustedCAFile(prosody_->caFile());
}

void ProfileLoginTest::TearDown()
{
    if (prosody_) {
        KX_IMManager::sharedInstance()->quitLogin();
        KX_IMManager::sharedInstance()->clearLogginUser();
        driver.settle();
    }
    ProfileScreenTest::TearDown();
    prosody_.reset();
}

bool ProfileLoginTest::loginAlice()
{
    auto manager = KX_IMManager::sharedInstance();
    manager->loginWithUserName("alice", "pa-ss");
    return waitUntil([&] { return manager->appWorkState() == KX_IMManager::kReady; }, 30);
}

}  // namespace profiletest
