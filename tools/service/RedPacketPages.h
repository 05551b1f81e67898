#pragma once

class StandInService;

// The service's red-packet page, as the chat's red-packet overlay opens it
// (GET /redpacket/open.jsp?id=<packet>&username=..&sign=..&company=..&user_id=..&rk=..):
// the packet and a close button that calls the overlay back with
// "velkotalk://closeredpackage". Served on any host name of the stand-in, so
// the demonstration's red-packet host (pay.app.localhost) reaches it.
class RedPacketPages {
public:
    static constexpr const char* kOpenPage = "/redpacket/open.jsp";
    static constexpr const char* kCloseCallback = "velkotalk://closeredpackage";

    explicit RedPacketPages(StandInService& service) : service_(service) {}
    void install();

private:
    StandInService& service_;
};
