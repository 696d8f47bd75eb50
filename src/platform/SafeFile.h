// Replacing a file without ever leaving it damaged or missing: the new content goes to
// a fresh file beside it (O_CREAT|O_EXCL), is flushed to disk, and only then renamed
// over the original. Until Commit succeeds the original is untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class ReplaceError {
    None,
    WriteProtected,  // the file or its folder may not be written (the user can fix and retry)
    Failed,          // anything else: creating, writing, flushing or renaming failed
};

class FileReplacer {
public:
    FileReplacer() = default;
    ~FileReplacer();  // removes the new file unless committed
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Checks that `target` (an existing regular file; symbolic links are followed) may be
    // written and creates the new file in its folder, mode 0600 until Commit. New files
    // of this target left behind by a crashed write are removed first.
    ReplaceError Begin(const std::string& target, std::string* message);
    int Fd() const { return fd_; }
    // Writes all n bytes to the new file; false (errno set) when any of them is refused.
    bool Write(const void* data, size_t n);
    // Copies n bytes from offset `from` of the open file `fd` to the new file.
    bool WriteFrom(int fd, uint64_t from, uint64_t n);
    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }
    // Drops the new file and starts another, empty one.
    ReplaceError Restart(std::string* message);
    // Gives the new file the original's mode (and owner where allowed), flushes it,
    // renames it over the original and flushes the folder.
    ReplaceError Commit(std::string* message);

    // Test seam: stands in for close(2) of the new file.
    void SetCloseForTesting(int (*closeFn)(int)) { close_ = closeFn; }

private:
    void Discard();
    void RemoveStaleTemporaries() const;
    std::string target_, folder_, temp_;
    int fd_ = -1;
    bool committed_ = false;
    int (*close_)(int) = nullptr;
};

// Copies `from` over the already existing file `to` in 32,768-byte blocks, reporting the
// fraction done after each block. `to` is opened without O_CREAT and without following
// a symbolic link. False when either file cannot be opened or a block is not written.
bool CopyFileContents(const std::string& from, const std::string& to, void (*progress)(double, void*),
                      void* user);

}  // namespace platform
