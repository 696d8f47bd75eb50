// How long a test waits for what it waits for (a condition, a window, a line, a process's
// exit) before it calls the wait hung. Every wait ends on its event; this limit only ends a
// hang, so it is sized for the slowest machine the tests run on: 2 cores, every core
// oversubscribed four times, under the sanitizers (several times slower again).
#pragma once

#include <chrono>

namespace tlv::test {

#ifdef TLV_SANITIZED_BUILD
inline constexpr std::chrono::seconds kHangGuard{600};
#else
inline constexpr std::chrono::seconds kHangGuard{120};
#endif
inline constexpr int kHangGuardMs = int(std::chrono::milliseconds(kHangGuard).count());

}  // namespace tlv::test
