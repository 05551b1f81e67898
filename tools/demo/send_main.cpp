// zarvo-send: signs a user in the way the client's password login does (the
// password encrypted with the service's public key for "get_power", the
// cookies it issues as the chat-server password), through the IM manager
// with a store of its own, and sends one message of any kind the chat
// carries. The README's demonstration uses it as the second account.
//
//   ZARVO_SEND_PASSWORD=... zarvo-send --service URL --key FILE --host H --port P
//       --domain D [--ca FILE] --home DIR --user NAME --to JID [--kind KIND] [--text TEXT]
//       [--file PATH] [--seconds N] [--card USER] [--emoticon SHORTCUT]
//       [--place NAME --address TEXT --lat DEG --lon DEG] [--url PAGE --title TEXT]
//       [--wait-reply SECONDS]
//
// KIND is one of DemoSender::kKinds (text by default). With --wait-reply it
// stays online until the addressee answers and prints "<user> received: <the
// answer>".
//
// The password comes from the environment; nothing secret is printed.
#include "DemoImClient.h"
#include "DemoSender.h"

#include "base/AppHome.h"
#include "base/Base64.h"
#include "base/Digest.h"
#include "base/HttpClient.h"
#include "base/Logger.h"
#include "base/MainQueue.h"
#include "base/RsaPublicKey.h"

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

namespace {

void usage() {
    std::cerr << "usage: ZARVO_SEND_PASSWORD=.. zarvo-send --service URL --key FILE --host H --port P "
                 "--domain D [--ca FILE] --home DIR --user NAME --to JID [--kind "
              << DemoSender::kKinds
              << "] [--text TEXT] [--file PATH] [--seconds N] [--card USER] [--emoticon SHORTCUT] "
                 "[--place NAME --address TEXT --lat DEG --lon DEG] [--url PAGE --title TEXT] "
                 "[--wait-reply SECONDS]\n";
}

// The chat-server password of a "get_power" login: its cookies; nothing when
// the service refused.
std::optional<std::pair<std::string, std::string>> passwordLogin(std::map<std::string, std::string>& options,
                                                                  const char* password) {
    std::ifstream keyFile(options["--key"]);
    std::stringstream pem;
    pem << keyFile.rdbuf();
    auto key = base::RsaPublicKey::fromPem(pem.str());
    if (!password || !key) {
        std::cerr << "zarvo-send: the password (ZARVO_SEND_PASSWORD) and the service's public key are needed\n";
        return std::nullopt;
    }
    const auto cipher = key->encrypt(base::Digest::md5Hex(password));
    const auto reply = base::HttpClient::shared().postForm(
        options["--service"] + "/api/get_power?v=1.0.0&p=iphone",
        {{"strid", options["--user"]}, {"password", base::Base64::encode(cipher.value_or(""))}, {"type", "username"}},
        10);
    const base::Value answer = base::Value::parse(reply.body, nullptr, false);
    if (!answer.is_object() || answer.value("ret", false) != true) {
        std::cerr << "zarvo-send: get_power refused the login (" << reply.status << ")\n";
        return std::nullopt;
    }
    const base::Value record = answer["data"][0];
    const base::Value cookie = {{"q", record.value("qcookie", "")},
                                {"v", record.value("vcookie", "")},
                                {"t", record.value("tcookie", "")}};
    return std::make_pair(record.value("username", options["--user"]), base::Value{{"cookie", cookie}}.dump());
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    for (const char* required : {"--service", "--key", "--host", "--port", "--domain", "--home", "--user", "--to"}) {
        if (!options.count(required)) {
            usage();
            return 2;
        }
    }
    const std::string kind = options.count("--kind") ? options["--kind"] : "text";
    if (!options.count("--marker-page")) options["--marker-page"] = options["--service"] + "/map/marker";
    // Pictures are decoded and drawn with Qt GUI, without a window.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    base::Logger::shared().setLevel(base::LogLevel::Error);
    std::filesystem::create_directories(options["--home"]);
    base::AppHome::setRoot(options["--home"]);

    const auto login = passwordLogin(options, std::getenv("ZARVO_SEND_PASSWORD"));
    if (!login) return 1;
    DemoImClient::Settings settings;
    settings.host = options["--host"];
    settings.port = std::atoi(options["--port"].c_str());
    settings.domain = options["--domain"];
    settings.caFile = options.count("--ca") ? options["--ca"] : "";
    auto client = std::make_unique<DemoImClient>(login->first, login->second, settings, options["--service"]);
    if (!client->signIn(30)) {
        std::cerr << "zarvo-send: the chat server refused the login\n";
        return 1;
    }
    const std::string peer = options["--to"];
    const size_t heard = client->messagesFrom(peer).size();
    DemoSender sender(client->manager(), peer);
    if (!sender.send(kind, options, 20)) {
        client->signOut();
        return 1;
    }
    int status = 0;
    if (options.count("--wait-reply")) {
        const auto reply = client->waitForMessageFrom(peer, heard, std::atof(options["--wait-reply"].c_str()));
        if (reply) {
            std::cout << login->first << " received: " << *reply << std::endl;
        } else {
            std::cerr << "zarvo-send: no answer from " << peer << "\n";
            status = 1;
        }
    }
    client->signOut();
    base::MainQueue::shared()->drain();
    client.reset();
    return status;
}
