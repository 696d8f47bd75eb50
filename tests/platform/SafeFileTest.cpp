#include "platform/SafeFile.h"
#include "platform/WorkingCopy.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "platform/Immutable.h"
#include "platform/KilledSave.h"
#include "platform/PlantedFiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;
using fixtures::PlantedThing;
using platform::FileIdentity;
using platform::FileReplacer;
using platform::ReplaceError;

namespace {

int Mode(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

size_t CountEntries(const std::string& folder) { return fixtures::NamesIn(folder).size(); }

void Put(FileReplacer& f, const std::string& text) {
    ASSERT_EQ(::write(f.Fd(), text.data(), text.size()), ssize_t(text.size()));
}

TEST(FileReplacer, ReplacesOnlyOnCommitAndKeepsTheMode) {
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o', 'l', 'd'});
    ::chmod(target.c_str(), 0640);
    std::string why;
    {
        FileReplacer f;
        ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
        EXPECT_EQ(Mode(f.TempPath()), 0600);
        EXPECT_EQ(f.TempPath().substr(0, dir.Path().size()), dir.Path());
        Put(f, "abandoned");
    }  // not committed: the original stays, the new file goes
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
    FileReplacer f;
    ASSERT_EQ(f.Begin(target, &why), ReplaceError::None);
    Put(f, "new");
    ASSERT_EQ(f.Commit(&why), ReplaceError::None) << why;
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(Mode(target), 0640);
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

// Begins, writes `text` and commits.
void Replace(const std::string& target, const std::string& text) {
    FileReplacer f;
    std::string why;
    ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
    Put(f, text);
    ASSERT_EQ(f.Commit(&why), ReplaceError::None) << why;
}

TEST(FileReplacer, ASymbolicLinkShowsTheResultAHardLinkTheOldPicture) {
    TempDir dir;
    ::mkdir(dir.File("real").c_str(), 0755);
    WriteBytes(dir.File("real/a.png"), {'o'});
    ASSERT_EQ(::symlink(dir.File("real/a.png").c_str(), dir.File("link.png").c_str()), 0);
    ASSERT_EQ(::link(dir.File("real/a.png").c_str(), dir.File("album.png").c_str()), 0);
    Replace(dir.File("link.png"), "n");
    struct stat st;
    ASSERT_EQ(::lstat(dir.File("link.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(dir.File("real/a.png")), (std::vector<uint8_t>{'n'}));
    // The new file takes the name; a second name of the old file still shows the old picture
    // (writing into the shared file in place would leave it half written for a moment).
    EXPECT_EQ(ReadBytes(dir.File("album.png")), (std::vector<uint8_t>{'o'}));
    // The folder that must take the new file is the real file's, not the link's.
    EXPECT_EQ(platform::ReplacementFolder(dir.File("link.png")), dir.File("real"));
}

// The refusals of a user without root's rights, in a folder of that user's.
std::string ProtectedCases() {
    ChildChecks c;
    TempDir dir;
    std::string why;
    WriteBytes(dir.File("ro.jpg"), {'r'});
    ::chmod(dir.File("ro.jpg").c_str(), 0444);
    FileReplacer f;
    c.Expect(f.Begin(dir.File("ro.jpg"), &why) == ReplaceError::WriteProtected, "a read-only file: " + why);
    c.Expect(ReadBytes(dir.File("ro.jpg")) == std::vector<uint8_t>{'r'}, "the read-only file changed");
    ::mkdir(dir.File("locked").c_str(), 0755);
    WriteBytes(dir.File("locked/a.jpg"), {'a'});
    ::chmod(dir.File("locked").c_str(), 0555);
    c.Expect(f.Begin(dir.File("locked/a.jpg"), &why) == ReplaceError::FolderRefusesNewFile, "a read-only folder: " + why);
    c.Expect(f.Error() == EACCES, std::string("the system's error: ") + std::strerror(f.Error()));
    c.Expect(ReadBytes(dir.File("locked/a.jpg")) == std::vector<uint8_t>{'a'}, "the file in the folder changed");
    c.Expect(CountEntries(dir.File("locked")) == 1, "a file was left in the read-only folder");
    c.Expect(f.Begin(dir.File("missing.jpg"), &why) == ReplaceError::Failed, "a missing file");
    return c.failures;
}

TEST(FileReplacer, ProtectedFilesAndFoldersAreRefusedUntouched) {
    EXPECT_EQ(AsUnprivileged(ProtectedCases), "");
}

TEST(FileReplacer, AReadOnlyMountRefusesTheNewFileUntilItIsWritableAgain) {
    if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o'});
    const std::string failures = InChild([&] {
        ChildChecks c;
        std::string why;
        if (!MountReadOnlyPrivately(dir.Path(), &why)) return why;
        FileReplacer f;
        c.Expect(f.Begin(target, &why) == ReplaceError::FolderRefusesNewFile, "a read-only mount: " + why);
        c.Expect(f.Error() == EROFS, std::string("the system's error: ") + std::strerror(f.Error()));
        c.Expect(RemountWritable(dir.Path()), "remount");
        c.Expect(f.Begin(target, &why) == ReplaceError::None, "writable again: " + why);
        c.Expect(f.Write("n", 1) && f.Commit(&why) == ReplaceError::None, "commit: " + why);
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n'})) << "the mount was the child's; the write went through";
}

// A write the disk refuses keeps the system's error for the caller, whichever step met it: a
// write of the new file past the largest file the process may write (a file size limit, set
// in a child), and a close that fails as on a full network share.
TEST(FileReplacer, TheSystemsErrorOfARefusedWriteIsKept) {
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o'});
    const std::string failures = InChild([&] {
        ChildChecks c;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileReplacer f;
        std::string why;
        c.Expect(f.Begin(target, &why) == ReplaceError::None, "begin: " + why);
        c.Expect(f.Error() == 0, "no error yet");
        const std::vector<char> big(8192, 'n');
        c.Expect(!f.Write(big.data(), big.size()), "the write past the limit fails");
        c.Expect(f.Error() == EFBIG, std::string("the system's error: ") + std::strerror(f.Error()));
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    FileReplacer f;
    std::string why;
    ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
    f.SetCloseForTesting([](int fd) {
        ::close(fd);
        errno = EIO;
        return -1;
    });
    EXPECT_EQ(f.Commit(&why), ReplaceError::Failed);
    EXPECT_EQ(f.Error(), EIO) << why;
    f.Discard();
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o'}));
    EXPECT_EQ(CountEntries(dir.Path()), 1u) << "no new file left";
}

// A folder made immutable (as root, chattr +i): its photo can still be opened for writing,
// but no new file can be made beside it, nor renamed over it. Either refusal is the
// folder's, and both leave the photo as it was.
TEST(FileReplacer, AnImmutableFolderRefusesTheNewFileAndItsRename) {
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o'});
    std::string why;
    {
        Immutable locked(dir.Path());
        if (!locked.Made()) GTEST_SKIP() << locked.Why();
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << "the photo itself is writable";
        ::close(fd);
        FileReplacer f;
        EXPECT_EQ(f.Begin(target, &why), ReplaceError::FolderRefusesNewFile) << why;
        EXPECT_NE(why.find(std::strerror(EPERM)), std::string::npos) << why;
        EXPECT_EQ(CountEntries(dir.Path()), 1u);
        ASSERT_TRUE(locked.Clear()) << locked.Why();
        ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << "Retry once it is unlocked: " << why;
    }
    // Locked after the new file was written and flushed: the rename is refused.
    FileReplacer f;
    ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
    Put(f, "n");
    ASSERT_EQ(f.Flush(&why), ReplaceError::None) << why;
    Immutable locked(dir.Path());
    ASSERT_TRUE(locked.Made()) << locked.Why();
    EXPECT_EQ(f.Replace(&why), ReplaceError::FolderRefusesNewFile) << why;
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o'}));
    ASSERT_TRUE(locked.Clear()) << locked.Why();
    EXPECT_EQ(f.Replace(&why), ReplaceError::None) << "Retry once it is unlocked: " << why;
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n'}));
    EXPECT_EQ(CountEntries(dir.Path()), 1u);
}

// A folder locked after the new file was made keeps it when the replacer lets it go: the
// file is listed, and RemoveLeftBehind removes it once the folder allows that, but never a
// file that took its name meanwhile.
TEST(FileReplacer, ANewFileItsFolderKeepsIsListedAndRemovedOnceTheFolderLetsIt) {
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o'});
    for (const bool takenMeanwhile : {false, true}) {
        SCOPED_TRACE(takenMeanwhile ? "another file took its name" : "still the new file");
        FileReplacer f;
        std::string why;
        ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
        Put(f, "n");
        const std::string made = f.TempPath();
        {
            Immutable locked(dir.Path());
            if (!locked.Made()) GTEST_SKIP() << locked.Why();
            f.Discard();
            ASSERT_EQ(f.LeftBehind().size(), 1u);
            EXPECT_EQ(f.LeftBehind()[0].path, made);
            EXPECT_FALSE(platform::RemoveLeftBehind(f.LeftBehind()[0])) << "the folder is still locked";
            EXPECT_EQ(ReadBytes(made), (std::vector<uint8_t>{'n'}));
        }
        if (takenMeanwhile) {  // made beside it first, so that it cannot reuse the new file's inode
            WriteBytes(dir.File("other"), {'x'});
            ASSERT_EQ(::rename(dir.File("other").c_str(), made.c_str()), 0);
        }
        EXPECT_TRUE(platform::RemoveLeftBehind(f.LeftBehind()[0])) << "the new file is gone";
        EXPECT_EQ(::access(made.c_str(), F_OK) == 0, takenMeanwhile) << "only the new file is removed";
        ::unlink(made.c_str());
        EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o'}));
        EXPECT_EQ(CountEntries(dir.Path()), 1u);
    }
}

// A new file the folder kept, whose name another file then took: that file is not ours, and
// neither the sweep at a start nor the one Retry's Begin makes removes it. The kept file
// itself, still under its name, goes in either sweep once the folder lets it.
TEST(FileReplacer, AFileThatTookAKeptNewFilesNameSurvivesTheSweeps) {
    for (const bool retry : {false, true})
        for (const bool taken : {false, true}) {
            SCOPED_TRACE(std::string(retry ? "Retry's sweep" : "a start's sweep") +
                         (taken ? ", another file took the name" : ", still the new file"));
            TempDir dir;
            const std::string target = dir.File("photo.jpg");
            WriteBytes(target, {'o'});
            FileReplacer f;
            std::string why;
            ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
            Put(f, "n");
            const std::string made = f.TempPath();
            {
                Immutable locked(dir.Path());
                if (!locked.Made()) GTEST_SKIP() << locked.Why();
                f.Discard();
                ASSERT_EQ(f.LeftBehind().size(), 1u);
            }
            if (taken) {
                WriteBytes(dir.File("other"), {'x'});
                ASSERT_EQ(::rename(dir.File("other").c_str(), made.c_str()), 0);
            }
            if (retry) {
                FileReplacer again;
                ASSERT_EQ(again.Begin(target, &why), ReplaceError::None) << why;
            } else {
                EXPECT_EQ(platform::RemoveLeftoverTemporaries(target), taken ? 0 : 1);
            }
            EXPECT_EQ(::access(made.c_str(), F_OK) == 0, taken) << "only the kept new file goes";
            if (taken) {
                EXPECT_EQ(ReadBytes(made), (std::vector<uint8_t>{'x'}));
            }
            EXPECT_TRUE(platform::RemoveLeftBehind(f.LeftBehind()[0])) << "the kept file is gone";
            EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o'}));
            EXPECT_EQ(CountEntries(dir.Path()), taken ? 2u : 1u);
        }
}

// A kept new file whose folder was moved, and a link put in the folder's place: the file is
// found where its folder is now, and removed there, never through the link. One moved from
// its name cannot be found, and stays.
TEST(FileReplacer, AKeptNewFileIsFoundAndRemovedWhereItsFolderWasMoved) {
    for (const bool renamedToo : {false, true}) {
        SCOPED_TRACE(renamedToo ? "the file was renamed as well" : "only the folder was moved");
        TempDir dir;
        const std::string photos = dir.File("photos"), moved = dir.File("moved away"), elsewhere = dir.File("else");
        ASSERT_EQ(::mkdir(photos.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
        const std::string target = photos + "/photo.jpg";
        WriteBytes(target, {'o'});
        FileReplacer f;
        std::string why;
        ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
        Put(f, "n");
        const std::string name = f.TempPath().substr(photos.size() + 1);
        {
            Immutable locked(photos);
            if (!locked.Made()) GTEST_SKIP() << locked.Why();
            f.Discard();
        }
        ASSERT_EQ(f.LeftBehind().size(), 1u);
        const platform::LeftBehindFile& kept = f.LeftBehind()[0];
        EXPECT_EQ(platform::LeftBehindFolder(kept), photos) << "where it was made";
        ASSERT_EQ(::rename(photos.c_str(), moved.c_str()), 0);
        ASSERT_EQ(::symlink(elsewhere.c_str(), photos.c_str()), 0);
        WriteBytes(elsewhere + "/" + name, {'e'});  // a file of that name at the link's end
        if (renamedToo) {
            ASSERT_EQ(::rename((moved + "/" + name).c_str(), (moved + "/by hand").c_str()), 0);
        }
        EXPECT_EQ(platform::LeftBehindFolder(kept), renamedToo ? "" : moved);
        EXPECT_EQ(platform::RemoveLeftBehind(kept), !renamedToo);
        EXPECT_EQ(::access((moved + "/" + name).c_str(), F_OK), -1);
        EXPECT_EQ(::access((moved + "/by hand").c_str(), F_OK) == 0, renamedToo) << "not found, so not removed";
        EXPECT_EQ(ReadBytes(elsewhere + "/" + name), (std::vector<uint8_t>{'e'})) << "nothing through the link";
        EXPECT_EQ(ReadBytes(moved + "/photo.jpg"), (std::vector<uint8_t>{'o'}));
    }
}

// Another user's file, writable by everyone, in a shared folder (the sticky bit, as /tmp):
// the user may write it and create files beside it, but only its owner (or the folder's)
// may have another file renamed over it there. Begin says so before anything is written; a
// folder made shared after Begin is told at the rename the same way. The file stays as it
// was, and no new file is left.
TEST(FileReplacer, InASharedFolderOnlyTheOwnerMayReplaceAFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's file is made by root, then a child drops to nobody";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string target = shared + "/a.jpg";
    WriteBytes(target, {'o'});
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const std::string failures = InChild([&] {
        ChildChecks c;
        // Nobody, who may become root again to make the folder shared between the steps.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, 0) != 0 ||
            ::setresuid(kNobody, kNobody, 0) != 0)
            return std::string("cannot become nobody: ") + std::strerror(errno);
        const auto asRoot = [&](mode_t mode) {
            c.Expect(::seteuid(0) == 0 && ::chmod(shared.c_str(), mode) == 0 && ::seteuid(kNobody) == 0,
                     "cannot change the folder's mode");
        };
        std::string why;
        FileReplacer f;
        c.Expect(f.Begin(target, &why) == ReplaceError::OnlyOwnerMayReplace, "Begin in the shared folder: " + why);
        c.Expect(f.TempPath().empty(), "a new file was made");
        asRoot(0777);
        c.Expect(f.Begin(target, &why) == ReplaceError::None, "Begin in an open folder: " + why);
        c.Expect(f.Write("n", 1), "the new file is written");
        asRoot(01777);
        c.Expect(f.Commit(&why) == ReplaceError::OnlyOwnerMayReplace, "the rename in the shared folder: " + why);
        f.Discard();
        c.Expect(f.LeftBehind().empty(), "the new file was removed");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'o'}));
    EXPECT_EQ(CountEntries(shared), 1u);
}

FileIdentity IdentityNow(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? FileIdentity::Of(st) : FileIdentity();
}

// Moves a file's modification time one second on, as a later save by another program would.
void Later(const std::string& path) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 1;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(FileReplacer, OnlyTheVersionThatWasReadIsReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;  // null: left as it was
    };
    const Case kCases[] = {
        {"untouched", nullptr},
        {"rewritten in place, same size",
         [](const std::string& p) {
             WriteBytes(p, {'e', 'd', 'i', 't'});
             Later(p);
         }},
        {"rewritten in place, longer", [](const std::string& p) { WriteBytes(p, {'e', 'd', 'i', 't', 'e', 'd'}); }},
        {"only its time moved", [](const std::string& p) { Later(p); }},
        {"replaced by another file (a save through a rename)",
         [](const std::string& p) {
             const struct stat before = [&] {
                 struct stat st;
                 ::stat(p.c_str(), &st);
                 return st;
             }();
             WriteBytes(p + ".new", {'o', 'l', 'd', '!'});
             const timespec times[2] = {before.st_atim, before.st_mtim};  // even with the old time
             ::utimensat(AT_FDCWD, (p + ".new").c_str(), times, 0);
             ::rename((p + ".new").c_str(), p.c_str());
         }},
        {"deleted", [](const std::string& p) { ::unlink(p.c_str()); }},
    };
    for (const Case& k : kCases)
        for (const bool beforeBegin : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + (beforeBegin ? ", before the save began" : ", while it was written"));
            TempDir dir;
            const std::string target = dir.File("photo.jpg");
            WriteBytes(target, {'o', 'l', 'd', '!'});
            const FileIdentity read = IdentityNow(target);
            ASSERT_TRUE(read.Known());
            if (k.change && beforeBegin) k.change(target);
            const std::vector<uint8_t> kept = ReadBytes(target);
            std::string why;
            FileReplacer f;
            ReplaceError e = f.Begin(target, &why, &read);
            if (e == ReplaceError::None) {
                Put(f, "new");
                if (k.change && !beforeBegin) k.change(target);
                e = f.Commit(&why);
            }
            if (!k.change) {
                EXPECT_EQ(e, ReplaceError::None) << why;
                EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
            } else {
                EXPECT_EQ(e, ReplaceError::Changed) << why;
                if (beforeBegin) {
                    EXPECT_EQ(ReadBytes(target), kept) << "the other program's version";
                }
                EXPECT_NE(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
                EXPECT_NE(why.find("changed on disk"), std::string::npos) << why;
            }
            f.Begin(dir.File("none"), &why);  // lets the new file go
            EXPECT_EQ(CountEntries(dir.Path()), k.change && std::string(k.name) == "deleted" ? 0u : 1u)
                << "no new file is left";
        }
}

TEST(FileReplacer, CopyingAWorkingCopyTellsTheVersionCopied) {
    TempDir dir;
    WriteBytes(dir.File("photo.jpg"), std::vector<uint8_t>(1000, 1));
    WriteBytes(dir.File("copy.jpg"), {});
    FileIdentity copied;
    ASSERT_TRUE(platform::CopyFileContents(dir.File("photo.jpg"), dir.File("copy.jpg"), nullptr, nullptr, &copied));
    EXPECT_EQ(copied, IdentityNow(dir.File("photo.jpg")));
    // A file that grows while it is copied is no one version: the copy fails.
    struct Growing {
        std::string path;
        bool done = false;
    } growing{dir.File("photo.jpg")};
    FileIdentity none;
    EXPECT_FALSE(platform::CopyFileContents(
        dir.File("photo.jpg"), dir.File("copy.jpg"),
        [](double, void* u) {
            auto* g = static_cast<Growing*>(u);
            if (g->done) return;
            g->done = true;
            const int fd = ::open(g->path.c_str(), O_WRONLY | O_APPEND);
            if (::write(fd, "more", 4) != 4) {
            }
            ::close(fd);
        },
        &growing, &none));
    EXPECT_FALSE(none.Known());
}

// Every extended attribute, the ACL, owner, group and mode, as the system's own tools list them.
std::string Attributes(const std::string& p) {
    return RunTool("getfattr --absolute-names -d -m 'user\\.' '" + p + "' 2>&1") +
           RunTool("getfacl --absolute-names -p '" + p + "' 2>&1 | tail -n +2") + RunTool("stat -c '%a %U %G' '" + p + "'");
}

TEST(FileReplacer, KeepsOwnerGroupModeAttributesAndAcl) {
    for (const char* tool : {"setfattr", "getfattr", "setfacl", "getfacl"})
        ASSERT_TRUE(HaveTool(tool)) << tool << ": scripts/install-deps.sh installs it";
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o'});
    ::chmod(target.c_str(), 0640);
    // The tags a file manager keeps, a value with a zero byte in it, and a reader of the ACL.
    ASSERT_EQ(std::system(("setfattr -n user.xdg.tags -v 'harbour,dawn' '" + target + "'").c_str()), 0);
    ASSERT_EQ(std::system(("setfattr -n user.rating -v 0x0400ff '" + target + "'").c_str()), 0);
    ASSERT_EQ(std::system(("setfacl -m u:nobody:r '" + target + "'").c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), kNobody, kNogroup), 0);  // someone else's photo
    }
    const std::string before = Attributes(target);
    ASSERT_NE(before.find("user.xdg.tags=\"harbour,dawn\""), std::string::npos) << before;
    ASSERT_NE(before.find("user:nobody:r--"), std::string::npos) << before;
    ASSERT_NE(before.find(root ? "640 nobody nogroup" : "640"), std::string::npos) << before;
    Replace(target, "new");
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(Attributes(target), before);

    // A folder whose default ACL new files inherit: the photo had no ACL and gets none.
    ::mkdir(dir.File("shared").c_str(), 0755);
    ASSERT_EQ(std::system(("setfacl -d -m u:nobody:rw '" + dir.File("shared") + "'").c_str()), 0);
    const std::string plain = dir.File("shared/plain.jpg");
    WriteBytes(plain, {'p'});
    ASSERT_EQ(std::system(("setfacl -b '" + plain + "'").c_str()), 0);
    ::chmod(plain.c_str(), 0644);
    const std::string plainBefore = Attributes(plain);
    ASSERT_EQ(plainBefore.find("nobody"), std::string::npos) << plainBefore;
    Replace(plain, "new");
    EXPECT_EQ(Attributes(plain), plainBefore);
}

TEST(FileReplacer, OnlyUnheldTemporariesOfTheImageAreLeftovers) {
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o'});
    // Held: a save of this process under way.
    FileReplacer live;
    std::string why;
    ASSERT_EQ(live.Begin(target, &why), ReplaceError::None) << why;
    // A new file of this image that nobody holds: what a killed save leaves.
    const std::string leftover = KilledSaveLeftover(target);
    ASSERT_FALSE(leftover.empty());
    ASSERT_EQ(::access(leftover.c_str(), F_OK), 0);
    // Not ours, or not only ours: other names, another image's, a link, a file with a second
    // name, and one of our pattern that a user made (no save made it).
    const std::vector<std::string> others = {".photo.jpg.tmp-abc",    "photo.jpg.tmp-Ab12Cd",  ".other.jpg.tmp-Ab12Cd",
                                             ".photo.jpg.tmp-Ln0000", ".photo.jpg.tmp-Hl0000", ".photo.jpg.tmp-Us0000"};
    WriteBytes(dir.File(others[0]), {'1'});
    WriteBytes(dir.File(others[1]), {'2'});
    WriteBytes(dir.File(others[2]), {'3'});
    ASSERT_EQ(::symlink(target.c_str(), dir.File(others[3]).c_str()), 0);
    WriteBytes(dir.File("kept.jpg"), {'4'});
    ASSERT_EQ(::link(dir.File("kept.jpg").c_str(), dir.File(others[4]).c_str()), 0);
    WriteBytes(dir.File(others[5]), {'5'});

    EXPECT_EQ(platform::RemoveLeftoverTemporaries(target), 1);
    EXPECT_EQ(::access(leftover.c_str(), F_OK), -1);
    EXPECT_EQ(::access(live.TempPath().c_str(), F_OK), 0);
    for (const std::string& n : others) {
        struct stat st;
        EXPECT_EQ(::lstat(dir.File(n).c_str(), &st), 0) << n;
    }
    Put(live, "new");
    ASSERT_EQ(live.Commit(&why), ReplaceError::None) << why;
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(ReadBytes(dir.File("kept.jpg")), (std::vector<uint8_t>{'4'}));
}

// Sets $XDG_CACHE_HOME for one scope: the new files' notes go to a cache of the test's own.
class CacheScope {
public:
    explicit CacheScope(const std::string& cache) {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    ~CacheScope() {
        if (old_)
            ::setenv("XDG_CACHE_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    CacheScope(const CacheScope&) = delete;
    CacheScope& operator=(const CacheScope&) = delete;

private:
    std::optional<std::string> old_;
};

// The beginning of the names of the notes of new files made in `folder`: its device.
std::string NotesOfDevice(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return "?";
    char hex[24];
    std::snprintf(hex, sizeof hex, "%llx-", static_cast<unsigned long long>(st.st_dev));
    return hex;
}

// What stands among the notes under a name of the photo's device (every save reads those) but
// is no note of ours is passed over: the save, and the sweep of a killed save's new file, go on
// at once, and it is left as it is.
TEST(FileReplacer, WhatIsNoNoteAmongTheNotesIsPassedOverAndLeftAsItIs) {
    TempDir dir;
    const CacheScope cache(dir.File("cache"));
    const std::string notes = dir.File("cache/talvane/new-files");
    ASSERT_TRUE(platform::MakeFolders(notes, 0700, nullptr));
    const std::string target = dir.File("photo.jpg");
    WriteBytes(target, {'o'});
    std::vector<std::unique_ptr<PlantedThing>> planted;
    for (const fixtures::Planted kind : fixtures::kEveryPlanted) {
        planted.push_back(std::make_unique<PlantedThing>(
            kind, notes + "/" + NotesOfDevice(dir.Path()) + fixtures::NameOf(kind), dir.File("elsewhere")));
        ASSERT_TRUE(planted.back()->Made()) << planted.back()->Why();
    }
    const std::string leftover = KilledSaveLeftover(target);
    ASSERT_FALSE(leftover.empty());
    EXPECT_EQ(platform::RemoveLeftoverTemporaries(target), 1) << "its note was written and read";
    FileReplacer f;
    std::string why;
    ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
    EXPECT_FALSE(f.NewFileUnnoted());
    Put(f, "new");
    ASSERT_EQ(f.Commit(&why), ReplaceError::None) << why;
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    for (const auto& p : planted) EXPECT_EQ(p->Changed(), "");
}

// Where the cache takes no note (its notes folder is a link to another folder, a file, or
// another user's folder), a save still writes and tells that its new file went without one;
// nothing is written into what stands there. A killed save's new file then stays, as the run
// says.
TEST(FileReplacer, WithoutANotesFolderOfItsOwnASaveWritesAndTellsItsNewFileWentUnnoted) {
    const struct {
        const char* name;
        std::function<bool(const std::string& notes, const std::string& elsewhere)> make;
    } cases[] = {
        {"a link to another folder",
         [](const std::string& notes, const std::string& elsewhere) {
             return ::symlink(elsewhere.c_str(), notes.c_str()) == 0;
         }},
        {"a file",
         [](const std::string& notes, const std::string&) {
             WriteBytes(notes, {1});
             return true;
         }},
        {"another user's folder",
         [](const std::string& notes, const std::string&) {
             return ::geteuid() == 0 && ::mkdir(notes.c_str(), 0777) == 0 && ::chown(notes.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const CacheScope cache(dir.File("cache"));
        ASSERT_TRUE(platform::MakeFolders(dir.File("cache/talvane"), 0755, nullptr));
        ASSERT_EQ(::mkdir(dir.File("elsewhere").c_str(), 0777), 0);
        if (!c.make(dir.File("cache/talvane/new-files"), dir.File("elsewhere"))) {
            EXPECT_NE(::geteuid(), 0u) << "not made";
            continue;  // another user's folder needs root to make
        }
        const std::string target = dir.File("photo.jpg");
        WriteBytes(target, {'o'});
        FileReplacer f;
        std::string why;
        ASSERT_EQ(f.Begin(target, &why), ReplaceError::None) << why;
        EXPECT_EQ(f.NewFileUnnoted(), platform::kNotesFolderNotOurs);
        Put(f, "new");
        ASSERT_EQ(f.Commit(&why), ReplaceError::None) << why;
        EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
        EXPECT_EQ(CountEntries(dir.File("elsewhere")), 0u) << "no note went through the link";
        const std::string leftover = KilledSaveLeftover(target);
        ASSERT_FALSE(leftover.empty());
        EXPECT_EQ(platform::RemoveLeftoverTemporaries(target), 0);
        EXPECT_EQ(::access(leftover.c_str(), F_OK), 0) << "not known for ours";
    }
}

// A cache that takes no note for the disk's sake tells that as the system said it: one on a
// full disk, one on a read-only disk (each a mount of the child's own, as root). The save
// still writes.
TEST(FileReplacer, ACacheOnAFullOrReadOnlyDiskTellsWhyItTookNoNote) {
    if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    for (const int cause : {ENOSPC, EROFS}) {
        SCOPED_TRACE(std::strerror(cause));
        TempDir dir;
        const std::string cache = dir.File("cache"), target = dir.File("photo.jpg");
        ASSERT_EQ(::mkdir(cache.c_str(), 0755), 0);
        WriteBytes(target, {'o'});
        const std::string failures = InChild([&] {
            ChildChecks c;
            std::string why;
            if (cause == ENOSPC) {
                if (!MountTinyDiskPrivately(cache, 64 * 1024, &why)) return why;
                // The notes folder exists: its note is what finds no room.
                ::mkdir((cache + "/talvane").c_str(), 0755);
                ::mkdir((cache + "/talvane/new-files").c_str(), 0700);
                const int fd = ::open((cache + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
                const std::vector<char> block(4096, 0);
                while (::write(fd, block.data(), block.size()) > 0) {
                }
                ::close(fd);
            } else if (!MountReadOnlyPrivately(cache, &why)) {
                return why;
            }
            const CacheScope scope(cache);
            FileReplacer f;
            c.Expect(f.Begin(target, &why) == ReplaceError::None, "begin: " + why);
            c.Expect(f.NewFileUnnoted() == cause, std::string("why: ") + std::strerror(f.NewFileUnnoted()));
            c.Expect(f.Write("n", 1) && f.Commit(&why) == ReplaceError::None, "commit: " + why);
            return c.failures;
        });
        EXPECT_EQ(failures, "");
        EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'n'}));
    }
}

TEST(WorkingCopies, PrivateFolderAndFilesNamedInOrder) {
    TempDir dir;
    std::string why, a, b, c;
    std::string folderPath;
    {
        auto folder = platform::WorkingCopyFolder::Create(dir.Path(), &why);
        ASSERT_NE(folder, nullptr) << why;
        folderPath = folder->Path();
        EXPECT_EQ(Mode(folderPath), 0700);
        ASSERT_TRUE(folder->Reserve(4242, 0, ".jpg", &a, &why));
        EXPECT_EQ(a, folderPath + "/QelSoftTLV4242_0.jpg");
        EXPECT_EQ(Mode(a), 0600);
        EXPECT_TRUE(ReadBytes(a).empty());
        // A leftover (or planted) file under the wanted name is never reused.
        ASSERT_EQ(::symlink("/etc/passwd", (folderPath + "/QelSoftTLV4242_2.tif").c_str()), 0);
        ASSERT_TRUE(folder->Reserve(4242, 2, ".tif", &b, &why));
        EXPECT_EQ(b, folderPath + "/QelSoftTLV4242_0.tif");
        ASSERT_TRUE(folder->Reserve(4242, 2, "", &c, &why));
        EXPECT_EQ(c, folderPath + "/QelSoftTLV4242_2");
        // Filling a working copy writes into the reserved file, never through a link.
        WriteBytes(dir.File("src.bin"), std::vector<uint8_t>(70000, 7));
        std::vector<double> seen;
        auto progress = [](double p, void* u) { static_cast<std::vector<double>*>(u)->push_back(p); };
        ASSERT_TRUE(platform::CopyFileContents(dir.File("src.bin"), a, progress, &seen));
        EXPECT_EQ(ReadBytes(a), ReadBytes(dir.File("src.bin")));
        EXPECT_EQ(seen.size(), 3u);  // 32768 + 32768 + 4464 bytes
        EXPECT_DOUBLE_EQ(seen.back(), 1.0);
        EXPECT_FALSE(platform::CopyFileContents(dir.File("src.bin"), folderPath + "/QelSoftTLV4242_2.tif", nullptr,
                                                nullptr));
        EXPECT_FALSE(platform::CopyFileContents(dir.File("nothing"), a, nullptr, nullptr));
        ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0644), 0);
        EXPECT_FALSE(platform::CopyFileContents(dir.File("pipe"), a, nullptr, nullptr));  // no wait for a writer
    }
    // The working copies go; the link put there is not one of them, and stays with the folder.
    for (const std::string& copy : {a, b, c}) EXPECT_EQ(::access(copy.c_str(), F_OK), -1) << copy;
    struct stat st;
    EXPECT_EQ(::lstat((folderPath + "/QelSoftTLV4242_2.tif").c_str(), &st), 0);
    // Without it, nothing is left: the folder goes.
    {
        auto folder = platform::WorkingCopyFolder::Create(dir.Path(), &why);
        ASSERT_NE(folder, nullptr) << why;
        folderPath = folder->Path();
        ASSERT_TRUE(folder->Reserve(4242, 0, ".jpg", &a, &why));
        WriteBytes(a, {1});
    }
    EXPECT_EQ(::access(folderPath.c_str(), F_OK), -1);
}

// The working-copy folder of a run killed (SIGKILL) after it made a working copy of "a.jpg"
// and reserved one of "b.png": its path, as the run left it. Empty when none was made.
std::string KilledRunsFolder(const std::string& root) {
    int out[2];
    if (::pipe(out) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) return {};
    if (pid == 0) {
        ::close(out[0]);
        std::string why, a, b;
        auto folder = platform::WorkingCopyFolder::Create(root, &why);
        if (folder && folder->Reserve(int(::getpid()), 0, ".jpg", &a, &why) &&
            folder->Reserve(int(::getpid()), 1, ".png", &b, &why)) {
            WriteBytes(a, {1, 2, 3});
            if (::write(out[1], folder->Path().data(), folder->Path().size()) != ssize_t(folder->Path().size()))
                ::_exit(1);
        }
        ::close(out[1]);
        for (;;) ::pause();  // until killed, its folder held
    }
    ::close(out[1]);
    std::string path;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        path.append(buf, size_t(n));
    }
    ::close(out[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return path;
}

// At a start, only what killed runs left goes: the folders they marked as theirs and no process
// holds, and from them only their working copies. A user's folder of a like name, an older
// version's unmarked folder, a link, a running process's folder, and a photo put into a killed
// run's folder (with that folder) stay.
TEST(WorkingCopies, OnlyTheWorkingCopiesOfKilledRunsAreRemovedAtStart) {
    TempDir dir;
    std::string why;
    const std::string killed = KilledRunsFolder(dir.Path()), added = KilledRunsFolder(dir.Path());
    ASSERT_FALSE(killed.empty());
    ASSERT_FALSE(added.empty());
    WriteBytes(added + "/holiday.jpg", {9});
    // Named like a working-copy folder of a process that has ended, with a photo in it.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string user = dir.File("tlv-work-" + std::to_string(ended) + "-photos");
    const std::string older = dir.File("tlv-work-" + std::to_string(ended) + "-Ab12Cd");
    for (const std::string& folder : {user, older}) ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    WriteBytes(user + "/holiday.jpg", {4});
    WriteBytes(older + "/QelSoftTLV" + std::to_string(ended) + "_0.jpg", {5});
    // A link under such a name points at a folder of the user's: it is not followed.
    ASSERT_EQ(::mkdir(dir.File("keep").c_str(), 0700), 0);
    WriteBytes(dir.File("keep/photo.jpg"), {6});
    ASSERT_EQ(::symlink(dir.File("keep").c_str(), dir.File("tlv-work-" + std::to_string(ended) + "-Zz99Zz").c_str()),
              0);
    auto mine = platform::WorkingCopyFolder::Create(dir.Path(), &why);
    ASSERT_NE(mine, nullptr) << why;
    EXPECT_NE(mine->Path().find("tlv-work-" + std::to_string(::getpid()) + "-"), std::string::npos);
    std::string copy;
    ASSERT_TRUE(mine->Reserve(4242, 0, ".jpg", &copy, &why)) << why;

    EXPECT_EQ(platform::WorkingCopyFolder::RemoveAbandoned(dir.Path()), 1);
    EXPECT_EQ(::access(killed.c_str(), F_OK), -1) << "the killed run's folder";
    EXPECT_EQ(CountEntries(added), 2u) << "only the user's photo is left, and the mark that tells the folder for ours";
    EXPECT_EQ(ReadBytes(added + "/holiday.jpg"), (std::vector<uint8_t>{9}));
    EXPECT_EQ(ReadBytes(user + "/holiday.jpg"), (std::vector<uint8_t>{4}));
    EXPECT_EQ(ReadBytes(older + "/QelSoftTLV" + std::to_string(ended) + "_0.jpg"), (std::vector<uint8_t>{5}));
    EXPECT_EQ(ReadBytes(dir.File("keep/photo.jpg")), (std::vector<uint8_t>{6}));
    EXPECT_EQ(::access(copy.c_str(), F_OK), 0) << "held by this running process";
    EXPECT_EQ(platform::WorkingCopyFolder::RemoveAbandoned(dir.Path()), 0) << "nothing more at a second start";
}

}  // namespace
