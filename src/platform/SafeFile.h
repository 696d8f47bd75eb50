// Replacing a file without ever leaving it damaged or missing: the new content goes to
// a fresh file beside it (O_CREAT|O_EXCL), is flushed to disk, and only then renamed
// over the original. Until Commit succeeds the original is untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct stat;

namespace platform {

// One version of a file: a file edited in place gets a new modification time (and often
// size), one saved by another program through a rename a new inode.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t size = -1;  // -1: not known
    int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;

    bool Known() const { return size >= 0; }
    bool operator==(const FileIdentity&) const = default;
    static FileIdentity Of(const struct stat& st);
};

enum class ReplaceError {
    None,
    // Refusals that the user can lift; the same call may then succeed.
    WriteProtected,        // the file may not be written (its mode, its owner, an immutable file,
                           // a program running from it) or reached (a folder on its path)
    FolderRefusesNewFile,  // its folder takes no new file beside it, or no rename of one over the
                           // file (no right to write the folder, an immutable folder, a read-only
                           // mount): the file is as it was (a new file the folder kept
                           // meanwhile is listed by Discard)
    // A shared folder (the sticky bit, as /tmp has) lets only a file's owner, or the folder's,
    // replace the file: another user who may write it and create files there still cannot.
    // Retrying cannot help until the file's owner or the folder changes.
    OnlyOwnerMayReplace,
    Changed,               // the file is no longer the version the caller read: it is left alone
    Failed,                // anything else: creating, writing, flushing or renaming failed
};

// Why a new file went without its note (FileReplacer::NewFileUnnoted), where no system error
// says it: something other than a folder of this user's stands at NewFileNotesFolder's name
// (a link, a file, another user's folder). Every other cause is the system's error (errno).
inline constexpr int kNotesFolderNotOurs = -1;

// An open descriptor that copies share; closed with the last of them.
class HeldDescriptor {
public:
    explicit HeldDescriptor(int fd) : fd_(fd) {}
    ~HeldDescriptor();
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;
    int Fd() const { return fd_; }

private:
    const int fd_;
};

// A new file that the replacer could not remove (its folder was locked while it was
// written, or it was moved from its name). The file and the folder it was made in are held
// open, so that it is known for ours and found wherever that folder has moved since.
struct LeftBehindFile {
    std::string path;  // where it was made
    std::shared_ptr<const HeldDescriptor> file, folder;
};

class FileReplacer {
public:
    FileReplacer() = default;
    ~FileReplacer();  // removes the new file unless committed
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Checks that `target` (an existing regular file; symbolic links are followed) may be
    // written, and replaced by this user where its folder is shared, and creates the new
    // file in its folder, mode 0600 until Commit. New files of this target that a crashed
    // write left behind are removed first (RemoveLeftoverTemporaries). With `expected`, the
    // target must still be that version, here and when Commit replaces it.
    ReplaceError Begin(const std::string& target, std::string* message, const FileIdentity* expected = nullptr);
    int Fd() const { return fd_; }
    // Writes all n bytes to the new file; false (errno set, and kept as Error) when any of
    // them is refused.
    bool Write(const void* data, size_t n);
    // Copies n bytes from offset `from` of the open file `fd` to the new file.
    bool WriteFrom(int fd, uint64_t from, uint64_t n);
    // The system's error (errno) behind the last failure of Begin, Restart, Write, WriteFrom,
    // Flush or Replace: ENOSPC on a full disk, EDQUOT past a quota, EROFS on a read-only
    // mount, EIO where the disk failed. 0 where that failure was no system call's (the file
    // changed on disk, a shared folder's rule), or before any failure.
    int Error() const { return error_; }
    // Starts writing the new file's bytes to the disk without waiting for them, so the
    // flush of Commit, which still waits for all of them, has less left to do.
    void StartFlush();
    const std::string& TempPath() const { return temp_; }
    // Whether a new file of this replacement went without its note, and why: 0 where every
    // one was noted; else the cache took none, for the system's error (errno: ENOSPC, EROFS,
    // EACCES, ...) or kNotesFolderNotOurs. Had its save been killed, that file would have
    // stayed beside the target for good.
    int NewFileUnnoted() const { return unnoted_; }
    const std::string& Target() const { return target_; }
    // Drops the new file and starts another, empty one.
    ReplaceError Restart(std::string* message);
    // Gives the new file the original's owner and group (where this process may), its
    // extended attributes with its ACL, and its mode; flushes it, renames it over the
    // original and flushes the folder. An attribute of the user or an ACL that cannot be
    // kept fails the commit. The original is compared with `expected` last, just before
    // the rename.
    ReplaceError Commit(std::string* message);
    // Commit in two steps, so that other work can wait beside the flush: Flush gives the
    // new file owner, attributes and mode, flushes and closes it; Replace renames it over
    // the original (compared with the version Flush saw and with `expected`) and flushes
    // the folder. The new file takes no more writes after Flush; Restart drops it.
    ReplaceError Flush(std::string* message);
    ReplaceError Replace(std::string* message);

