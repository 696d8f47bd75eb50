// What may stand where the program keeps a file of its own (a note, a folder's mark, the
// settings, a slot file, the instance lock) without being one: a named pipe (an open that waits
// for a writer would hold the program for good), a socket, a symbolic link to a file elsewhere,
// a folder with a file in it or an empty one, a sparse file of 100 MB or of 4 GiB, or a small
// file of the user's (UsersFile: any bytes and mode, another user's, or linked elsewhere too).
// Made at a path, and checked afterwards to be there exactly as it was made, the link's file
// neither opened nor changed through the link, a file neither read nor changed.
#pragma once

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fixtures {

enum class Planted { Fifo, Socket, Link, Folder, Huge, EmptyFolder, Giant, File };

// The file of the user's that Planted::File makes.
struct UsersFile {
    std::string bytes = "my own notes\n";
    mode_t mode = 0600;
    bool linkedElsewhere = false;  // a second link to it, "<elsewhere>/also"
    bool anotherUsers = false;     // nobody's (only root may make it)
};

inline const char* NameOf(Planted kind) {
    switch (kind) {
    case Planted::Fifo: return "Fifo";
    case Planted::Socket: return "Socket";
    case Planted::Link: return "Link";
    case Planted::Folder: return "Folder";
    case Planted::Huge: return "Huge";
    case Planted::EmptyFolder: return "EmptyFolder";
    case Planted::Giant: return "Giant";
    case Planted::File: return "File";
    }
    return "?";
}

class PlantedThing {
public:
    static constexpr off_t kHugeBytes = off_t(100) << 20;
    static constexpr off_t kGiantBytes = off_t(4) << 30;
    static constexpr char kLinkedText[] = "language=de\nShowQSS=1\n";

    // Plants `kind` at `path`; a link points at "<elsewhere>/linked" (made with kLinkedText,
    // watched from then on: any open of it, through the link or not, is seen).
    PlantedThing(Planted kind, const std::string& path, const std::string& elsewhere, const UsersFile& file = {})
        : kind_(kind), path_(path), target_(elsewhere + "/linked") {
        Plant(elsewhere, file);
        struct stat st;
        if (why_.empty() && ::lstat(path.c_str(), &st) == 0) made_ = st;
        else if (why_.empty()) Fail("lstat");
        // A file is watched once it is made: any read or change of it from now on is seen.
        if (why_.empty() && (kind_ == Planted::Giant || kind_ == Planted::File)) {
            watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (watch_ < 0 || ::inotify_add_watch(watch_, path.c_str(), IN_ACCESS | IN_MODIFY | IN_ATTRIB) < 0)
                Fail("inotify");
        }
    }
    ~PlantedThing() {
        if (watch_ >= 0) ::close(watch_);
    }
    PlantedThing(const PlantedThing&) = delete;
    PlantedThing& operator=(const PlantedThing&) = delete;

    bool Made() const { return why_.empty(); }
    const std::string& Why() const { return why_; }

    // Empty while it is there as it was made (the same inode, kind and size; a link to the
    // same file, which was never opened since; the folder with its file; a file neither read,
    // unless `mayBeRead`, nor changed); else what changed. Asked once: it reads the link's file
    // itself.
    std::string Changed(bool mayBeRead = false) const {
        struct stat st;
        if (::lstat(path_.c_str(), &st) != 0) return path_ + " is gone";
        if (st.st_ino != made_.st_ino || (st.st_mode & S_IFMT) != (made_.st_mode & S_IFMT))
            return path_ + " was replaced";
        if (st.st_size != made_.st_size && kind_ != Planted::Folder) return path_ + " changed its size";
        if (kind_ == Planted::Giant || kind_ == Planted::File) {
            alignas(inotify_event) char events[4096];
            const ssize_t n = ::read(watch_, events, sizeof events);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->mask & (IN_MODIFY | IN_ATTRIB)) return path_ + " was changed";
                if ((event->mask & IN_ACCESS) && !mayBeRead) return path_ + " was read";
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
            if (st.st_mode != made_.st_mode || st.st_uid != made_.st_uid) return path_ + " has another mode or owner";
        }
        if (kind_ == Planted::Link) {
            char to[4096];
            const ssize_t n = ::readlink(path_.c_str(), to, sizeof to);
            if (n < 0 || std::string(to, size_t(n)) != target_) return "the link points elsewhere";
            char event[4096];
            if (::read(watch_, event, sizeof event) > 0) return "the link's file was opened or changed through it";
            if (ReadText(target_) != kLinkedText) return "the link's file changed";
        }
        if (kind_ == Planted::Folder && ReadText(path_ + "/kept") != "kept") return "the folder's file is gone";
        return {};
    }

private:
    void Plant(const std::string& elsewhere, const UsersFile& file) {
        switch (kind_) {
        case Planted::Fifo: Check(::mkfifo(path_.c_str(), 0600), "mkfifo"); break;
        case Planted::Socket: MakeSocket(); break;
        case Planted::Link:
            if (::mkdir(elsewhere.c_str(), 0700) != 0 && errno != EEXIST) return Fail("mkdir elsewhere");
            if (!WriteText(target_, kLinkedText)) return Fail("write the link's file");
            watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            if (watch_ < 0 || ::inotify_add_watch(watch_, target_.c_str(),
                                                  IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                                      IN_MOVE_SELF) < 0)
                return Fail("inotify");
            Check(::symlink(target_.c_str(), path_.c_str()), "symlink");
            break;
        case Planted::Folder:
            if (::mkdir(path_.c_str(), 0700) != 0) return Fail("mkdir");
            if (!WriteText(path_ + "/kept", "kept")) return Fail("write into the folder");
            break;
        case Planted::Huge:
        case Planted::Giant: {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0 || ::ftruncate(fd, kind_ == Planted::Huge ? kHugeBytes : kGiantBytes) != 0) Fail("a sparse file");
            if (fd >= 0) ::close(fd);
            break;
        }
        case Planted::EmptyFolder: Check(::mkdir(path_.c_str(), 0700), "mkdir"); break;
        case Planted::File:
            if (!WriteText(path_, file.bytes)) return Fail("write");
            if (file.linkedElsewhere) {
                if (::mkdir(elsewhere.c_str(), 0700) != 0 && errno != EEXIST) return Fail("mkdir elsewhere");
                if (::link(path_.c_str(), (elsewhere + "/also").c_str()) != 0) return Fail("link elsewhere");
            }
            if (file.anotherUsers && ::chown(path_.c_str(), 65534, 65534) != 0) return Fail("chown to nobody");
            Check(::chmod(path_.c_str(), file.mode), "chmod");
            break;
        }
    }
    void Fail(const char* what) { why_ = std::string(what) + " " + path_ + ": " + std::strerror(errno); }
    void Check(int result, const char* what) {
        if (result != 0) Fail(what);
    }
    void MakeSocket() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path_.size() >= sizeof address.sun_path) return Fail("a socket's path this long");
        std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Bound, then closed: the socket stays in the folder, with nobody answering.
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) Fail("bind");
        if (fd >= 0) ::close(fd);
    }
    static bool WriteText(const std::string& path, const std::string& text) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        if (fd >= 0) ::close(fd);
        return ok;
    }
    static std::string ReadText(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        std::string text;
        char buf[256];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
        if (fd >= 0) ::close(fd);
        return text;
    }

    Planted kind_;
    std::string path_, target_, why_;
    struct stat made_ {};
    int watch_ = -1;
};

inline constexpr Planted kEveryPlanted[] = {Planted::Fifo, Planted::Socket, Planted::Link, Planted::Folder,
                                            Planted::Huge};

}  // namespace fixtures
