/*
 * Picks the kernel level and lane width from processor support and per-thread overrides, which
 * scoped guards set and put back.
 */
#include "filter_interface/KernelFrame.h"

namespace {
thread_local int tLevelOverride = 0;  // 0: none
thread_local int tLanesCap = 16;      // lanes the chunk loops may use at most
}

ImplementationLevel KernelLevel() {
    return tLevelOverride != 0 ? static_cast<ImplementationLevel>(tLevelOverride) : SelectImplementation();
}

ScopedKernelLevel::ScopedKernelLevel(ImplementationLevel level) : previous_(tLevelOverride) {
    tLevelOverride = level;
}
// Nested guards must end in reverse order, or an outdated value is put back.
ScopedKernelLevel::~ScopedKernelLevel() { tLevelOverride = previous_; }

// Reads both buffers unchecked; DispatchKernel rules out null first.
int CheckKernelDepths(const ProcessRequest& rq) {
    const int s = rq.source->bitsPerPixel, d = rq.destination->bitsPerPixel;
    const bool threePlanes = rq.source->channels >= 3 && rq.destination->channels >= 3;
    return (s == 24 || s == 48) && d == s && threePlanes ? IPM_OK : IPM_UNSUPPORTED_DEPTH;
}

ScopedKernelLanes::ScopedKernelLanes(int lanes) : previous_(tLanesCap) { tLanesCap = lanes; }
ScopedKernelLanes::~ScopedKernelLanes() { tLanesCap = previous_; }

bool KernelWideLanes() {
    // Asked once per process, while the cap is read on every call: a cap of 8 passes here but
    // fails KernelWiderLanes.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && tLanesCap >= 8;
}

bool KernelWiderLanes() {
    // MapChunkAvx512 is compiled for all four subsets, so each must be present.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq");
    return has && tLanesCap >= 16;
}
