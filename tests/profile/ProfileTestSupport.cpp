#include "ProfileTestSupport.h"

#include "chat/seams/ChatCompanions.h"

#include "profile/ZarvoProfileScreens.h"
#include "profile/common/SavedPictures.h"

#include "media/camera/CameraViewController.h"
#include "media/camera/FileCameraSource.h"
#include "media/library/PhotoLibrary.h"
#include "media/pickers/grid/CollectionView.h"
#include "media/pickers/photos/ZRPHGridViewCell.h"
#include "media/pickers/photos/ZRPHGridViewController.h"
#include "media/pickers/photos/ZRPHImagePickerController.h"
#include "media/platform/MediaSettings.h"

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

#include "toolkit/drawing/ImageView.h"
#include "toolkit/screens/NavigationController.h"
#include "toolkit/screens/Window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QTest>

#include <filesystem>
#include <mutex>

namespace {
// Web views need the application's URL schemes before the QApplication
// exists: register them while the program starts.
const bool profileSchemesRegistered = (WebEngine::registerSchemes(), true);
}  // namespace

namespace profiletest {

// Each round settles pending work before testing `done`, and the deadline is checked only after
// that test, so `done` is always tried at least once, even with zero seconds.
bool waitUntil(const std::function<bool()>& done, double seconds)
{
    QElapsedTimer timer;
    timer.start();
    while (true) {
        qttest::ScreenDriver::settle();
        if (done()) return true;
        // `seconds` becomes milliseconds for the comparison: the default 15 gives up on the first
        // round after 15000 ms have passed with `done` still false.
        if (timer.elapsed() > seconds * 1000) return false;
        // qWait keeps processing events while it sleeps, so timers and network replies go on
        // between rounds.
        QTest::qWait(10);
    }
}

QImage samplePicture(QColor colour, int side)
{
    // RGB32 has no alpha channel, so the fill leaves every pixel opaque.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour.darker(160));
    painter.setPen(Qt::NoPen);
    // The disc is centred with half the side as its diameter: for side 240 it spans 60 to 180 on
    // both axes.
    painter.drawEllipse(QRectF(side * 0.25, side * 0.25, side * 0.5, side * 0.5));
    return image;
}

void ProfileScreenTest::SetUp()
{
    ScreenTest::SetUp();
    // The home comes first because libraryFolder() is built from its path.
    home_ = std::make_unique<TempHome>();
    static std::once_flag installed;
    // call_once runs the install a single time for every test in the process, not once per test.
    std::call_once(installed, [] { ImManagerSetup::install(); });
    // The IM manager clears the settings once when it is first made: make it
    // before a test writes any.
    auto manager = KX_IMManager::sharedInstance();
    // A fatal assertion here returns from SetUp and skips the remaining steps; gtest still runs
    // TearDown.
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
    // No XMPP server is started here; ProfileLoginTest calls this again with its prosody domain
    // and port.
    pointNavigationAt("localhost", 5222);
    // Saved pictures go to the same folder as the photo library, so a card saved by one screen can
    // be picked in the photos picker.
    SavedPictures::setFolder(QString::fromStdString(libraryFolder()));
    // The media screens never reach the machine's pictures or camera.
    std::filesystem::create_directories(libraryFolder());
    MediaSettings::setPhotoLibraryFolder(libraryFolder());
    MediaSettings::setCameraStandInVideo(MediaSettings::shippedCameraStandInVideo());
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    // The profile screens are installed before the delegate makes its window, so the main tabs are
    // built with them.
    ZarvoProfileScreens::install();
    app_ = std::make_unique<VelkoUGCAppDelegate>();
    app_->makeWindow()->makeKeyAndVisible();
    driver.settle();
}

void ProfileScreenTest::TearDown()
{
    // The app and its screens go first, and the settle lets deferred deletions run, before the
    // settings and service they use are reset.
    app_.reset();
    driver.settle();
    PhotoLibrary::setSharedPhotoLibrary(nullptr);
    MediaSettings::setPhotoLibraryFolder("");
    MediaSettings::setCameraStandInVideo("");
    // Puts back a plain ProfileScreens in place of the one installed in SetUp.
    ProfileScreens::install(std::make_unique<ProfileScreens>());
    ChatCompanions::reset();
    SavedPictures::setFolder({});
    service_.stop();
    driver.settle();
    ScreenTest::TearDown();
    // The home goes last, after everything that could still write into it.
    home_.reset();
}

ZRPHImagePickerController* ProfileScreenTest::presentedPicker(toolkit::ViewController* host)
{
    // A null host, no presented controller, or one that is not a photos picker all give null.
    return host ? qobject_cast<ZRPHImagePickerController*>(host->presentedViewController()) : nullptr;
}

bool ProfileScreenTest::pickInLibrary(ZRPHImagePickerController* picker, const std::string& fileName,
                                      const std::string& pngName)
{
    if (!picker) return false;
    // tap() reports false when no widget carries the text, and that ends the pick.
    driver.advance(0.5);  // the picker slides in
    if (!driver.tap(QString::fromUtf8("所有照片"))) return false;
    driver.advance(0.5);
    // After the tap, the grid is expected on top of the picker's own navigation stack.
    auto* grid = qobject_cast<ZRPHGridViewController*>(picker->navigation()->topViewController());
    if (!grid) return false;
    auto cellOf = [grid](int item) { return qobject_cast<ZRPHGridViewCell*>(grid->collectionView()->cellForItem(item)); };
    // Passes only when at least one cell is visible and every visible cell already shows its
    // thumbnail; the 0.05 s advances let the thumbnails load between polls.
    const bool shown = waitUntil([&] {
        driver.advance(0.05);
        for (int item : grid->collectionView()->indexPathsForVisibleItems()) {
            ZRPHGridViewCell* cell = cellOf(item);
            if (!cell || cell->imageView()->image().isNull()) return false;
        }
        return !grid->collectionView()->indexPathsForVisibleItems().empty();
    });
    if (!shown) return false;
    // The screenshot is taken only when a name is given, and only after the thumbnails are shown.
    if (!pngName.empty()) qttest::ScreenDriver::savePng(window(), QString::fromStdString(pngName));
    for (int item : grid->collectionView()->indexPathsForVisibleItems()) {
        ZRPHGridViewCell* cell = cellOf(item);
        // Matches only the file-name part of the asset's path, and taps the first visible cell
        // that matches.
        if (cell && cell->asset() && std::filesystem::path(cell->asset()->path()).filename() == fileName)
            return driver.tap(cell);
    }
    return false;
}

CameraViewController* ProfileScreenTest::presentedCamera(toolkit::ViewController* host)
{
    // Presentation animates, so time is advanced before the presented controller is looked up.
    driver.advance(0.5);  // the camera slides in
    auto* navigation = host ? qobject_cast<toolkit::NavigationController*>(host->presentedViewController()) : nullptr;
    auto* camera = navigation ? qobject_cast<CameraViewController*>(navigation->topViewController()) : nullptr;
    auto* source = camera ? qobject_cast<FileCameraSource*>(camera->source()) : nullptr;
    // Null when any link in the chain is missing, or when the file-backed source shows no frame
    // within the default wait.
    if (!source || !waitUntil([source] { return !source->currentPicture().isNull(); })) return nullptr;
    return camera;
}

bool ProfileScreenTest::tapButtonIn(QWidget* screen, const QString& text)
{
    if (!screen) return false;
    for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
        // Only visible buttons count, and the text is compared after trimming; the first match in
        // findChildren order is tapped.
        if (button->isVisible() && button->text().trimmed() == text) return driver.tap(button);
    }
    return false;
}

