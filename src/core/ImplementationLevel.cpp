/*
 * Picks the pixel-code level and remembers it for the process. SelectImplementation returns the
 * cached level if there is one; otherwise it passes the environment value and the CPUID feature
 * mask to ChooseImplementation and stores the result. Changing the variable after that has no
 * effect.
 */
#include "core/ImplementationLevel.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {
// 0 while no level has been chosen.
std::atomic<int> gCachedLevel{0};
}  // namespace

int CpuidAvailable() {
#if defined(__i386__) || defined(__x86_64__)
    // __get_cpuid_max checks the EFLAGS.ID bit on 32-bit targets, so a processor
    // without CPUID answers 0 here instead of faulting.
    return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
#else
    return 0;
#endif
}

int CpuFeatureMask() {
    if (!CpuidAvailable()) return 0;
    int mask = 0;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    if (edx & (1u << 25)) mask |= kCpuFeatureSse;
    if (edx & (1u << 26)) mask |= kCpuFeatureSse2;
#endif
    return mask;
}

ImplementationLevel ChooseImplementation(const char* envValue, int featureMask) {
    // A recognised name wins without a look at the mask, so "SSE2" gives kImplSse2 even for mask
    // 0.
    if (envValue != nullptr) {
        static constexpr struct {
            const char* name;
            ImplementationLevel level;
        } kNames[] = {{"ANSIC", kImplAnsiC}, {"SSE", kImplSse}, {"SSE2", kImplSse2}, {"ALTIVEC", kImplAltivec}};
        for (const auto& n : kNames)
            if (std::strcmp(envValue, n.name) == 0) return n.level;
    }
    // SSE2 is tested first because such processors report SSE as well: mask 6 must give kImplSse2.
    if (featureMask & kCpuFeatureSse2) return kImplSse2;
    if (featureMask & kCpuFeatureSse) return kImplSse;
    return kImplAnsiC;
}

ImplementationLevel SelectImplementation() {
    // Relaxed order suffices, as no other data is published with the level.
    int level = gCachedLevel.load(std::memory_order_relaxed);
    if (level != 0) return static_cast<ImplementationLevel>(level);
    level = ChooseImplementation(std::getenv(kImplementationEnvVar), CpuFeatureMask());
    gCachedLevel.store(level, std::memory_order_relaxed);
    return static_cast<ImplementationLevel>(level);
}
