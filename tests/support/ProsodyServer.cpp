/*
 * Drives one prosody process for tests. prepare() runs once: it makes a temporary folder, reserves
 * a port, makes a CA and a server certificate with openssl, and writes a Lua configuration there.
 * start() spawns prosody in the foreground and polls until that very process listens on the port,
 * moving to a new port when another program holds it. Helper programs run through posix_spawnp,
 * with their output appended to log files in the folder, and each failure leaves a message in
 * error_. The destructor stops prosody and removes the folder.
 */
#include "support/ProsodyServer.h"

#include "service/ReservedPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Searches each non-empty PATH entry for an executable named `program`; an unset PATH falls back
// to /usr/bin and /bin. For example, PATH "/opt/x::/usr/bin" checks /opt/x/prosody and
// /usr/bin/prosody and skips the empty entry.
bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Whether process `pid` itself listens on 127.0.0.1:`port`: a listening
// socket of the kernel's table for that address is one of its descriptors.
// (Something answering on the port may be another program's server.)
bool listensOn(pid_t pid, uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    char local[16];
    std::snprintf(local, sizeof(local), "0100007F:%04X", port);
    std::vector<std::string> sockets;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        // State 0A is a listening socket. Each match is kept as the "socket:[inode]" text that a
        // descriptor link under /proc/<pid>/fd points to.
        if (address == local && state == "0A") sockets.push_back("socket:[" + inode + "]");
    }
    if (sockets.empty()) return false;
    std::error_code ec;
    // An unreadable fd folder (process gone, no permission) sets ec and yields no entries, so the
    // answer is false.
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code linkError;
        // A link that cannot be read gives an empty path, which matches no socket text.
        const std::string target = fs::read_symlink(fd.path(), linkError).string();
        for (const auto& socket : sockets)
            if (target == socket) return true;
    }
    return false;
}

// Whether the file holds `text` on a line after its first `from` bytes.
bool fileContains(const std::string& path, const std::string& text, std::streamoff from) {
    std::ifstream in(path);
    // Skips what earlier starts logged. A missing file leaves the stream failed, so nothing is
    // found. An offset inside a line makes the first getline read only the rest of that line.
    in.seekg(from);
    std::string line;
    while (std::getline(in, line))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// A Lua string literal.
std::string lua(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        // Backslash and double quote each get a backslash in front, and a newline becomes the two
        // characters \n. So the text C:\x becomes "C:\\x", and every value stays on one Lua line.
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// Starts argv with stdin from /dev/null and stdout and stderr appended to
// `log`; the child's pid, or -1. posix_spawn: nothing runs between fork and
// exec in this (threaded) process.
pid_t spawn(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 0 reads /dev/null and 1 appends to `log`, which is created with mode 0600 if
    // missing. Descriptor 2 becomes a copy of 1, so both streams interleave in one file.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    // posix_spawnp searches PATH for args[0], and the child gets this process's environment. A
    // nonzero rc means no child was made, so the result is -1.
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Runs argv to its end; the exit code, or -1.
int spawnAndWait(const std::vector<std::string>& argv, const std::string& log) {
    const pid_t pid = spawn(argv, log);
    if (pid < 0) return -1;
    int status = 0;
    // Retries when a signal interrupts the wait; any other waitpid error gives -1.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal counts as -1, the same as a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool ProsodyServer::isAvailable() {
    // All three are needed: prosody serves, prosodyctl registers accounts, and openssl makes the
    // certificates.
    return onPath("prosody") && onPath("prosodyctl") && onPath("openssl");
}

ProsodyServer::ProsodyServer() : ProsodyServer(Options{}) {}

ProsodyServer::ProsodyServer(Options options) : options_(std::move(options)) {}

ProsodyServer::~ProsodyServer() {
    // Stops prosody before removing the folder that holds its data, log and pid file; removal
    // errors are ignored.
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool ProsodyServer::run(const std::vector<std::string>& argv) {
    const int rc = spawnAndWait(argv, dir_ + "/commands.log");
    if (rc != 0) {
        // The message names the program and its first argument, for example "openssl req failed
        // (exit 1)", and points to the shared commands log.
        error_ = argv[0] + " " + (argv.size() > 1 ? argv[1] : "") + " failed (exit " +
                 std::to_string(rc) + "), see " + dir_ + "/commands.log";
        return false;
    }
    return true;
}

bool ProsodyServer::prepare() {
    // Runs once per object; later calls reuse the folder, port, certificates and configuration.
    if (prepared_) return true;
    if (!isAvailable()) {
        error_ = "prosody, prosodyctl or openssl is not installed";
        return false;
    }
    // mkdtemp replaces the six X's in place, so tmpl then names the created folder.
    char tmpl[] = "/tmp/zarvo-prosody-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        error_ = "cannot make a temporary folder";
        return false;
    }
    dir_ = tmpl;
    std::error_code ec;
    fs::create_directories(dir_ + "/data", ec);
    fs::create_directories(dir_ + "/certs", ec);
    // reservePort() must come before writeConfig(), which writes port_ into c2s_ports. The
    // configuration only names the certificate paths.
    if (!reservePort() || !makeCertificates() || !writeConfig()) return false;
    prepared_ = true;
    return true;
}

bool ProsodyServer::makeCertificates() {
    const std::string c = dir_ + "/certs/";
    {
        // The block closes the extension file, so openssl reads it complete in the third step
        // below.
        std::ofstream ext(c + "server.ext");
        ext << "subjectAltName=DNS:" << options_.domain << ",DNS:localhost,IP:127.0.0.1\n"
            << "basicConstraints=CA:FALSE\n"
            << "keyUsage=digitalSignature,keyEncipherment\n"
            << "extendedKeyUsage=serverAuth\n";
    }
    // Three steps, each only if the one before exited 0. First a self-signed CA valid two days,
    // then a key and signing request for the domain. Last, the CA signs that request with the
    // extensions above; -CAcreateserial writes a serial file beside the CA.
    return run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                c + "ca.key", "-out", c + "ca.pem", "-days", "2", "-subj", "/CN=Zarvo Test CA",
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                "keyUsage=critical,keyCertSign,cRLSign"}) &&
           run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", c + "server.key",
                "-out", c + "server.csr", "-subj", "/CN=" + options_.domain}) &&
           run({"openssl", "x509", "-req", "-in", c + "server.csr", "-CA", c + "ca.pem", "-CAkey",
                c + "ca.key", "-CAcreateserial", "-out", c + "server.pem", "-days", "2",
                "-extfile", c + "server.ext"});
}

