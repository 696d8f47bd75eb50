// The files the program keeps for itself (the replacer's notes, the marks of its folders of
// copies, the settings and the quick-save slots) and the folders that hold them. Such a file
// is read only when it is what the program writes there: a regular file of a sane size,
// reached without a symbolic link. Anything else under its name (a named pipe, a socket, a
// device, a folder, a link, a file far too big) is not the program's: it is passed over,
// never waited on, and neither read, written nor removed.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

enum class OwnFile {
    Read,     // a regular file within the limit (its content read, where asked)
    Missing,  // nothing under the name, or no folder on the way to it
    NotOurs,  // something else stands there, or it cannot be opened: passed over
};

// Opens `name` in the open folder `folder` (AT_FDCWD: `name` is a path, whose last part
// alone is not followed) without waiting (a named pipe with no writer would hold the open
// and the read for good) and without following a link (unless `followLink`), and reads it
// into `content` when it is a regular file of at most `limit` bytes. `st` receives what was
// read (its inode, to remove that file and no other later).
OwnFile ReadOwnFile(int folder, const std::string& name, size_t limit, std::string* content,
                    struct stat* st = nullptr, bool followLink = false);
// The same look at the file without reading it.
OwnFile CheckOwnFile(int folder, const std::string& name, size_t limit, bool followLink = false);

// Writes `content` as the file `path` of the program's (its settings, a quick-save slot
// file) so that a good file is never replaced by a part of one: the content goes to a new
// file beside it (O_EXCL, the old file's mode, else 0600), is flushed to the disk, and only
// then renamed over the name; the folder is flushed after. The folder is made (0700, with its
// parents) where it is missing. Where anything but a regular file stands under the name, it
// is not the program's to replace: nothing is written (EEXIST). Answers 0, or the errno of
// the step that failed (ENOSPC: the disk is full; EROFS, EACCES, EPERM: a read-only disk, a
// folder or file that may not be written, an immutable file; ENOTDIR: something that is no
// folder stands where a folder is to be); the new file is gone again then, and the file under
// the name as it was.
int ReplaceOwnFile(const std::string& path, const std::string& content);

// Removes `name` from the open folder `folder` (AT_FDCWD: a path, whose last part is not
// followed) while it is still the regular file `read` as it was looked at (ReadOwnFile's `st`):
// the same inode, size and change time. Another file put under the name meanwhile, or this
// one written since, stays. True when it went.
bool RemoveOwnFile(int folder, const std::string& name, const struct stat& read);

// Opens the folder `name` in the open folder `parent` (AT_FDCWD: a path, whose last part is
// not followed) as one of the program's: a folder, not a link to one, owned by this user.
// -1 otherwise (errno ENOTDIR for anything else in its place, EPERM for another user's).
int OpenOwnFolder(int parent, const std::string& name);

// The hidden mark inside a folder of copies that tells it for the program's: the folder's
// inode and birth time, its name, and the names of the copies, each ended by a NUL. A folder
// of another name or origin (a user's own, one copied from ours, one renamed) has no mark,
// or one that names another folder. (The device is left out: some file systems number
// theirs anew at each mount, which would leave every earlier folder unknown.)
inline constexpr char kCopiesMark[] = ".talvane-copies";
// How long a mark may be: a mark of 1 MB names some 30,000 copies, far more than one window
// opens. A longer one is no mark of ours.
inline constexpr size_t kCopiesMarkLimit = size_t(1) << 20;

// Writes the mark of the new folder `folder` named `name` that will hold `copies`; an errno
// when it cannot.
int WriteCopiesMark(int folder, const std::string& name, const std::vector<std::string>& copies);
// Adds the name of one more copy to the mark of `folder`, before that copy is made; an errno
// when it cannot (then the mark is as it was).
int AddToCopiesMark(int folder, const std::string& copy);
// The copies the mark of the open folder `folder`, named `name`, lists; nothing when the
// folder bears no mark of its own.
std::optional<std::vector<std::string>> ReadCopiesMark(int folder, const std::string& name);
// Removes from the open folder `folder` the copies its mark lists (only regular files under
// those names) and then, when nothing else is left in it, its mark and the folder itself,
// named `name` in the open folder `parent`. Anything else put there stays, and the folder with
// it. True when the folder is gone.
bool RemoveCopiesFolder(int parent, const std::string& name, int folder, const std::vector<std::string>& copies);

// Removes, from the folder `parent`, the marked folders that were left behind: those whose
// names pass `isOurName`, that are this user's folders (not links to one), that no process
// holds (a FolderLock; a file system that takes no lock counts as holding them) and whose
// mark names them. `beforeRemoval`, where given, first gets each such folder's path and the
// copies its mark lists; then RemoveCopiesFolder takes them. Anything else stays. Answers how
// many folders went.
int RemoveAbandonedFolders(const std::string& parent, const std::function<bool(const std::string& name)>& isOurName,
                           const std::function<void(const std::string& folder, const std::vector<std::string>& copies)>&
                               beforeRemoval = {});

// The cause of a failed write (an errno) as a terminal line gives it, in English: the system's
// words, but past the file size limit the program runs under (ulimit -f, a service's LimitFSIZE)
// that limit and its size, which the system's "File too large" does not name.
std::string WriteFailureWords(int error);

}  // namespace platform
