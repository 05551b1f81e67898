/*
 * Supplies the device details the login sends: a fixed device name, the identifier from UUIDTools,
 * and a link-level address. That address is read once from the network interfaces through
 * getifaddrs and then cached in the singleton under its mutex.
 */
#include "store/AppInfo.h"

#include "store/UUIDTools.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <map>

namespace {

std::string formatAddress(const unsigned char* bytes)
{
    // Six two-digit groups and five colons make 17 characters, plus the terminating NUL.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5]);
    return text;
}

// The hardware address of "en0" when there is such an interface, else of the
// first interface (by index) that is not loopback and has a non-zero one.
std::optional<std::string> readLinkAddress()
{
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return std::nullopt;
    }
    std::map<unsigned, std::string> candidates;
    std::optional<std::string> en0;
    for (struct ifaddrs* item = list; item; item = item->ifa_next) {
        // Only AF_PACKET entries carry a sockaddr_ll with the hardware address; entries of other
        // families for the same interface are passed over.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_PACKET || !item->ifa_name) {
            continue;
        }
        if (item->ifa_flags & IFF_LOOPBACK) {
            continue;
        }
        const auto* link = reinterpret_cast<const struct sockaddr_ll*>(item->ifa_addr);
        // Addresses shorter than six bytes cannot fill the six groups that formatAddress prints.
        if (link->sll_halen < 6) {
            continue;
        }
        static const unsigned char kZero[6] = {0, 0, 0, 0, 0, 0};
        if (std::memcmp(link->sll_addr, kZero, 6) == 0) {
            continue;
        }
        std::string text = formatAddress(link->sll_addr);
        if (std::strcmp(item->ifa_name, "en0") == 0) {
            en0 = text;
        }
        // Keyed by interface index, so begin() below is the lowest index; emplace keeps the first
        // address seen for an index.
        candidates.emplace(static_cast<unsigned>(link->sll_ifindex), text);
    }
    freeifaddrs(list);
    if (en0) {
        return en0;
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    return candidates.begin()->second;
}

}  // namespace

AppInfo& AppInfo::getInstance()
{
    static AppInfo instance;
    return instance;
}

std::string AppInfo::appAID()
{
    return UUIDTools::deviceUUID();
}

std::string AppInfo::deviceName()
{
    return "UIDevice";
}

std::optional<std::string> AppInfo::macAddress()
{
    AppInfo& info = getInstance();
    // Once an address is cached, the interfaces are not read again in this process, even if they
    // change.
    if (auto cached = info.storedMacAddress()) {
        return cached;
    }
    std::optional<std::string> address = readLinkAddress();
    if (address) {
        info.setMacAddress(address);
    }
    return address;
}

std::optional<std::string> AppInfo::storedMacAddress() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return macAddress_;
}

void AppInfo::setMacAddress(const std::optional<std::string>& address)
{
    std::lock_guard<std::mutex> lock(mutex_);
    macAddress_ = address;
}
