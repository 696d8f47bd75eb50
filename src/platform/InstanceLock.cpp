#include "platform/InstanceLock.h"

#include "platform/AppFolders.h"
#include "platform/CompleteWrite.h"
#include "platform/OwnFiles.h"
#include "platform/SafeFile.h"
#include "platform/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::instance {

// The file a start holds (flock) while it checks or takes the lock "<name>".
std::string CheckGuardPath(const std::string& runtimeFolder, const std::string& name) {
    return runtimeFolder + "/" + name + ".starting";
}

// A lock file is this user's regular file, mode 0600, one link, holding its maker's process id
// as decimal digits and a NUL (as earlier versions, which took the toolkit's checker, make and
// read it), or nothing yet (a start killed before it wrote its id). Anything else under the name
// is not the program's: it is never waited on, read, followed or removed.
constexpr size_t kLockFileBytes = 12;  // ten digits and a NUL, one byte more than any id

bool IsLockText(const char* text, size_t size) {
    if (size == 0) return true;
    if (size < 2 || size > kLockFileBytes || text[size - 1] != '\0') return false;
    return std::all_of(text, text + size - 1, [](char c) { return c >= '0' && c <= '9'; });
}

enum class LockState {
    Missing,  // nothing under the name
    Held,     // the program's lock file, locked by a process
    Stale,    // the program's lock file, locked by none: its first instance was killed
    NotOurs,  // anything else
};

struct LockLook {
    LockState state = LockState::NotOurs;
    struct stat st = {};  // the file as it was looked at (Held, Stale)
    long holder = 0;      // the process that holds it (Held)
};

// What stands under the lock file's name at `lockPath`, looked at without waiting for a writer
// (a named pipe) and without following a link. The lock is an fcntl lock on the whole file (the
// kind earlier versions take too), held by the first instance from before it writes its id
// there until it has removed the file. The system answers for a holder in any PID namespace;
// its id is 0 where it has none in this one. Never asked about a lock this process holds:
// closing the file here would release it.
LockLook LookAtLock(const std::string& lockPath) {
    LockLook look;
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) look.state = LockState::Missing;
        return look;
    }
    struct stat& st = look.st;
    char text[kLockFileBytes + 1];
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Checked before a byte is read: a mode of 0 or a size of gigabytes is a user's file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_nlink == 1 &&
        (st.st_mode & 07777) == 0600 && uint64_t(st.st_size) <= kLockFileBytes &&
        ::pread(fd, text, sizeof text, 0) == ssize_t(st.st_size) && IsLockText(text, size_t(st.st_size)) &&
        ::fcntl(fd, F_GETLK, &lock) == 0) {
        look.state = lock.l_type != F_UNLCK ? LockState::Held : LockState::Stale;
        if (look.state == LockState::Held) look.holder = long(lock.l_pid);
    }
    ::close(fd);
    return look;
}

bool LockHeld(const std::string& lockPath, double* ageSeconds, long* holder) {
    const LockLook look = LookAtLock(lockPath);
    const bool held = look.state == LockState::Held;
    if (ageSeconds && held) *ageSeconds = std::difftime(std::time(nullptr), look.st.st_mtime);
    if (holder) *holder = look.holder;
    return held;
}

// Where something that is not the program's stands under the lock file's name, the lock is
// taken under this one beside it.
constexpr char kSecondLockSuffix[] = ".lock";

int WhyNoFileIn(const std::string& folder) {
    std::string path = folder + "/.probe-XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    const char bytes[kLockFileBytes] = {};
    // A write cut short (a file size limit, a disk filling up) sets no errno: WriteAll's next
    // write says why.
    const int error = WriteAll(fd, bytes, sizeof bytes) ? 0 : errno;
    ::unlink(path.c_str());
    ::close(fd);
    return error;
}

