#pragma once
// A program of the tests run beside them as a second party: its standard
// input takes command lines, its standard output gives event lines. Waits
// run a pump (the test's own events and clock) while they look.
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace locationtest {

class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts `program` with `args` and these environment variables added;
    // false when it cannot be started.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& environment);
    void send(const std::string& line);
    // The first line not taken yet that begins with `prefix`, taken; empty
    // when none came within the time. `pump` runs between looks.
    std::string waitFor(const std::string& prefix, double seconds, const std::function<void()>& pump);
    // Every line so far (taken or not).
    const std::vector<std::string>& lines() const { return lines_; }
    // Asks it to end ("exit"), then waits; ends it by force after `seconds`.
    void stop(double seconds = 10);
    bool isRunning() const { return pid_ > 0; }

private:
    void readAvailable();

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::vector<bool> taken_;
};

}  // namespace locationtest
