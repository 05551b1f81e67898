// zarvo-service: the loopback stand-in of the chat service's HTTP side,
// serving a folder of canned replies until interrupted.
//
//   zarvo-service [--port N] [--fixtures DIR]
#include "service/FixtureSet.h"
#include "service/ServiceAccounts.h"
#include "service/StandInService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    int port = 0;
    std::string folder = FixtureSet::defaultFolder();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--fixtures") == 0 && i + 1 < argc) {
            folder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--port N] [--fixtures DIR]\n", argv[0]);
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
    // The per-user data (history, cards, trees ...) when the folder has it.
    ServiceAccounts accounts(service);
    const std::string accountsFile = folder + "/accounts.json";
    if (FILE* probe = std::fopen(accountsFile.c_str(), "rb")) {
        std::fclose(probe);
        if (!accounts.loadFile(accountsFile, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::printf("listening on %s\n", service.url().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    service.stop();
    std::printf("stopped after %zu requests\n", service.requests().size());
    return 0;
}
