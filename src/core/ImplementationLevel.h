// Which body of the pixel code runs: plain, SSE or SSE2. Chosen once per process,
// from the environment when it names a level, else from the processor.
#pragma once

enum ImplementationLevel : int {
    kImplAnsiC = 1,
    kImplSse = 2,
    kImplSse2 = 3,
    kImplAltivec = 4,  // accepted from the environment only; runs the plain bodies
};

// Environment variable that overrides the processor probe; exact, case-sensitive values
// "ANSIC", "SSE", "SSE2" or "ALTIVEC". Anything else is ignored.
inline constexpr const char* kImplementationEnvVar = "VERDANT_KQ_IMPLSEL";

// The level, chosen on the first call and never changed afterwards. Threads racing on the
// first call compute and store the same value, so no lock is needed.
ImplementationLevel SelectImplementation();

// The level `SelectImplementation` would choose now, without touching the cache: the
// environment value when it names a level, else the processor's best.
ImplementationLevel ChooseImplementation(const char* envValue, int featureMask);

// 1 when the processor executes CPUID, 0 otherwise.
int CpuidAvailable();

// Bit 1 (2): SSE, bit 2 (4): SSE2; 0 when the processor cannot be identified.
int CpuFeatureMask();

inline constexpr int kCpuFeatureSse = 2;
inline constexpr int kCpuFeatureSse2 = 4;