bool ProsodyServer::writeConfig() {
    // These base modules are always on. Options append legacyauth, register and then the extra
    // modules, with no duplicate check.
    std::vector<std::string> modules = {"roster", "saslauth", "tls", "disco", "ping", "posix"};
    if (options_.legacyAuth) modules.push_back("legacyauth");
    if (options_.registration) modules.push_back("register");
    for (const auto& m : options_.extraModules) modules.push_back(m);

    // Overwrites any earlier configuration, so a call after a new reservePort() moves prosody to
    // the new port.
    std::ofstream cfg(configPath());
    cfg << "-- Generated for one test run.\n"
        << "run_as_root = true\n"
        << "daemonize = false\n"
        << "pidfile = " << lua(dir_ + "/prosody.pid") << "\n"
        << "data_path = " << lua(dir_ + "/data") << "\n"
        << "certificates = " << lua(dir_ + "/certs") << "\n"
        << "log = { { levels = { min = " << lua(options_.logLevel)
        << " }, to = \"file\", filename = " << lua(logFile()) << " } }\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << port_ << " }\n"
        << "c2s_direct_tls_ports = { }\n"
        << "s2s_ports = { }\n"
        << "http_ports = { }\n"
        << "https_ports = { }\n"
        << "component_ports = { }\n"
        << "modules_enabled = {";
    // Each module becomes a quoted Lua string followed by ';', for example { "roster"; "saslauth";
    // }.
    for (const auto& m : modules) cfg << " " << lua(m) << ";";
    cfg << " }\n"
        << "modules_disabled = { \"s2s\"; \"http\"; \"bosh\"; \"websocket\" }\n"
        << "authentication = \"internal_plain\"\n"
        << "storage = \"internal\"\n"
        << "c2s_require_encryption = " << (options_.requireEncryption ? "true" : "false") << "\n"
        << "allow_unencrypted_plain_auth = " << (options_.allowUnencryptedPlain ? "true" : "false")
        << "\n"
        << "allow_registration = " << (options_.registration ? "true" : "false") << "\n"
        << "ssl = { certificate = " << lua(dir_ + "/certs/server.pem")
        << "; key = " << lua(dir_ + "/certs/server.key") << " }\n";
    if (!options_.pluginPaths.empty()) {
        cfg << "plugin_paths = {";
        for (const auto& p : options_.pluginPaths) cfg << " " << lua(p) << ";";
        cfg << " }\n";
    }
    // extraGlobalConfig is written before the VirtualHost line; lines after that line would belong
    // to the host's section.
    cfg << options_.extraGlobalConfig << "\n"
        << "VirtualHost " << lua(options_.domain) << "\n";
    if (options_.muc) cfg << "Component " << lua(mucDomain()) << " \"muc\"\n";
    // close() flushes, so a failed write shows in the stream state checked next.
    cfg.close();
    if (!cfg) {
        error_ = "cannot write " + configPath();
        return false;
    }
    return true;
}

