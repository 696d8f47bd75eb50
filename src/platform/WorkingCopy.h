// Working copies of the user's images live in one private folder per run (mode 0700,
// made by mkdtemp), each reserved as an empty file with O_CREAT|O_EXCL and mode 0600,
// so no other user can read, replace or pre-plant them.
#pragma once

#include <memory>
#include <string>

namespace platform {

class WorkingCopyFolder {
public:
    // Makes the folder "tlv-work-<pid>-XXXXXX" under `tempRoot` ($TMPDIR, else /tmp, when
    // empty); the process id in its name tells a later run whose folder it is.
    static std::unique_ptr<WorkingCopyFolder> Create(const std::string& tempRoot, std::string* message);
    // The folder Create makes its folder in: `tempRoot`, else $TMPDIR, else /tmp.
    static std::string RootFor(const std::string& tempRoot);

    // Removes the working-copy folders under `tempRoot` (as for Create) that belong to
    // this user and to processes that no longer run: what a crashed run left behind.
    // Called once at start-up. Folders of running processes, other users' folders and
    // anything else (symbolic links among them) stay. Answers the number removed.
    static int RemoveAbandoned(const std::string& tempRoot);
    ~WorkingCopyFolder();  // deletes whatever is left in the folder, then the folder
    WorkingCopyFolder(const WorkingCopyFolder&) = delete;
    WorkingCopyFolder& operator=(const WorkingCopyFolder&) = delete;

    const std::string& Path() const { return path_; }

    // Reserves an empty file "QelSoftTLV<pid>_<n><extension>": n is `number` when that
    // name is free, else the first free one of 0, 1, 2, ... (skipping `number`).
    bool Reserve(int pid, int number, const std::string& extension, std::string* path, std::string* message);

private:
    explicit WorkingCopyFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

}  // namespace platform
