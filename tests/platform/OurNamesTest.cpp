// What the program removes, it removes under a name of its own, and only while that name still
// holds what the program made there: the instance's lock file a killed first instance left, the
// socket beside it, a save's note in the cache, a folder of copies. Anything else planted under
// such a name stays exactly as it was, and the program goes on.
#include "platform/AppFolders.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "platform/OwnFiles.h"
#include "platform/PlantedFiles.h"
#include "platform/SafeFile.h"
#include "platform/SingleInstance.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace our_names {

using fixtures::Planted;
using fixtures::PlantedThing;
using fixtures::TempDir;
using fixtures::UsersFile;

constexpr char kLockName[] = "TLV3Vuvorova-names";

// The names the program removes things under.
enum class Place {
    StaleLock,     // the instance's lock file, when no process holds its lock
    Socket,        // the instance's socket, which the first instance makes anew
    NoteRead,      // a stale note, between the look at it and its removal
    NoteAppended,  // the same, where the note itself was written since the look: longer
    NoteRewritten, // or as long as it was
    NoteOfSave,    // the note of a save's new file, once the save is done
    CopiesFolder,  // a folder of copies, between the look at it and its removal
};

const char* NameOf(Place place) {
    switch (place) {
    case Place::StaleLock: return "StaleLock";
    case Place::Socket: return "Socket";
    case Place::NoteRead: return "NoteRead";
    case Place::NoteAppended: return "NoteAppended";
    case Place::NoteRewritten: return "NoteRewritten";
    case Place::NoteOfSave: return "NoteOfSave";
    case Place::CopiesFolder: return "CopiesFolder";
    }
    return "?";
}

// Sets $XDG_CACHE_HOME for one scope: a save's notes go to the test's own cache.
class CacheHome {
public:
    explicit CacheHome(const std::string& cache) {
        if (const char* old = std::getenv("XDG_CACHE_HOME")) old_ = old;
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    }
    ~CacheHome() {
        if (old_) ::setenv("XDG_CACHE_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_CACHE_HOME");
    }
    CacheHome(const CacheHome&) = delete;
    CacheHome& operator=(const CacheHome&) = delete;

private:
    std::optional<std::string> old_;
};

// The name of the note of the file at `path`: its device and inode.
std::string NoteNameOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return "?";
    char name[64];
    std::snprintf(name, sizeof name, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return name;
}

const std::string kLockText("4242", 5);  // a process id and its NUL, as the toolkit writes it

struct Row {
    Place place;
    Planted kind;
    UsersFile file = {};
    const char* what = "";
    bool mayBeRead = false;  // a small file is read to tell whether it is the program's
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << NameOf(row.place) << " " << fixtures::NameOf(row.kind) << (*row.what ? " (" : "") << row.what
         << (*row.what ? ")" : "");
}

const Row kRows[] = {
    {Place::StaleLock, Planted::Fifo},
    {Place::StaleLock, Planted::Socket},
    {Place::StaleLock, Planted::Link},
    {Place::StaleLock, Planted::Folder},
    {Place::StaleLock, Planted::EmptyFolder},
    {Place::StaleLock, Planted::Giant},
    {Place::StaleLock, Planted::File, {}, "a file of the user's"},
    {Place::StaleLock, Planted::File, {"to do\n"}, "a short file of the user's", true},
    {Place::StaleLock, Planted::File, {"my own notes\n", 0}, "a file nobody may read"},
    {Place::StaleLock, Planted::File, {kLockText, 0644}, "a lock's text, but another mode"},
    {Place::StaleLock, Planted::File, {kLockText, 0600, true}, "a lock's text, linked elsewhere too"},
    {Place::StaleLock, Planted::File, {kLockText, 0600, false, true}, "a lock's text, another user's"},
    {Place::Socket, Planted::Fifo},
    {Place::Socket, Planted::Link},
    {Place::Socket, Planted::EmptyFolder},
    {Place::Socket, Planted::Huge},
    {Place::Socket, Planted::File, {}, "a file of the user's"},
    {Place::NoteRead, Planted::Huge},
    {Place::NoteRead, Planted::File, {}, "a file of the user's"},
    {Place::NoteAppended, Planted::File},
    {Place::NoteRewritten, Planted::File},
    {Place::NoteOfSave, Planted::Huge},
    {Place::NoteOfSave, Planted::File, {}, "a file of the user's", true},
    {Place::CopiesFolder, Planted::EmptyFolder},
};

