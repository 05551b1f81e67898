/*
 * Runs a child program joined to this process by two pipes. The child's standard input receives
 * the lines written by send, and its standard output is read without blocking into a buffer that
 * is split into complete lines. Each line has a taken flag, so waitFor hands out each matching
 * line only once, oldest first, polling until a time limit and running a pump between polls. send
 * and waitFor do nothing useful until start has succeeded. stop, which the destructor also runs,
 * asks the child to exit, reaps or kills it, and collects its last output.
 */
#include "chat/location/PeerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <cerrno>
#include <cstdlib>

namespace locationtest {

// Gives the child at most 5 s to end by itself before it is killed.
PeerProcess::~PeerProcess() { stop(5); }

bool PeerProcess::start(const std::string& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& environment) {
    int toChild[2];
    int fromChild[2];
    if (::pipe(toChild) != 0) return false;
    // If the second pipe fails, both ends of the first are closed before returning.
    if (::pipe(fromChild) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return false;
    }
    std::vector<std::string> argvText{program};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<std::string> envText;
    // The child's environment is this process's own, minus any variable named in `environment`,
    // plus those given; passing PATH replaces the inherited PATH instead of adding a second one.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (!environment.count(name)) envText.push_back(entry);
    }
    for (const auto& [name, value] : environment) envText.push_back(name + "=" + value);
    // argv and envp point into argvText and envText, so those strings must stay alive until
    // execve; everything is built before fork.
    std::vector<char*> argv;
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0) return false;
    // In the child, the pipe ends become stdin and stdout; if execve returns, the child exits with
    // status 127.
    if (pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
    ::fcntl(out_, F_SETFL, ::fcntl(out_, F_GETFL) | O_NONBLOCK);
    return true;
}

void PeerProcess::send(const std::string& line) {
    if (in_ < 0) return;
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        // A failed or zero-length write abandons the rest of the line.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

void PeerProcess::readAvailable() {
    if (out_ < 0) return;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        // Stops at end of file, on an error, or, since the descriptor is non-blocking, when no
        // more data is waiting.
        if (n <= 0) break;
        partial_.append(buffer, static_cast<size_t>(n));
    }
    // A trailing piece without a newline stays in partial_ until the rest of its line arrives.
    for (size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        lines_.push_back(partial_.substr(0, end));
        taken_.push_back(false);
        partial_.erase(0, end + 1);
    }
}

std::string PeerProcess::waitFor(const std::string& prefix, double seconds, const std::function<void()>& pump) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        readAvailable();
        // Scans from the oldest line, so of two untaken matches the earlier one is returned first.
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (!taken_[i] && lines_[i].rfind(prefix, 0) == 0) {
                taken_[i] = true;
                return lines_[i];
            }
        }
        // The time check comes after a look, so a line that has already arrived is found even with
        // a limit of zero.
        if (timer.elapsed() > seconds * 1000) return {};
        if (pump) pump();
    }
}

void PeerProcess::stop(double seconds) {
    if (pid_ <= 0) return;
    // Closing the child's stdin after "exit" also gives it end of file.
    send("exit");
    if (in_ >= 0) ::close(in_);
    in_ = -1;
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    // Polls every 20 ms without blocking; once past the limit, the child is killed and then reaped
    // with a blocking wait.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (timer.elapsed() > seconds * 1000) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        ::usleep(20000);
    }
    pid_ = -1;
    // Reads what the child wrote before it ended, so lines() still includes that output after
    // stop.
    readAvailable();
    if (out_ >= 0) ::close(out_);
    out_ = -1;
}

}  // namespace locationtest
