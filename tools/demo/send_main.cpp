// zarvo-send: signs a user in the way the client's password login does (the
// password encrypted with the service's public key for "get_power", the
// cookies it issues as the chat-server password) and sends one chat message.
// The README's demonstration uses it as the second account.
//
//   ZARVO_SEND_PASSWORD=... zarvo-send --service URL --key FILE --host H --port P
//       --domain D [--ca FILE] --user NAME --to JID --text TEXT [--wait-reply SECONDS]
//
// With --wait-reply it stays online until the addressee answers and prints
// "<user> received: <the answer>".
//
// The password comes from the environment; nothing secret is printed.
#include "DemoSession.h"

#include "base/Base64.h"
#include "base/Digest.h"
#include "base/HttpClient.h"
#include "base/RsaPublicKey.h"
#include "base/Uuid.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 1; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    for (const char* required : {"--service", "--key", "--host", "--port", "--domain", "--user", "--to", "--text"}) {
        if (!options.count(required)) {
            std::cerr << "usage: ZARVO_SEND_PASSWORD=.. zarvo-send --service URL --key FILE --host H --port P "
                         "--domain D [--ca FILE] --user NAME --to JID --text TEXT [--wait-reply SECONDS]\n";
            return 2;
        }
    }
    const char* password = std::getenv("ZARVO_SEND_PASSWORD");
    std::ifstream keyFile(options["--key"]);
    std::stringstream pem;
    pem << keyFile.rdbuf();
    auto key = base::RsaPublicKey::fromPem(pem.str());
    if (!password || !key) {
        std::cerr << "zarvo-send: the password (ZARVO_SEND_PASSWORD) and the service's public key are needed\n";
        return 1;
    }
    const auto cipher = key->encrypt(base::Digest::md5Hex(password));
    const auto reply = base::HttpClient::shared().postForm(
        options["--service"] + "/api/get_power?v=1.0.0&p=iphone",
        {{"strid", options["--user"]}, {"password", base::Base64::encode(cipher.value_or(""))}, {"type", "username"}},
        10);
    const base::Value answer = base::Value::parse(reply.body, nullptr, false);
    if (!answer.is_object() || answer.value("ret", false) != true) {
        std::cerr << "zarvo-send: get_power refused the login (" << reply.status << ")\n";
        return 1;
    }
    const base::Value record = answer["data"][0];
    const base::Value cookie = {{"q", record.value("qcookie", "")},
                                {"v", record.value("vcookie", "")},
                                {"t", record.value("tcookie", "")}};
    DemoSession::Settings settings;
    settings.host = options["--host"];
    settings.port = std::atoi(options["--port"].c_str());
    settings.domain = options["--domain"];
    settings.caFile = options.count("--ca") ? options["--ca"] : "";
    DemoSession session(record.value("username", options["--user"]), base::Value{{"cookie", cookie}}.dump(), settings);
    session.login();
    if (!session.waitForLogin(20)) {
        std::cerr << "zarvo-send: the chat server refused the login\n";
        return 1;
    }
    const std::string msgId = base::Uuid::random();
    if (!session.sendChat(options["--to"], options["--text"], msgId) || !session.waitForReceipt(msgId, 20)) {
        std::cerr << "zarvo-send: the message was not taken\n";
        return 1;
    }
    if (options.count("--wait-reply")) {
        const std::string peer = options["--to"].substr(0, options["--to"].find('@'));
        const auto reply = session.waitForChatFrom(peer, std::atof(options["--wait-reply"].c_str()));
        if (!reply) {
            std::cerr << "zarvo-send: no answer from " << options["--to"] << "\n";
            session.logout();
            return 1;
        }
        std::cout << session.user() << " received: " << *reply << std::endl;
    }
    session.logout();
    return 0;
}
