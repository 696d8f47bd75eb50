// How much more memory the process may take: the system's available memory and what
// the process's address-space limit still allows.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct MemoryStatus {
    uint64_t availablePhysical = 0;      // MemAvailable of /proc/meminfo
    uint64_t availableAddressSpace = 0;  // RLIMIT_AS minus the current size; UINT64_MAX without a limit
    // What one more allocation may take: the smaller of the two.
    uint64_t Free() const { return availablePhysical < availableAddressSpace ? availablePhysical : availableAddressSpace; }
};

MemoryStatus QueryMemoryStatus();

// The pieces, for tests: MemAvailable in bytes from /proc/meminfo text (0 when absent),
// and the room under an address-space limit.
uint64_t ParseMemAvailable(const std::string& meminfo);
uint64_t AddressSpaceRoom(uint64_t limit, uint64_t used);

}  // namespace platform
