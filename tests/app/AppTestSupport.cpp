#include "AppTestSupport.h"

#include "app/platform/AppSettings.h"
#include "app/web/WebEngine.h"
#include "im/manager/KX_IMManager.h"
#include "service/ServicePaths.h"
#include "store/DeploymentAddresses.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "toolkit/screens/Window.h"

#include <QCoreApplication>
#include <QTest>

namespace {
// Web views need the application's URL schemes before the QApplication
// exists: register them while the program starts.
const bool schemesRegistered = (WebEngine::registerSchemes(), true);
}  // namespace

namespace apptest {

bool waitUntil(const std::function<bool()>& done, double seconds) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        qttest::ScreenDriver::settle();
        if (done()) return true;
        if (timer.elapsed() > seconds * 1000) return false;
        QTest::qWait(10);
    }
}

StandInResponse htmlPage(const std::string& title, const std::string& body) {
    return StandInResponse::bytes("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                                      "</title></head><body>" + body + "</body></html>",
                                  "text/html; charset=utf-8");
}

void AppScreenTest::SetUp() {
    ScreenTest::SetUp();
    home_ = std::make_unique<TempHome>();
    // The IM manager clears the settings once when it is first made: make it
    // before a test writes any.
    auto manager = KX_IMManager::sharedInstance();
    ASSERT_TRUE(service_.start());
    // Nothing a test does reaches past loopback: every address the client
    // knows (one setting each) is the stand-in's until the test sets its own.
    using D = DeploymentAddresses;
    const std::pair<const char*, const char*> addresses[] = {
        {D::kClientConfig, ServicePaths::kClientConfigService}, {D::kClientIp, ServicePaths::kClientIpService},
        {D::kVersion, ServicePaths::kVersionService},           {D::kUsageLog, ServicePaths::kUsageCollector},
        {D::kDevelopmentLog, ServicePaths::kDevCollector},      {D::kOperations, ServicePaths::kOperationsService},
        {D::kVerificationCode, ServicePaths::kSmsTokenService}, {D::kBrowserDefaultPage, "/unset"},
        {D::kWebLoginSite, "/unset"},                           {D::kProductService, "/unset"},
        {D::kNavigation, "/unset/nav"},                         {D::kAdvert, "/unset/advert"},
        {D::kEmoticonService, "/unset/emoticons"},               {D::kServiceWebSite, "/unset"},
        {D::kMapMarkerHost, "/unset/map"},
    };
    for (const auto& [key, path] : addresses) AppSettings::setString(key, serviceUrl(path));
    manager->setServiceAddresses(ImServiceAddresses::defaults());
    KX_NavConfigManager::sharedInstance().setAdvertServiceUrl({});
    app_ = std::make_unique<VelkoUGCAppDelegate>();
    app_->makeWindow()->makeKeyAndVisible();
    driver.settle();
}

void AppScreenTest::TearDown() {
    app_.reset();
    service_.stop();
    driver.settle();
    ScreenTest::TearDown();
    home_.reset();
}

std::string AppScreenTest::urlOnHost(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + std::to_string(service_.port()) + path;
}

}  // namespace apptest
