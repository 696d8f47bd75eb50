#include "platform/SafeFile.h"
#include "platform/WorkingCopy.h"
#include "platform/ImageFixtures.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fixtures;
using platform::FileReplacer;
using platform::ReplaceError;

namespace {

int Mode(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

size_t CountEntries(const std::string& folder) {
    size_t n = 0;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.')) ++n;
        ::closedir(d);
    }
    return n;
}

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

TEST(FileReplacer, ALinkKeepsPointingAtTheResult) {
    TempDir dir;
    ::mkdir(dir.File("real").c_str(), 0755);
    WriteBytes(dir.File("real/a.png"), {'o'});
    ASSERT_EQ(::symlink(dir.File("real/a.png").c_str(), dir.File("link.png").c_str()), 0);
    FileReplacer f;
    std::string why;
    ASSERT_EQ(f.Begin(dir.File("link.png"), &why), ReplaceError::None);
    Put(f, "n");
    ASSERT_EQ(f.Commit(&why), ReplaceError::None);
    EXPECT_EQ(Mode(dir.File("link.png")) >= 0 && (::access(dir.File("link.png").c_str(), F_OK) == 0), true);
    struct stat st;
    ASSERT_EQ(::lstat(dir.File("link.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(dir.File("real/a.png")), (std::vector<uint8_t>{'n'}));
}

TEST(FileReplacer, ProtectedFilesAndFoldersAreRefusedUntouched) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anything";
    TempDir dir;
    std::string why;
    WriteBytes(dir.File("ro.jpg"), {'r'});
    ::chmod(dir.File("ro.jpg").c_str(), 0444);
    FileReplacer f;
    EXPECT_EQ(f.Begin(dir.File("ro.jpg"), &why), ReplaceError::WriteProtected);
    EXPECT_EQ(ReadBytes(dir.File("ro.jpg")), (std::vector<uint8_t>{'r'}));
    ::mkdir(dir.File("locked").c_str(), 0755);
    WriteBytes(dir.File("locked/a.jpg"), {'a'});
    ::chmod(dir.File("locked").c_str(), 0555);
    EXPECT_EQ(f.Begin(dir.File("locked/a.jpg"), &why), ReplaceError::WriteProtected);
    EXPECT_EQ(ReadBytes(dir.File("locked/a.jpg")), (std::vector<uint8_t>{'a'}));
    EXPECT_EQ(f.Begin(dir.File("missing.jpg"), &why), ReplaceError::Failed);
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
    EXPECT_EQ(::access(folderPath.c_str(), F_OK), -1);  // the folder and its files are gone
}

TEST(WorkingCopies, AbandonedFoldersOfEndedProcessesAreRemovedAtStart) {
    TempDir dir;
    std::string why;
    // A process that has ended: its id names the folder a crash would have left.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string dead = dir.File("tlv-work-" + std::to_string(ended) + "-Ab12Cd");
    ASSERT_EQ(::mkdir(dead.c_str(), 0700), 0);
    WriteBytes(dead + "/QelSoftTLV" + std::to_string(ended) + "_0.jpg", {1, 2, 3});
    // A link under such a name points at a folder of the user's: it is not followed.
    ASSERT_EQ(::mkdir(dir.File("keep").c_str(), 0700), 0);
    WriteBytes(dir.File("keep/photo.jpg"), {4});
    ASSERT_EQ(::symlink(dir.File("keep").c_str(), dir.File("tlv-work-" + std::to_string(ended) + "-Zz99Zz").c_str()),
              0);
    // Folders that are no working copies, and the folder of this running process.
    ASSERT_EQ(::mkdir(dir.File("tlv-work-notapid").c_str(), 0700), 0);
    auto mine = platform::WorkingCopyFolder::Create(dir.Path(), &why);
    ASSERT_NE(mine, nullptr) << why;
    EXPECT_NE(mine->Path().find("tlv-work-" + std::to_string(::getpid()) + "-"), std::string::npos);

    EXPECT_EQ(platform::WorkingCopyFolder::RemoveAbandoned(dir.Path()), 1);
    EXPECT_EQ(::access(dead.c_str(), F_OK), -1);
    EXPECT_EQ(::access(mine->Path().c_str(), F_OK), 0);
    EXPECT_EQ(::access(dir.File("tlv-work-notapid").c_str(), F_OK), 0);
    EXPECT_EQ(ReadBytes(dir.File("keep/photo.jpg")), (std::vector<uint8_t>{4}));
}

}  // namespace
