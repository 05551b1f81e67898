#pragma once
#include <string>

// A TCP port on a local address kept for one server for as long as the
// object lives, so that servers of tests running side by side never meet:
// a socket bound to a free port with SO_REUSEADDR and SO_REUSEPORT that
// never listens.
//  - The kernel hands the port to nobody else who asks for a free one.
//  - The server that binds the port itself, with either option (prosody,
//    cpp-httplib), can listen on it.
//  - While no server listens there a client's connect is refused, so a
//    stopped server's address stays dead instead of reaching whatever
//    another program started on a port that became free.
class ReservedPort {
public:
    explicit ReservedPort(const std::string& host = "127.0.0.1");
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    // 0 when no port could be had (an address that is not an IPv4 one of
    // this machine, or no free port).
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};
