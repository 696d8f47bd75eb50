// Nothing may throw across the function-pointer boundary between host and module: every
// callback and table entry runs its body through CallGuarded and answers a status.
#pragma once

#include <new>

#include "core/IPMResult.h"

template <class Body>
int CallGuarded(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return IPM_NO_MEMORY;
    } catch (...) {
        return IPM_INTERNAL_ERROR;
    }
}

// For entries that answer a pointer: null when the body throws.
template <class Body>
auto CallGuardedPointer(Body&& body) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        return nullptr;
    }
}