// The lock: a start takes it beside what stands under its name, and is the one window: a
// start meanwhile, in another process, is a later one. What stood there stays, also once the
// window has ended.
void AtTheLock(const TempDir& dir, const Row& row) {
    const std::string runtime = dir.File("run");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const PlantedThing planted(row.kind, runtime + "/" + kLockName, dir.File("elsewhere"), row.file);
    if (row.file.anotherUsers && ::geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
    ASSERT_TRUE(planted.Made()) << planted.Why();
    {
        std::string why;
        const auto channel = platform::InstanceChannel::Open(kLockName, runtime, &why);
        ASSERT_TRUE(channel) << why;
        EXPECT_TRUE(channel->IsFirst());
        EXPECT_EQ(fixtures::InChild([&] {
                      std::string whyNot;
                      const auto later = platform::InstanceChannel::Open(kLockName, runtime, &whyNot);
                      if (!later) return "a start meanwhile has no channel: " + whyNot;
                      return std::string(later->IsFirst() ? "a start meanwhile is first too" : "");
                  }),
                  "");
    }
    EXPECT_EQ(planted.Changed(row.mayBeRead), "");
}

// The socket: the first instance serves it anew where a killed one left its socket; anything
// else there stays, and the start runs without serving.
void AtTheSocket(const TempDir& dir, const Row& row) {
    const std::string runtime = dir.File("run");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const PlantedThing planted(row.kind, platform::InstanceSocketPath(runtime), dir.File("elsewhere"), row.file);
    ASSERT_TRUE(planted.Made()) << planted.Why();
    std::string why;
    auto channel = platform::InstanceChannel::Open(kLockName, runtime, &why);
    ASSERT_TRUE(channel && channel->IsFirst()) << why;
    EXPECT_FALSE(channel->Serve([](const std::string&) { return platform::ForwardReply{}; },
                                [](const std::string&) {}, &why));
    EXPECT_NE(why.find("no socket"), std::string::npos) << why;
    channel.reset();
    EXPECT_EQ(planted.Changed(), "");
}

// A note looked at as stale: what is under its name when it is removed must be that note as it
// was read. Here it was replaced meanwhile (the new file may well be given the inode freed), or
// written since.
void AtANoteRead(const TempDir& dir, const Row& row) {
    const std::string notes = dir.File("new-files");
    ASSERT_EQ(::mkdir(notes.c_str(), 0700), 0);
    const int folder = ::open(notes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    const std::string name = "fe00-1", path = notes + "/" + name;
    const std::string text("1.5\0x\0/gone", 11);
    fixtures::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    std::string note;
    struct stat read;
    ASSERT_EQ(platform::ReadOwnFile(folder, name, 4096, &note, &read), platform::OwnFile::Read);
    if (row.place == Place::NoteRead) {
        ASSERT_EQ(::unlink(path.c_str()), 0);
        const PlantedThing planted(row.kind, path, dir.File("elsewhere"), row.file);
        ASSERT_TRUE(planted.Made()) << planted.Why();
        EXPECT_FALSE(platform::RemoveOwnFile(folder, name, read));
        EXPECT_EQ(planted.Changed(), "");
        ::close(folder);
        return;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string written = text + "/more";
    if (row.place == Place::NoteAppended) {
        ASSERT_EQ(::pwrite(fd, written.data(), written.size(), 0), ssize_t(written.size()));
    } else {
        // Written as long as it was, until its change time shows it (a clock that moves only
        // every few milliseconds gives a write soon after the look the same time).
        written = std::string(text.size(), 'w');
        struct stat now = read;
        const auto start = std::chrono::steady_clock::now();
        while (now.st_ctim.tv_sec == read.st_ctim.tv_sec && now.st_ctim.tv_nsec == read.st_ctim.tv_nsec) {
            ASSERT_LT(std::chrono::steady_clock::now() - start, tlv::test::kHangGuard) << "the change time stands";
            ASSERT_EQ(::pwrite(fd, written.data(), written.size(), 0), ssize_t(written.size()));
            ASSERT_EQ(::fstat(fd, &now), 0);
        }
    }
    ::close(fd);
    EXPECT_FALSE(platform::RemoveOwnFile(folder, name, read));
    const auto kept = fixtures::ReadBytes(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), written) << "the note written since is gone";
    ::close(folder);
}

// The note of a save's new file goes once the photo is written; what took the note's place
// meanwhile is no note of that file, and stays.
void AtTheNoteOfASave(const TempDir& dir, const Row& row) {
    const CacheHome cache(dir.File("cache"));
    const std::string target = dir.File("photo.jpg");
    fixtures::WriteBytes(target, {'o'});
    platform::FileReplacer save;
    std::string why;
    ASSERT_EQ(save.Begin(target, &why), platform::ReplaceError::None) << why;
    ASSERT_FALSE(save.NewFileUnnoted());
    const std::string note = platform::NewFileNotesFolder() + "/" + NoteNameOf(save.TempPath());
    ASSERT_EQ(::unlink(note.c_str()), 0) << note;
    const PlantedThing planted(row.kind, note, dir.File("elsewhere"), row.file);
    ASSERT_TRUE(planted.Made()) << planted.Why();
    ASSERT_EQ(::write(save.Fd(), "new", 3), 3);
    ASSERT_EQ(save.Commit(&why), platform::ReplaceError::None) << why;
    EXPECT_EQ(fixtures::ReadBytes(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(planted.Changed(row.mayBeRead), "");
}

// A folder of copies held open for its removal: a folder put under its name meanwhile (the
// marked one moved away) is not the one that was looked at.
void AtACopiesFolder(const TempDir& dir, const Row& row) {
    const std::string parent = dir.File("cache");
    const std::string name = "samples-AbC123";
    ASSERT_EQ(::mkdir(parent.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((parent + "/" + name).c_str(), 0700), 0);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int folder = ::open((parent + "/" + name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parentFd, 0);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(platform::WriteCopiesMark(folder, name, {}), 0);
    ASSERT_EQ(::rename((parent + "/" + name).c_str(), (parent + "/moved").c_str()), 0);
    const PlantedThing planted(row.kind, parent + "/" + name, dir.File("elsewhere"), row.file);
    ASSERT_TRUE(planted.Made()) << planted.Why();
    EXPECT_FALSE(platform::RemoveCopiesFolder(parentFd, name, folder, {}));
    EXPECT_EQ(planted.Changed(), "");
    ::close(folder);
    ::close(parentFd);
}

class PlantedUnderOurName : public testing::TestWithParam<Row> {};

TEST_P(PlantedUnderOurName, StaysAsItWas) {
    const Row& row = GetParam();
    TempDir dir;
    switch (row.place) {
    case Place::StaleLock: AtTheLock(dir, row); break;
    case Place::Socket: AtTheSocket(dir, row); break;
    case Place::NoteRead:
    case Place::NoteAppended:
    case Place::NoteRewritten: AtANoteRead(dir, row); break;
    case Place::NoteOfSave: AtTheNoteOfASave(dir, row); break;
    case Place::CopiesFolder: AtACopiesFolder(dir, row); break;
    }
}

// "StaleLockFile_ALocksTextButAnotherMode"
std::string RowName(const testing::TestParamInfo<Row>& info) {
    std::string name = std::string(NameOf(info.param.place)) + fixtures::NameOf(info.param.kind);
    if (*info.param.what) name += "_";
    bool wordStarts = true;
    for (const char* c = info.param.what; *c; ++c) {
        const unsigned char letter = static_cast<unsigned char>(*c);
        if (std::isalnum(letter)) name += char(wordStarts ? std::toupper(letter) : letter);
        wordStarts = *c == ' ';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Everywhere, PlantedUnderOurName, testing::ValuesIn(kRows), RowName);

}  // namespace our_names
