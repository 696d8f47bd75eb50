/*
 * Each query reads /proc and the address-space limit afresh, then passes the raw values to two
 * functions that touch no system state. An unreadable meminfo yields 0 bytes available, while a
 * failed getrlimit counts as no limit.
 */
#include "platform/MemoryStatus.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

uint64_t ParseMemAvailable(const std::string& meminfo) {
    std::istringstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        unsigned long long kb = 0;
        // A space in the format matches any run of blanks: "MemAvailable:   2048 kB" gives 2048 *
        // 1024 = 2097152.
        if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kb) == 1) return uint64_t(kb) * 1024u;
    }
    return 0;
}

uint64_t AddressSpaceRoom(uint64_t limit, uint64_t used) {
    if (limit == uint64_t(RLIM_INFINITY)) return UINT64_MAX;
    // Usage can exceed a limit lowered later; the unsigned difference would then wrap to a huge
    // room.
    return used < limit ? limit - used : 0;
}

MemoryStatus QueryMemoryStatus() {
    MemoryStatus s;
    std::ifstream meminfo("/proc/meminfo");
    std::stringstream text;
    text << meminfo.rdbuf();
    s.availablePhysical = ParseMemAvailable(text.str());

    rlimit lim{};
    uint64_t limit = uint64_t(RLIM_INFINITY);
    if (::getrlimit(RLIMIT_AS, &lim) == 0) limit = uint64_t(lim.rlim_cur);
    uint64_t used = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        // The first field of statm is the total virtual size in pages: 1000 pages of 4096 bytes
        // make 4096000.
        if (std::fscanf(f, "%llu", &pages) == 1) used = uint64_t(pages) * uint64_t(::sysconf(_SC_PAGESIZE));
        std::fclose(f);
    }
    s.availableAddressSpace = AddressSpaceRoom(limit, used);
    return s;
}

bool CanReserve(uint64_t bytes) {
    // mmap refuses a zero length, which would read as no room.
    if (bytes == 0) return true;
    if (bytes > uint64_t(SIZE_MAX) / 2) return false;
    // MAP_NORESERVE: under the kernel's default overcommit an untouched mapping is not
    // weighed against the physical memory; the process's limits still count it.
    void* p = ::mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1,
                     0);
    if (p == MAP_FAILED) return false;
    ::munmap(p, size_t(bytes));
    return true;
}

}  // namespace platform