void DropLock(const std::string& path, int fd) {
    // Only while the name is still the file open here.
    struct stat named, open;
    if (::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
        named.st_ino == open.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

namespace {

enum class Taken {
    Yes,      // this process holds the lock (the descriptor)
    Another,  // another process locked the new file first: it is that one's
    Failed,   // the file could not be made, locked or written (the errno)
};

// Makes the lock file `lockPath` (nothing stood there when the caller looked, holding the check)
// and takes its lock, then writes this process's id into it, as earlier versions expect to find
// it. The descriptor holds the lock for as long as it is open; where a step fails, the file this
// process made is gone again.
Taken TakeLock(const std::string& lockPath, int* fd, int* error) {
    *fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (*fd < 0) {
        *error = errno;
        return Taken::Failed;
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(*fd, F_SETLK, &whole) != 0) {
        *error = errno;
        // An earlier version that does not take its turn may have locked it between the making
        // and the lock: it is that one's now.
        const bool another = *error == EAGAIN || *error == EACCES;
        if (another) ::close(*fd);
        else DropLock(lockPath, *fd);
        *fd = -1;
        return another ? Taken::Another : Taken::Failed;
    }
    const std::string id = std::to_string(::getpid());
    *error = WriteAll(*fd, id.c_str(), id.size() + 1) ? 0 : errno;
    // A umask may have taken some of the mode, by which earlier versions tell the file for theirs.
    if (*error == 0 && ::fchmod(*fd, 0600) != 0) *error = errno;
    if (*error == 0) return Taken::Yes;
    DropLock(lockPath, *fd);
    *fd = -1;
    return Taken::Failed;
}

}  // namespace

std::string NotMade(const std::string& what, const std::string& path, int error) {
    return "could not make " + what + " " + path + (error ? ": " + WriteFailureWords(error) : std::string());
}

}  // namespace platform::instance

namespace platform {

std::unique_ptr<InstanceChannel> InstanceChannel::Open(const std::string& name, const std::string& runtimeFolder,
                                                       std::string* message, bool waitForTurn) {
    using namespace instance;
    if (!EnsurePrivateFolder(runtimeFolder, message)) return nullptr;
    std::unique_ptr<InstanceChannel> ch(new InstanceChannel);
    ch->socketPath_ = InstanceSocketPath(runtimeFolder);
    if (ch->socketPath_.size() > kMaxSocketPathBytes) {
        if (message) *message = "the runtime folder's path is too long for a socket: " + runtimeFolder;
        return nullptr;
    }
    // Starts that come at once check the lock one at a time. A start makes the lock file first
    // and locks it after: a start looking in between would take it for a killed first's, and
    // two starts replacing a stale file could each remove the other's new one and both be first.
    const std::string guardPath = CheckGuardPath(runtimeFolder, name);
    const int guard = ::open(guardPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    const int how = waitForTurn ? LOCK_EX : LOCK_EX | LOCK_NB;
    int locked = guard < 0 ? -1 : ::flock(guard, how);
    while (locked != 0 && guard >= 0 && errno == EINTR) locked = ::flock(guard, how);
    if (locked != 0 && guard >= 0 && errno == EWOULDBLOCK) {
        if (message) *message = "another start is checking the lock now";
        ::close(guard);
        return nullptr;
    }
    if (locked != 0) {
        const int error = errno;
        struct stat st;
        // A link or a folder under its name (the open neither follows nor writes one).
        const bool notOurs = guard < 0 && ::lstat(guardPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        if (message)
            *message = notOurs ? guardPath + " is not the program's file, and is left as it is"
                               : (guard < 0 ? NotMade("the file", guardPath, error)
                                            : "could not lock " + guardPath + ": " + std::strerror(error));
        if (guard >= 0) ::close(guard);
        return nullptr;
    }
    // The lock is the program's lock file under its name, or, where something else stands
    // there, under the second name; never a name that holds something else (a link, a user's
    // file). A lock file whose lock nobody holds was left by a first instance that was killed:
    // the id in it may name another process by now, or none. It goes, while it is the file
    // looked at. One whose lock a process holds stays, whatever id it holds and whether or not
    // this start sees a process by it.
    const std::string names[] = {name, name + kSecondLockSuffix};
    LockLook looks[std::size(names)];
    for (size_t i = 0; i < std::size(names); ++i) looks[i] = LookAtLock(runtimeFolder + "/" + names[i]);
    // A first instance holds its lock under one name or the other: the one a start took when
    // the first name held something else, which may have gone since.
    size_t chosen = std::size(names);
    for (size_t i = 0; i < std::size(names) && chosen == std::size(names); ++i)
        if (looks[i].state == LockState::Held) chosen = i;
    for (size_t i = 0; i < std::size(names) && chosen == std::size(names); ++i) {
        if (looks[i].state == LockState::Stale && RemoveOwnFile(AT_FDCWD, runtimeFolder + "/" + names[i], looks[i].st))
            looks[i].state = LockState::Missing;
        if (looks[i].state == LockState::Missing) chosen = i;
    }
    if (chosen == std::size(names)) {
        if (message)
            *message = runtimeFolder + "/" + names[0] + " and " + runtimeFolder + "/" + names[1] +
                       " are not the program's lock files, and are left as they are";
        ::close(guard);
        return nullptr;
    }
    ch->lockPath_ = runtimeFolder + "/" + names[chosen];
    LockLook& look = looks[chosen];
    if (look.state == LockState::Missing) {
        int error = 0;
        switch (TakeLock(ch->lockPath_, &ch->lockFd_, &error)) {
        case Taken::Yes: ch->first_ = true; break;
        case Taken::Another: look = LookAtLock(ch->lockPath_); break;
        case Taken::Failed:
            if (message) *message = NotMade("the lock file", ch->lockPath_, error);
            ::close(guard);
            return nullptr;
        }
    }
    if (!ch->first_) {
        if (look.state != LockState::Held) {
            if (message) *message = "could not lock " + ch->lockPath_ + ": another process made it and let it go";
            ::close(guard);
            return nullptr;
        }
        ch->firstPid_ = look.holder;
    }
    ::close(guard);
    return ch;
}

bool InstanceChannel::LockHeldNow() const { return first_ || instance::LockHeld(lockPath_); }

bool InstanceChannel::FirstHoldsLock() const {
    if (first_) return true;
    long holder = 0;
    if (!instance::LockHeld(lockPath_, nullptr, &holder)) return false;
    return firstPid_ <= 0 || holder <= 0 || holder == firstPid_;
}

}  // namespace platform