bool ProfileScreenTest::takePhoto(const std::function<bool()>& done)
{
    // If the take button cannot be tapped, `done` is never polled; `done` is captured by
    // reference, which holds because waitUntil returns before this call does.
    return driver.tap(QStringLiteral("takeButton")) && waitUntil([&] {
               driver.advance(0.05);
               return done();
           });
}

void ProfileScreenTest::pointNavigationAt(const std::string& domain, int xmppPort)
{
    // The counter is static, so each document served has a higher version than any served before
    // it in the process, even across tests.
    static int version = 0;
    const base::Value navigation = {
        {"version", ++version},
        {"baseaddess",
         {{"xmpp", "127.0.0.1"}, {"domain", domain}, {"apiurl", serviceUrl(ServicePaths::kApiRoot)},
          {"fileurl", serviceUrl(ServicePaths::kFileRoot)}, {"xmppmport", std::to_string(xmppPort)},
          {"pubkey", "pub_key_chat_release"}}}};
    service_.setResponse("GET", "/nav", StandInResponse::json(navigation.dump()));
    ZarvoUserCacheManager::shareInstance().setAppObject(serviceUrl("/nav"), KX_NavConfigManager::kNavUrlKey);
    // A failed update stops the calling SetUp here through the fatal assertion.
    ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true));
    KX_IMManager::sharedInstance()->updateNavigationConfig();
}

void ProfileScreenTest::signedInAs(const std::string& user)
{
    ZarvoUserCacheManager::shareInstance().setAppObject(user, "kLastUserId");
    // The remote key is "K-" followed by the user, the same form ProfileLoginTest puts in
    // prosody's key table.
    KX_IMManager::sharedInstance()->setRemoteKey("K-" + user);
}

void ProfileScreenTest::pushScreen(QWidget* screen)
{
    // qobject_cast gives null for a widget that is not a view controller.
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
    // nav_ and main_ are set only here, so navigation(), pushScreen() and leave() need
    // showMainTabs() to have run first.
    main_ = new ZarvoMainVC;
    nav_ = new ZarvoNavController(main_);
    window()->setRootViewController(nav_);
    driver.settle();
    return main_;
}

void ProfileLoginTest::SetUp()
{
    ProfileScreenTest::SetUp();
    // If the base SetUp hit a fatal failure, nothing more is started.
    if (HasFatalFailure()) return;
    if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
    ProsodyServer::Options options;
    options.extraModules = {"zarvo_service", "zarvo_privacy"};
    options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
    // The key table gives the test user the same key signedInAs would store; prosodyConfig_ is
    // appended, so a subclass must fill it before this runs.
    options.extraGlobalConfig = "zarvo_remote_keys = { alice = \"K-alice\" }\n" + prosodyConfig_;
    prosody_ = std::make_unique<ProsodyServer>(options);
    ASSERT_TRUE(prosody_->addUser("alice", "pa-ss")) << prosody_->error();
    ASSERT_TRUE(prosody_->start()) << prosody_->error() << prosody_->logTail();
    domain_ = prosody_->domain();
    pointNavigationAt(domain_, prosody_->port());
    // The client stream trusts the server's own CA file, so TLS to the loopback server can be
    // checked.
    XmppImManager::sharedInstance()->xmppStack()->innerStream()->setTrustedCAFile(prosody_->caFile());
}

void ProfileLoginTest::TearDown()
{
    // prosody_ stays null after a skip or an early failure, and then there is no login to undo.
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
    // Login is asynchronous, so this polls for up to 30 seconds until the manager reports kReady.
    return waitUntil([&] { return manager->appWorkState() == KX_IMManager::kReady; }, 30);
}

}  // namespace profiletest
