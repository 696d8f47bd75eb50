// One start and end for the benchmarks that open windows: they need the toolkit, so a
// display (run them under xvfb-run), and most need the skin pictures.
#pragma once

#include <chrono>
#include <functional>

namespace tlv::bench {

struct GuiBenchSetup {
    // Pictures of other libraries are registered here, before the skin is painted.
    std::function<void()> registerPainters;
    // Off for benchmarks that time the painting itself.
    bool buildSkins = true;
    // Runs once the toolkit and the skin are ready (late registrations, fixtures).
    std::function<void()> prepare;
    // An active event loop, for benchmarks that wait for events to be dispatched.
    bool activeLoop = false;
    // Runs after the benchmarks, while the toolkit still stands (destroys their windows).
    std::function<void()> tidy;
};

// Initializes Google Benchmark, starts the toolkit with a plain GUI application, runs every
// registered benchmark and shuts down; 2 when the toolkit cannot start.
int RunGuiBenchmarks(int argc, char** argv, const GuiBenchSetup& setup = {});

// As the application's main loop does: pending events (a worker's job-done notices among
// them) delivered, then a wait for the next event, until `done` or `limit`. A loop that
// spins here instead takes the processor from the lower-priority worker it waits for, and
// the figures then say more about the machine's load than about the window.
bool PumpUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit);

}  // namespace tlv::bench
