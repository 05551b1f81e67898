#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ReservedPort;

// A real XMPP server for tests: Debian's prosody, run in the foreground from
// a configuration generated in a fresh temporary folder (removed again by the
// destructor), listening for clients on 127.0.0.1 at a free port. The port
// is reserved for the object's lifetime (ReservedPort): no other server of
// tests running side by side gets it, and while this one is stopped clients
// are refused. start() checks that the listener on the port is this very
// prosody, and moves to another port when another program holds it.
//
// - Accounts: addUser() (prosodyctl register), stored in that folder with
//   "internal_plain" authentication, so every SASL mechanism prosody has can
//   check them (PLAIN, SCRAM; prosody 0.12 has no DIGEST-MD5).
// - TLS: a throw-away CA and a server certificate for the domain, "localhost"
//   and 127.0.0.1 are made with the openssl command at start; clients trust
//   caFile(). STARTTLS is offered, and by default required before PLAIN.
// - No server-to-server, no HTTP. Runs as root (run_as_root), as in CI.
// - Later tests can add modules of their own: Options::extraModules and
//   Options::pluginPaths; a MUC component "conference.<domain>" with
//   Options::muc.
//
//     if (!ProsodyServer::isAvailable()) GTEST_SKIP() << "prosody not installed";
//     ProsodyServer server;
//     ASSERT_TRUE(server.addUser("alice", "secret")) << server.error();
//     ASSERT_TRUE(server.start()) << server.error() << server.logTail();
//     stream->setHostName("127.0.0.1");
//     stream->setHostPort(server.port());
//     stream->setTrustedCAFile(server.caFile());
class ProsodyServer {
public:
    struct Options {
        std::string domain = "localhost";
        std::vector<std::string> extraModules;  // added to modules_enabled
        std::vector<std::string> pluginPaths;   // folders of extra modules
        bool muc = false;                       // Component "conference.<domain>" "muc"
        bool legacyAuth = false;                // XEP-0078 iq-auth (mod_legacyauth)
        bool registration = false;              // in-band registration (XEP-0077)
        bool requireEncryption = true;          // c2s_require_encryption
        bool allowUnencryptedPlain = false;     // PLAIN before STARTTLS
        std::string logLevel = "info";
        std::string extraGlobalConfig;          // Lua lines for the global section
    };

    static bool isAvailable();

    ProsodyServer();
    explicit ProsodyServer(Options options);
    ~ProsodyServer();
    ProsodyServer(const ProsodyServer&) = delete;
    ProsodyServer& operator=(const ProsodyServer&) = delete;

    // Prepares the folder (configuration, certificates) on first use, starts
    // prosody and waits until it takes connections.
    bool start(double seconds = 30);
    // Stops and starts again, same port, same accounts.
    bool restart(double seconds = 30);
    void stop();
    bool isRunning() const { return pid_ > 0; }

    // Works whether or not the server runs.
    bool addUser(const std::string& user, const std::string& password);

    uint16_t port() const { return port_; }
    const std::string& domain() const { return options_.domain; }
    std::string mucDomain() const { return "conference." + options_.domain; }
    const std::string& directory() const { return dir_; }
    std::string configPath() const { return dir_ + "/prosody.cfg.lua"; }
    std::string caFile() const { return dir_ + "/certs/ca.pem"; }
    std::string logFile() const { return dir_ + "/prosody.log"; }
    // The last lines of the server's log, for failure messages.
    std::string logTail(size_t lines = 40) const;
    const std::string& error() const { return error_; }

private:
    bool prepare();
    bool makeCertificates();
    bool writeConfig();
    bool run(const std::vector<std::string>& argv);
    bool reservePort();
    bool waitForPort(double seconds);

    Options options_;
    std::string dir_;
    std::unique_ptr<ReservedPort> reserved_;
    uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool prepared_ = false;
    bool started_ = false;    // once: restarts keep the port
    bool portTaken_ = false;  // the last start found another program on the port
    long long logStart_ = 0;  // the log's size when the last start began
    std::string error_;
};
