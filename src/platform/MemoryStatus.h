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

// Whether `bytes` more memory could be had now beside what the process holds: a mapping of
// that size, private and writable as the heap's, is made and given back untouched, so it
// takes no page of memory. It meets the address-space limit (RLIMIT_AS), the data limit
// (RLIMIT_DATA) and, under strict overcommit, the commit limit as the allocations it stands
// for would; the available physical memory is no limit (pages are only taken when touched).
bool CanReserve(uint64_t bytes);

// The pieces, for tests: MemAvailable in bytes from /proc/meminfo text (0 when absent),
// and the room under an address-space limit.
uint64_t ParseMemAvailable(const std::string& meminfo);
uint64_t AddressSpaceRoom(uint64_t limit, uint64_t used);

}  // namespace platform
