// zarvo-demo: signs one user in through the IM manager (the client's own
// road: navigation configuration, XMPP login, the service's key, the user's
// store and the first sync against the stand-in of the service's HTTP API),
// lets a second user send a message over XMPP, answers it, and prints every
// notification of the manager and the stored rows of the conversation.
//
//   ZARVO_DEMO_PASSWORD_A=... ZARVO_DEMO_PASSWORD_B=... zarvo-demo
//       --host 127.0.0.1 --port 5222 --domain localhost --ca cert.pem
//       --user-a alice --user-b bob [--home DIR] [--routed-history FILE]
//
// With --routed-history (the file prosody's service module appends routed
// messages to) the stand-in's history answers with what was delivered, as
// the service's does.
// Passwords come from the environment so they do not show in process lists;
// nothing secret is printed.
#include "DemoImClient.h"
#include "DemoSession.h"

#include "service/FixtureSet.h"
#include "service/ServiceAccounts.h"
#include "service/StandInService.h"

#include "xmpp/stream/XMPPStream.h"

#include "base/AppHome.h"
#include "base/Logger.h"
#include "base/MainQueue.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "usage: ZARVO_DEMO_PASSWORD_A=.. ZARVO_DEMO_PASSWORD_B=.. zarvo-demo --host H --port P "
                 "--domain D [--ca FILE] [--user-a NAME] [--user-b NAME] [--home DIR] [--routed-history FILE]\n"
                 "       [--allow-unencrypted-login] [--verbose]\n";
    return 2;
}

std::string temporaryHome() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zarvo-demo-home-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    return ::mkdtemp(buffer.data()) ? std::string(buffer.data()) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options = {{"--user-a", "alice"}, {"--user-b", "bob"}};
    bool allowUnencryptedLogin = false;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--allow-unencrypted-login") {
            allowUnencryptedLogin = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else if (i + 1 < argc && arg.rfind("--", 0) == 0) {
            options[arg] = argv[++i];
        } else {
            return usage();
        }
    }
    const char* passwordA = std::getenv("ZARVO_DEMO_PASSWORD_A");
    const char* passwordB = std::getenv("ZARVO_DEMO_PASSWORD_B");
    if (!options.count("--host") || !options.count("--port") || !options.count("--domain") || !passwordA ||
        !passwordB) {
        return usage();
    }
    base::Logger::shared().setLevel(verbose ? base::LogLevel::Debug : base::LogLevel::Error);
    const std::string home = options.count("--home") ? options["--home"] : temporaryHome();
    std::filesystem::create_directories(home);
    base::AppHome::setRoot(home);

    StandInService service;
    std::string error;
    if (!service.start() || !FixtureSet::load(service, FixtureSet::defaultFolder(), &error)) {
        std::cerr << "demo: the stand-in service did not start " << error << std::endl;
        return 1;
    }
    ServiceAccounts history(service);
    if (options.count("--routed-history")) history.followRoutedHistory(options["--routed-history"]);
    std::cout << "demo: stand-in of the service's HTTP API at " << service.url() << std::endl;

    const std::string domain = options["--domain"];
    DemoSession::Settings peerSettings;
    peerSettings.host = options["--host"];
    peerSettings.port = std::atoi(options["--port"].c_str());
    peerSettings.domain = domain;
    peerSettings.caFile = options.count("--ca") ? options["--ca"] : "";
    peerSettings.allowUnencryptedLogin = allowUnencryptedLogin;

    // The peer first, through the XMPP facade alone; then the user, through
    // the IM manager.
    auto peer = std::make_shared<DemoSession>(options["--user-b"], passwordB, peerSettings);
    peer->login();
    bool ok = peer->waitForLogin(30);
    auto client = std::make_unique<DemoImClient>(options["--user-a"], passwordA, peerSettings, service.url());
    ok = ok && client->signIn(30);

    const std::string text = "Hello " + options["--user-a"] + ", this is " + peer->user() + ".";
    const std::string answer = "Hello " + peer->user() + ", got it.";
    ok = ok && peer->sendChat(client->jid(), text, XMPPStream::generateUUID());
    ok = ok && client->waitForMessage(peer->bareJid(), text, 15);
    ok = ok && client->reply(peer->bareJid(), answer, 15);
    ok = ok && peer->waitForChat(answer, 15);
    client->printConversation(peer->bareJid());

    std::cout << "demo: HTTP calls the stand-in answered:" << std::endl;
    for (const auto& request : service.requests()) {
        std::cout << "  " << request.method << " " << request.path << std::endl;
    }
    client->signOut();
    peer->logout();
    base::MainQueue::shared()->drain();
    client.reset();
    service.stop();
    if (!options.count("--home")) std::filesystem::remove_all(home);

    std::cout << (ok ? "demo: signed in, message received, stored and answered" : "demo: FAILED") << std::endl;
    return ok ? 0 : 1;
}
