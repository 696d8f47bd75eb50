// How long a test waits for what it waits for (a condition, a window, a line, a process's
// exit) before it calls the wait hung. Every wait ends on its event; this limit only ends a
// hang, and ends it within a minute, on every tree: the slowest wait of the suite (2 cores,
// every core oversubscribed, under the sanitizers) is a fraction of it.
#pragma once

#include <chrono>

namespace tlv::test {

inline constexpr std::chrono::seconds kHangGuard{60};
inline constexpr int kHangGuardMs = int(std::chrono::milliseconds(kHangGuard).count());

}  // namespace tlv::test
