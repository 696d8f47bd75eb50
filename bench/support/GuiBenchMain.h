// One start and end for the benchmarks that open windows: they need the toolkit, so a
// display (run them under xvfb-run), and most need the skin pictures.
#pragma once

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

}  // namespace tlv::bench
