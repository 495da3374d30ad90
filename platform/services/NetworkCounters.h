#pragma once

// The byte counters of the machine's network interfaces, as the traffic
// statistics read them: one entry per link-level interface that carries
// statistics, with its name, whether it is up or running, and its received
// and sent bytes since the machine started (32-bit counters that wrap).
// Tests put a list of their own in place of the machine's. Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace services {

struct InterfaceCounters {
    std::string name;
    bool upOrRunning = false;
    std::uint32_t receivedBytes = 0;
    std::uint32_t sentBytes = 0;
};

class NetworkCounters {
public:
    // The interfaces now, or nothing when they cannot be listed.
    static std::optional<std::vector<InterfaceCounters>> list();

    // Tests: list() answers entries (nothing: "cannot be listed") until reset.
    static void setForTesting(std::optional<std::vector<InterfaceCounters>> entries);
    // list() reads the machine again.
    static void resetForTesting();
};

}  // namespace services
