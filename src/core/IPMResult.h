// Status codes of the filter interface and the host's image services. Every call
// across the filter-module boundary returns one of these as a plain int.
#pragma once

using IPMResult = int;

inline constexpr IPMResult IPM_OK = 0;
inline constexpr IPMResult IPM_NO_HOST = 2;             // no host, parameter set or module table
inline constexpr IPMResult IPM_PARAM_NOT_FOUND = 16;    // no parameter of that name and type
inline constexpr IPMResult IPM_OUT_OF_BOUNDS = 80;      // a rectangle leaves its image
inline constexpr IPMResult IPM_UNSUPPORTED_DEPTH = 83;  // a sample depth the code has no body for
inline constexpr IPMResult IPM_NOT_SUPPORTED = 84;      // an image-service slot this host offers only by name
inline constexpr IPMResult IPM_NO_MEMORY = 85;          // an allocation or a work buffer failed
inline constexpr IPMResult IPM_INTERNAL_ERROR = 86;     // an exception stopped at the module boundary
