// The instance lock: a lock file in the runtime folder, which the first start holds (an fcntl
// lock on the whole file) for as long as its window lives. The lock held decides, never the
// process id written in the file: a start in another PID namespace (a sandbox, a container that
// shares the runtime folder) sees no process by that id, or another one, while the lock is as
// held for it as for anyone. The channel's own; callers use SingleInstance.h.
#pragma once

#include <string>

namespace platform::instance {

// Whether another process holds the program's lock file at `lockPath`, how old the file is and
// which process holds it (0 where it is one of another PID namespace, which has no id here).
// Never asked by the holder itself: its look would let go of its own lock.
bool LockHeld(const std::string& lockPath, double* ageSeconds = nullptr, long* holder = nullptr);

// Removes the lock file that the open descriptor `fd` holds at `path`, then lets go of its lock:
// removed while still held, so that no start finds it unlocked meanwhile and takes it for a
// killed first's. A file another process put under the name since stays.
void DropLock(const std::string& path, int fd);

// Why a file that could not be made in `folder` (the lock file, the socket) was not made:
// the errno of making and writing one there now (ENOSPC: the folder's disk is full; EROFS: it
// is read-only), 0 where that works.
int WhyNoFileIn(const std::string& folder);

// "could not make `what` `path`", with the cause where one is known.
std::string NotMade(const std::string& what, const std::string& path, int error);

}  // namespace platform::instance
