/*
 * Prepares a real XMPP server and the application's configuration for login tests. SetUp starts
 * the server with the service plugin and a login secret, adds alice to the server and to the login
 * service, and publishes a navigation document that points the application at that server and the
 * local HTTP service. It then writes the login public key into a bundle folder and stores the
 * web-login and verification addresses. TearDown logs out and clears the user, drops the bundle
 * folders, then stops the server before the base teardown.
 */
#include "LoginServerFixture.h"

#include "app/platform/AppSettings.h"
#include "app/platform/BundleResources.h"
#include "app/web/SharedCookieStorage.h"

#include "im/manager/KX_IMManager.h"
#include "store/KX_NavConfigManager.h"
#include "store/ZarvoUserCacheManager.h"
#include "xmpp/engine/XmppStack.h"
#include "xmpp/facade/XmppImManager.h"

#include <filesystem>

namespace apptest {

void LoginServerTest::SetUp() {
    AppScreenTest::SetUp();
    // GTEST_SKIP only returns from this SetUp, so subclasses check IsSkipped() before going on.
    if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
    ProsodyServer::Options options;
    options.extraModules = {"zarvo_service"};
    options.pluginPaths = {ZARVO_SOURCE_DIR "/tools/service/prosody"};
    options.extraGlobalConfig = "authentication = \"zarvo\"\nzarvo_login_secret = \"" + secret_ + "\"\n";
    prosody_ = std::make_unique<ProsodyServer>(options);
    // The account exists on the server before it starts; its password is not what the login
    // service checks.
    ASSERT_TRUE(prosody_->addUser("alice", "unused")) << prosody_->error();
    ASSERT_TRUE(prosody_->start()) << prosody_->error() << prosody_->logTail();

    login_.addAccount({"alice", "s3cret pass", "alice@example.com", "13800138000", "merchant"});
    login_.install();
    // Loopback XMPP host with the server's domain and port, API and file addresses on the local
    // service, and pubkey naming the key file written into the bundle below.
    const base::Value navigation = {
        {"version", 1},
        {"baseaddess",
         {{"xmpp", "127.0.0.1"}, {"domain", prosody_->domain()}, {"apiurl", serviceUrl("/api")},
          {"fileurl", serviceUrl("/file")}, {"xmppmport", std::to_string(prosody_->port())},
          {"pubkey", LoginKeyPair::kDefaultResourceName}}}};
    service_.setResponse("GET", "/nav", StandInResponse::json(navigation.dump()));
    service_.setResponse("GET", "/advert", StandInResponse::json(R"({"version":1})"));
    ZarvoUserCacheManager::shareInstance().setAppObject(serviceUrl("/nav"), KX_NavConfigManager::kNavUrlKey);
    KX_NavConfigManager::sharedInstance().setAdvertServiceUrl(serviceUrl("/advert"));
    // Asserted so a failed navigation load stops the test before the IM manager reads it.
    ASSERT_TRUE(KX_NavConfigManager::sharedInstance().updateNavigationConfigWithCheck(true));
    KX_IMManager::sharedInstance()->updateNavigationConfig();
    // Trusts the server's CA so the XMPP stream's TLS to it succeeds.
    XmppImManager::sharedInstance()->xmppStack()->innerStream()->setTrustedCAFile(prosody_->caFile());

    bundle_ = home_->path() + "/bundle";
    std::filesystem::create_directories(bundle_);
    ASSERT_TRUE(keys_.writePublicKey(bundle_));
    BundleResources::addFolder(bundle_);
    AppSettings::setString(AppSettings::kCookieDomainKey, LoginService::kCookieDomain);
    AppSettings::setString(AppSettings::kWebLoginSiteKey, login_.webSite());
    AppSettings::setString(AppSettings::kVerificationServiceKey, login_.verificationService());
    KX_IMManager::sharedInstance()->setServiceAddresses(ImServiceAddresses::defaults());
    // Cookies from an earlier test could carry a session into this one.
    SharedCookieStorage::shared().deleteAllCookies();
}

void LoginServerTest::TearDown() {
    // Logs out and clears the user before the server stops, so nothing stays connected to it.
    KX_IMManager::sharedInstance()->quitLogin();
    KX_IMManager::sharedInstance()->clearLogginUser();
    driver.settle();
    BundleResources::clearFolders();
    prosody_.reset();
    AppScreenTest::TearDown();
}

}  // namespace apptest