bool ProsodyServer::addUser(const std::string& user, const std::string& password) {
    if (!prepare()) return false;
    // prosodyctl writes the account into the data folder the configuration names, so no running
    // server is needed.
    return run({"prosodyctl", "--config", configPath(), "register", user, options_.domain,
                password});
}

bool ProsodyServer::reservePort() {
    // Replacing reserved_ destroys the previous ReservedPort object. A port of 0 is treated as no
    // free port.
    reserved_ = std::make_unique<ReservedPort>("127.0.0.1");
    port_ = static_cast<uint16_t>(reserved_->port());
    if (port_ == 0) {
        error_ = "no free port";
        return false;
    }
    return true;
}

bool ProsodyServer::waitForPort(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // With WNOHANG this returns pid_ only once prosody has exited, for example on a
        // configuration error. The child is reaped and pid_ cleared, so stop() then does nothing.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            error_ = "prosody exited at start";
            return false;
        }
        // Success needs prosody itself listening, not just any listener on the port.
        if (listensOn(pid_, port_)) return true;
        // Only log lines from this start count, so an earlier start's port failure cannot end this
        // one.
        if (fileContains(logFile(), "Failed to open server port", logStart_)) {
            portTaken_ = true;
            error_ = "port " + std::to_string(port_) + " is held by another program";
            return false;
        }
        // Checks about 20 times a second until the deadline.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "prosody did not open port " + std::to_string(port_) + " in time";
    return false;
}

bool ProsodyServer::start(double seconds) {
    if (isRunning()) return true;
    if (!prepare()) return false;
    // The port is reserved for this server from the start, so no other
    // program is handed it while it is free; one that was handed it before
    // (and binds it as prosody does) can still hold it. A first start then
    // moves to another port; a restart keeps its port, which clients know.
    for (int attempt = 1;; ++attempt) {
        portTaken_ = false;
        // The port check reads what this start adds to the log.
        std::error_code ec;
        // On the first start the log does not exist yet, so file_size fails and the offset is 0.
        const auto logged = fs::file_size(logFile(), ec);
        logStart_ = ec ? 0 : static_cast<std::streamoff>(logged);
        // -F keeps prosody in the foreground. Its own stdout and stderr go to prosody.out, apart
        // from the log file set in the configuration.
        const pid_t pid = spawn({"prosody", "-F", "--config", configPath()}, dir_ + "/prosody.out");
        if (pid < 0) {
            error_ = "cannot start prosody";
            return false;
        }
        pid_ = pid;
        if (waitForPort(seconds)) {
            started_ = true;
            return true;
        }
        // Ends a prosody that never listened, so the next attempt starts with no process.
        stop();
        // Only a port held by another program is retried, up to 5 starts in all; an early exit or
        // a time-out fails at once.
        if (!portTaken_ || attempt == 5) return false;
        // After a first success the port is kept because clients know it. The waits grow 200, 400,
        // 600, 800 ms for the other program to let go. Before any success a new port is reserved
        // and the configuration rewritten instead.
        if (started_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
        } else if (!reservePort() || !writeConfig()) {
            return false;
        }
    }
}

void ProsodyServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    // SIGTERM lets prosody shut down. The loop waits up to 200 × 50 ms, about 10 s, then SIGKILL
    // and a blocking waitpid reap it.
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool ProsodyServer::restart(double seconds) {
    stop();
    // prepare() is already done, so the same configuration, port and data folder with its accounts
    // are reused.
    return start(seconds);
}

std::string ProsodyServer::logTail(size_t lines) const {
    std::string out;
    // Reads the configured log file, then prosody's own output. Each is trimmed to its last
    // `lines` lines by a sliding deque, and a missing file adds nothing.
    for (const std::string& file : {logFile(), dir_ + "/prosody.out"}) {
        std::ifstream in(file);
        std::deque<std::string> tail;
        std::string line;
        while (std::getline(in, line)) {
            tail.push_back(line);
            if (tail.size() > lines) tail.pop_front();
        }
        for (const auto& l : tail) out += l + "\n";
    }
    return out;
}
