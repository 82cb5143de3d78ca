/*
 * Finds an interface's hardware address by walking the getifaddrs list for its AF_PACKET entry and
 * prints the first six bytes as hex.
 */
#include "VeskAnalysis_SDKDemo/GetMacAddress.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdio>

std::optional<std::string> GetMacAddress::getMacAddress()
{
    return macAddressOfInterface("en0");
}

std::optional<std::string> GetMacAddress::macAddressOfInterface(const std::string &name)
{
    // IFNAMSIZ counts the terminating zero, so a usable name has at most 15 characters.
    if (name.empty() || name.size() >= IFNAMSIZ || ::if_nametoindex(name.c_str()) == 0)
        return std::nullopt;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<std::string> result;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || name != entry->ifa_name)
            continue;
        const auto *link = reinterpret_cast<const sockaddr_ll *>(entry->ifa_addr);
        // Too short an address ends the search with break rather than return, so the list is still
        // freed.
        if (link->sll_halen < 6)
            break;
        const unsigned char *b = link->sll_addr;
        char text[18];
        std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
        result = text;
        break;
    }
    ::freeifaddrs(list);
    return result;
}
