// Starting a thread where failing to start one must not end the process: std::thread
// throws when the system has no thread to give (EAGAIN under a thread or memory limit),
// and an exception out of an event handler aborts the program. The OK run then ends one
// image with a message instead.
#pragma once

#include <sched.h>

#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

// Test seam: after `allowed` more starts (negative: no limit), the next `failing` starts
// fail as the system's would (negative: every one). One object may serve a whole run.
struct ThreadStartFaults {
    std::atomic<int> allowed{-1};
    std::atomic<int> failing{-1};
};

// Takes one from a positive count; answers what it held before.
inline int TakeOne(std::atomic<int>& count) {
    int held = count.load();
    while (held > 0 && !count.compare_exchange_weak(held, held - 1)) {
    }
    return held;
}

// Starts `body` on `*thread`; false, with `*thread` left empty, when it cannot start.
template <class Body>
bool TryStartThread(std::thread* thread, Body&& body, ThreadStartFaults* faults = nullptr) {
    if (faults != nullptr && TakeOne(faults->allowed) == 0 && TakeOne(faults->failing) != 0) return false;
    try {
        *thread = std::thread(std::forward<Body>(body));
    } catch (const std::system_error&) {
        return false;
    } catch (const std::bad_alloc&) {  // the thread's own record could not be had
        return false;
    }
    return true;
}

// The cores this process may run on: a process held to some cores (a container's CPU set,
// taskset) would otherwise start a worker for every core of the machine, and the extra
// workers only queue behind each other. At least 1.
inline int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? int(all) : 1;
}
