// The first non-loopback interface's link-layer address from getifaddrs.
#include "Launcher/LauncherShared/Module/Services/MacAddress.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netpacket/packet.h>

#include <algorithm>
#include <cstring>

bool ReadFirstAdapterAddress(uint8_t (&bytes)[16], size_t& count)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    // Walks the list until the first fit.
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // Only AF_PACKET entries carry a link-layer address, and loopback is skipped.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const sockaddr_ll* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        // The reported length is clamped to sll_addr's own size, so the copy never exceeds it and
        // fits the 16-byte buffer.
        const size_t length = std::min<size_t>(link->sll_halen, sizeof(link->sll_addr));
        if (length == 0 || std::all_of(link->sll_addr, link->sll_addr + length, [](uint8_t b) { return b == 0; }))
            continue;
        std::memcpy(bytes, link->sll_addr, length);
        count = length;
        found = true;
    }
    // Freed on every path once getifaddrs has succeeded, found or not.
    freeifaddrs(list);
    return found;
}
