// zarvo-service: the loopback stand-in of the chat service's HTTP side,
// serving a folder of canned replies until interrupted.
//
//   zarvo-service [--port N] [--fixtures DIR]
//                 [--xmpp-host H --xmpp-port N --xmpp-domain D]
//                 [--login-secret-file F --accounts F --bundle-dir DIR [--code-outbox F]]
//                 [--routed-history F] [--user-data F] [--emoticon-keys F]
//
// With the XMPP options the navigation reply points the client at that chat
// server. With the login options it also plays the login side (get_power,
// verification codes, the web login site; see LoginService): the secret
// (shared with prosody's mod_auth_zarvo) and the accounts ([{"user",
// "password", "email", "mobile", "type"}]) are read from files, and the
// public half of a fresh password key is written into the bundle folder
// for the client. Neither secrets nor passwords are printed; the
// verification codes it "sends" go, with --code-outbox, into that file (mode
// 0600), where a person signing in by hand reads them. When the
// fixtures folder holds "users.json", the service's per-user data (history,
// rooms, cards, trees; see ServiceAccounts) answers the sync endpoints.
// With --routed-history the history endpoints also answer with what prosody
// routed, as the service module appends it to that file
// (zarvo_history_file), so a client recovers what it lost through its sync.
// --user-data adds a data set of the same form over the folder's users.json
// (a demonstration's own profiles, say), leaving the folder as it is.
// The emoticon service offers a few drawn packs (DemoEmoticonPacks); their
// downloads are served to the users of --emoticon-keys, a JSON object of
// user to remote key (the keys the chat server hands out at sign-in).
#include "service/DemoEmoticonPacks.h"
#include "service/EmoticonEndpoints.h"
#include "service/FixtureSet.h"
#include "service/LoginKeyPair.h"
#include "service/LoginService.h"
#include "service/MapEndpoints.h"
#include "service/RedPacketPages.h"
#include "service/ServiceAccounts.h"
#include "service/ServicePaths.h"
#include "service/StandInFileStore.h"
#include "service/StandInGroupCards.h"
#include "service/StandInRobots.h"
#include "service/StandInService.h"

#include "base/Value.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string folder = FixtureSet::defaultFolder();
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (name == "--fixtures" && i + 1 < argc) {
            folder = argv[++i];
        } else if ((name == "--xmpp-host" || name == "--xmpp-port" || name == "--xmpp-domain" ||
                    name == "--login-secret-file" || name == "--accounts" || name == "--bundle-dir" ||
                    name == "--routed-history" || name == "--user-data" || name == "--code-outbox" ||
                    name == "--emoticon-keys") &&
                   i + 1 < argc) {
            options[name] = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--port N] [--fixtures DIR] [--xmpp-host H --xmpp-port N --xmpp-domain D]\n"
                         "          [--login-secret-file F --accounts F --bundle-dir DIR [--code-outbox F]] [--routed-history F]\n"
                         "          [--user-data F] [--emoticon-keys F]\n",
                         argv[0]);
            return 2;
        }
    }

    // Block the stop signals before any thread starts, then wait for one.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    StandInService service;
    if (!service.start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::string error;
    if (!FixtureSet::load(service, folder, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // The stateful parts: the file server, group cards, public accounts.
    StandInFileStore files(service, ServicePaths::kFileRoot);
    files.install();
    StandInGroupCards cards(service, ServicePaths::kApiRoot);
    cards.install();
    StandInRobots robots(service, ServicePaths::kApiRoot);
    robots.install();
    // The map services: grid tiles and reverse geocoding from the places file.
    MapEndpoints map(service);
    if (!map.loadPlaces({}, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    map.install();
    // The red-packet page the chat's overlay opens.
    RedPacketPages redPackets(service);
    redPackets.install();
    // The emoticon catalogue, its packs and their single images.
    EmoticonEndpoints emoticons(service);
    emoticons.install();
    if (options.count("--emoticon-keys")) {
        const base::Value keys = base::Value::parse(readFile(options["--emoticon-keys"]), nullptr, false);
        if (!keys.is_object()) {
            std::fprintf(stderr, "the emoticon keys are no JSON object of user to key\n");
            return 1;
        }
        for (const auto& [user, key] : keys.items()) {
            if (key.is_string()) emoticons.setCredentials(user, key.get<std::string>());
        }
    }
    DemoEmoticonPacks::addTo(emoticons);

    if (options.count("--xmpp-port")) {
        const base::Value navigation = {
            {"version", 1},
            {"baseaddess",
             {{"xmpp", options.count("--xmpp-host") ? options["--xmpp-host"] : "127.0.0.1"},
              {"domain", options.count("--xmpp-domain") ? options["--xmpp-domain"] : "localhost"},
              {"apiurl", service.url(ServicePaths::kApiRoot)},
              {"fileurl", service.url(ServicePaths::kFileRoot)},
              {"xmppmport", options["--xmpp-port"]},
              {"pubkey", LoginKeyPair::kDefaultResourceName}}}};
        service.setResponse("GET", "/pirun_nav.php", StandInResponse::json(navigation.dump()));
    }

    std::unique_ptr<LoginKeyPair> keys;
    std::unique_ptr<LoginService> login;
    if (options.count("--login-secret-file")) {
        const std::string secret = trimmed(readFile(options["--login-secret-file"]));
        const base::Value accounts =
            base::Value::parse(readFile(options.count("--accounts") ? options["--accounts"] : "/dev/null"), nullptr,
                               false);
        if (secret.size() < 16 || !accounts.is_array()) {
            std::fprintf(stderr, "the login secret (16 characters at least) and the accounts list are needed\n");
            return 1;
        }
        keys = std::make_unique<LoginKeyPair>();
        if (options.count("--bundle-dir") && !keys->writePublicKey(options["--bundle-dir"])) {
            std::fprintf(stderr, "cannot write the public key into %s\n", options["--bundle-dir"].c_str());
            return 1;
        }
        login = std::make_unique<LoginService>(service, secret, *keys);
        for (const auto& a : accounts) {
            LoginService::Account account;
            account.user = a.value("user", "");
            account.password = a.value("password", "");
            account.email = a.value("email", "");
            account.mobile = a.value("mobile", "");
            account.type = a.value("type", "user");
            login->addAccount(account);
        }
        if (options.count("--code-outbox")) login->setCodeOutbox(options["--code-outbox"]);
        login->install();
        std::printf("login side on, %zu accounts; web login site %s\n", accounts.size(), login->webSite().c_str());
    }
    ServiceAccounts userData(service);
    const std::string userDataFile = folder + "/users.json";
    if (FILE* probe = std::fopen(userDataFile.c_str(), "rb")) {
        std::fclose(probe);
        if (!userData.loadFile(userDataFile, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    if (options.count("--user-data") && !userData.loadFile(options["--user-data"], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (options.count("--routed-history")) userData.followRoutedHistory(options["--routed-history"]);
    std::printf("listening on %s\n", service.url().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    service.stop();
    std::printf("stopped after %zu requests\n", service.requests().size());
    return 0;
}