    // Removes the new file unless committed, only while its name still holds it. A new file
    // that its folder does not let go, or that was moved from its name, is listed in
    // LeftBehind.
    void Discard();
    const std::vector<LeftBehindFile>& LeftBehind() const { return leftBehind_; }

    // Test seam: stands in for close(2) of the new file.
    void SetCloseForTesting(int (*closeFn)(int)) { close_ = closeFn; }

private:
    std::string target_, folder_, temp_, name_;  // name_: the new file's name in its folder
    // The folder, held from Begin: the new file is made, and removed, in it.
    std::shared_ptr<const HeldDescriptor> dir_;
    int fd_ = -1;
    // A second descriptor of the new file: it holds the lock that tells a start-up sweep
    // the file is being written, from its creation until it is renamed or removed (or,
    // unlocked, listed in LeftBehind).
    int lock_ = -1;
    FileIdentity expected_;
    FileIdentity read_;     // the original as Flush found it
    bool flushed_ = false;  // the new file is on the disk and closed
    bool committed_ = false;
    int unnoted_ = 0;  // since Begin: why a new file went without its note
    int error_ = 0;    // the system's error behind the last failure
    std::vector<LeftBehindFile> leftBehind_;
    int (*close_)(int) = nullptr;
};

// Removes a new file that was left behind, from its folder wherever that is now, while its
// name there still holds it. True when it is gone (removed now, or earlier by a sweep or
// by hand); false while its folder still refuses, or while it is no longer under its name.
bool RemoveLeftBehind(const LeftBehindFile& file);

// The folder that holds a new file that is still left, where that folder is now (it may
// have been moved since the file was made); empty when the file cannot be found, being no
// longer under its name there.
std::string LeftBehindFolder(const LeftBehindFile& file);

// The folder in which FileReplacer writes the new file of `target`: that of the file a
// symbolic link points to, as Begin finds it.
std::string ReplacementFolder(const std::string& target);

// Where the replacer notes its new files: "new-files" in the user's cache folder. Only a
// folder of this user's, not a link, is used; notes are small regular files, and anything
// else found there is passed over and left as it is.
std::string NewFileNotesFolder();

// Removes the new files that saves of `image` (symbolic links followed) left beside it
// when they were killed or their folder kept them. A file goes only when it is one that
// FileReplacer made and noted before writing it (a note per new file in NewFileNotesFolder
// names its device, inode, birth time and name), is still under that name, has one
// link, is owned by this user or the image's owner, and no process holds it locked (a save
// under way holds its lock): another file that took such a name stays. Answers the number
// removed.
int RemoveLeftoverTemporaries(const std::string& image);

// Copies `from` over the already existing file `to` in 32,768-byte blocks, reporting the
// fraction done after each block. `to` is opened without O_CREAT and without following
// a symbolic link. False when either file cannot be opened, a block is not written, or
// `from` changed while it was read. `copied` receives the identity of the version copied.
bool CopyFileContents(const std::string& from, const std::string& to, void (*progress)(double, void*),
                      void* user, FileIdentity* copied = nullptr);

// The largest file this process may write (`ulimit -f`, a service's LimitFSIZE); none where
// there is no such limit. A limit of 0 is one: it lets the process write no byte to a file.
std::optional<uint64_t> FileSizeLimit();

}  // namespace platform
