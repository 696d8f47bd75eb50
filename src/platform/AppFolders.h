// Where the program keeps its files on a freedesktop system: settings in the user's
// config folder (with a machine-wide fallback), data in the user's data folder (the base
// folders: XdgFolders.h), a private runtime folder for the single-instance lock and socket,
// and the folders of copies it makes in its cache.
#pragma once

#include "platform/XdgFolders.h"

#include <string>
#include <vector>

namespace platform {

// The per-user runtime folder: $XDG_RUNTIME_DIR/talvane, else /tmp/talvane-<uid>.
// Created with mode 0700 when missing; refused (empty answer) when it is not a real
// folder owned by this user and closed to everyone else, so no other user can plant a
// lock or socket in it.
std::string RuntimeFolder(std::string* message);
// The same checks for a given folder (tests and the fallback use it).
bool EnsurePrivateFolder(const std::string& path, std::string* message);

// The program folder: <exe folder>/../share/talvane when it exists (resolved, as the user
// would name it), else the folder that holds the executable. `exePath` empty: /proc/self/exe.
std::string ProgramFolder(const std::string& exePath = {});

// A folder this process uses, marked so while the object lives: a shared lock on it, which
// the kernel ends with the process however it ends. RemoveUnusedFolders (and
// WorkingCopyFolder::RemoveAbandoned) leaves it alone.
class FolderLock {
public:
    FolderLock() = default;
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // False where the folder's file system takes no lock: the folder then counts as in use.
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// What CopyIntoNewFolder made, or why it made nothing.
struct FolderCopy {
    std::vector<std::string> files;  // the copies' paths, in name order; empty when it failed
    std::string folder;              // the new folder; empty when it failed (it is gone again)
    FolderLock lock;                 // held on the new folder from the moment it exists
    int error = 0;                   // why it failed, an errno (ENOENT: no file to copy)
    std::string message;             // the same in English, with the path, for a terminal
};

// Copies the regular files of `source` into a new folder "<parent>/<prefix>XXXXXX" (mkdtemp;
// `parent` and its missing parents are made), each copy writable by the user whatever the
// source's mode, and locks the new folder for as long as the answer's lock lives. The folder
// bears a hidden mark of its own (OwnFiles.h), made before the first copy: its identity, its
// name and the copies' names.
FolderCopy CopyIntoNewFolder(const std::string& source, const std::string& parent, const std::string& prefix);

// Removes the folders "<parent>/<prefix>XXXXXX" that CopyIntoNewFolder made (their mark names
// them, under the name they were made with) and no process holds a FolderLock on. Only the
// files under the copies' names go from them (OK's results over the copies among them), with
// what a killed save of a copy left beside it; a folder that holds anything else keeps that,
// and stays. Other folders (another user's among them), names, links and files stay, and so
// does a folder whose mark is no small regular file. Answers how many folders went.
int RemoveUnusedFolders(const std::string& parent, const std::string& prefix);

// Turns a path absolute against the current folder, leaving its bytes (UTF-8 or not)
// as they are; "." parts are dropped, ".." is left for the kernel.
std::string AbsolutePath(const std::string& path);

}  // namespace platform
