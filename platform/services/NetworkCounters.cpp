/*
 * Lists each network interface's name, an up-or-running flag and its received and sent byte
 * totals, read from the machine's link-level entries unless a test has replaced the list. Tests
 * install a replacement with setForTesting and restore the machine's with resetForTesting; both
 * share one mutex with list().
 */
#include "services/NetworkCounters.h"

#include <ifaddrs.h>
#include <linux/if_link.h>
#include <net/if.h>
#include <sys/socket.h>

#include <mutex>

namespace services {

namespace {

std::mutex gCountersMutex;
// Tells a replaced empty result (nullopt) apart from no replacement at all.
bool gCountersReplaced = false;
std::optional<std::vector<InterfaceCounters>> gCountersEntries;

std::optional<std::vector<InterfaceCounters>> machineInterfaces() {
    ifaddrs* head = nullptr;
    // nullopt marks failure, unlike an empty list of interfaces.
    if (getifaddrs(&head) != 0) return std::nullopt;
    std::vector<InterfaceCounters> out;
    for (ifaddrs* i = head; i; i = i->ifa_next) {
        // Only the link-level entries carry the interface's statistics.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_PACKET || !i->ifa_data || !i->ifa_name) continue;
        const auto* stats = static_cast<const rtnl_link_stats*>(i->ifa_data);
        out.push_back({i->ifa_name, (i->ifa_flags & (IFF_UP | IFF_RUNNING)) != 0, stats->rx_bytes, stats->tx_bytes});
    }
    freeifaddrs(head);
    return out;
}

}  // namespace

std::optional<std::vector<InterfaceCounters>> NetworkCounters::list() {
    {
        std::lock_guard lock(gCountersMutex);
        // Copies the replacement while the lock is held.
        if (gCountersReplaced) return gCountersEntries;
    }
    return machineInterfaces();
}

void NetworkCounters::setForTesting(std::optional<std::vector<InterfaceCounters>> entries) {
    std::lock_guard lock(gCountersMutex);
    gCountersReplaced = true;
    gCountersEntries = std::move(entries);
}

void NetworkCounters::resetForTesting() {
    std::lock_guard lock(gCountersMutex);
    gCountersReplaced = false;
    gCountersEntries.reset();
}

}  // namespace services
