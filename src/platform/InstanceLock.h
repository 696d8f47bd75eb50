// The instance lock: the toolkit's lock file in the runtime folder, which the first start holds
// for as long as its window lives. The channel's own; callers use SingleInstance.h.
#pragma once

#include <string>

namespace platform::instance {

// Whether another process holds the program's lock file at `lockPath`, how old the file is and
// which process holds it.
bool LockHeld(const std::string& lockPath, double* ageSeconds = nullptr, long* holder = nullptr);

// Why a file that could not be made in `folder` (the lock file, the socket) was not made:
// the errno of making and writing one there now (ENOSPC: the folder's disk is full; EROFS: it
// is read-only), 0 where that works. The toolkit's own failure says only that it failed, in
// lines of its own, or with the errno of a later step (a failed create read as "no such file").
int WhyNoFileIn(const std::string& folder);

// "could not make `what` `path`", with the cause where one is known.
std::string NotMade(const std::string& what, const std::string& path, int error);

}  // namespace platform::instance
