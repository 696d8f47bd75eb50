// Waiting for a condition that events bring about, in window tests and display-free tests
// alike: one definition for both, so a file may include the helpers of either.
#pragma once

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "HangGuard.h"

namespace tlv::test {

// Dispatches events until `done` answers true; answers `done()`, false only when the wait
// hung (kHangGuard passed). With the toolkit's loop running it dispatches that loop (never
// sleeping longer than its wait for the next event); without one, the pending events that
// other threads queued.
inline bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr, "PumpUntil: still waiting after %d ms, given up\n", kHangGuardMs);
            return done();
        }
        wxAppConsole* app = wxAppConsole::GetInstance();
        if (app) app->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            loop->DispatchTimeout(5);
            if (app) app->ProcessIdle();
        } else {
            std::this_thread::yield();
        }
    }
    return true;
}

}  // namespace tlv::test
