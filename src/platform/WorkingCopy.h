// Working copies of the user's images live in one private folder per run (mode 0700,
// made by mkdtemp), each reserved as an empty file with O_CREAT|O_EXCL and mode 0600,
// so no other user can read, replace or pre-plant them. The folder is marked as the
// program's (its identity, its name and each working copy's name, the name written before
// the file is made, as the sample copies' folders are: OwnFiles.h) and locked for as long
// as the run lives, so that a later start removes it only once no process holds it, and
// from it only what the mark names.
#pragma once

#include "platform/AppFolders.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class WorkingCopyFolder {
public:
    // Makes the folder "tlv-work-<pid>-XXXXXX" under `tempRoot` ($TMPDIR, else /tmp, when
    // empty), marks it and locks it; null (with `message`, and the system's error in `error`
    // where one is wanted) when any of that fails.
    static std::unique_ptr<WorkingCopyFolder> Create(const std::string& tempRoot, std::string* message,
                                                     int* error = nullptr);
    // The folder Create makes its folder in: `tempRoot`, else $TMPDIR, else /tmp.
    static std::string RootFor(const std::string& tempRoot);

    // Removes what crashed runs left under `tempRoot` (as for Create): the working-copy
    // folders of this user that bear a mark of their own and that no process holds. Only
    // the files their mark names go, then the mark and the folder when nothing else is left;
    // a file the user put into one stays, with its folder. Folders of running processes,
    // other users' folders, anything else named like them (a user's "tlv-work-99999-photos",
    // a link), and the unmarked folders of older versions, which cannot be told from a
    // user's, stay. Called once at start-up. Answers the number removed.
    static int RemoveAbandoned(const std::string& tempRoot);
    // Removes the working copies it made, then its mark and the folder; anything else put
    // into the folder stays, and the folder with it.
    ~WorkingCopyFolder();
    WorkingCopyFolder(const WorkingCopyFolder&) = delete;
    WorkingCopyFolder& operator=(const WorkingCopyFolder&) = delete;

    const std::string& Path() const { return path_; }

    // Reserves an empty file "QelSoftTLV<pid>_<n><extension>": n is `number` when that
    // name is free, else the first free one of 0, 1, 2, ... (skipping `number`). Its name
    // joins the folder's mark first.
    bool Reserve(int pid, int number, const std::string& extension, std::string* path, std::string* message);

private:
    WorkingCopyFolder(std::string path, int fd, FolderLock lock);
    std::string path_;
    int fd_;           // the folder, held open: its files are made and removed in it
    FolderLock lock_;  // from the moment it exists until it is gone
    std::vector<std::string> copies_;  // the names its mark lists
};

}  // namespace platform
