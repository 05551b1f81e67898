// zarvo-demo: logs two users in through the XMPP facade, sends a message from
// the first to the second and prints every numbered event both receive.
//
//   ZARVO_DEMO_PASSWORD_A=... ZARVO_DEMO_PASSWORD_B=... zarvo-demo
//       --host 127.0.0.1 --port 5222 --domain localhost --ca cert.pem
//       --user-a alice --user-b bob
//
// Passwords come from the environment so they do not show in process lists.
#include "DemoSession.h"

#include "base/Logger.h"
#include "base/MainQueue.h"
#include "xmpp/stream/XMPPStream.h"

#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: ZARVO_DEMO_PASSWORD_A=.. ZARVO_DEMO_PASSWORD_B=.. zarvo-demo --host H --port P "
                 "--domain D [--ca FILE] [--user-a NAME] [--user-b NAME] [--allow-unencrypted-login] [--verbose]\n";
    return 2;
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

    DemoSession::Settings settings;
    settings.host = options["--host"];
    settings.port = std::atoi(options["--port"].c_str());
    settings.domain = options["--domain"];
    settings.caFile = options.count("--ca") ? options["--ca"] : "";
    settings.allowUnencryptedLogin = allowUnencryptedLogin;

    auto a = std::make_shared<DemoSession>(options["--user-a"], passwordA, settings);
    auto b = std::make_shared<DemoSession>(options["--user-b"], passwordB, settings);

    a->login();
    b->login();
    bool ok = a->waitForLogin(30) && b->waitForLogin(30);
    const std::string text = "Hello " + b->user() + ", this is " + a->user() + ".";
    const std::string msgId = XMPPStream::generateUUID();
    ok = ok && a->sendChat(b->bareJid(), text, msgId);
    ok = ok && b->waitForChat(text, 15);
    ok = ok && a->waitForReceipt(msgId, 15);
    a->logout();
    b->logout();
    base::MainQueue::shared()->drain();

    std::cout << (ok ? "demo: message delivered" : "demo: FAILED") << std::endl;
    return ok ? 0 : 1;
}
