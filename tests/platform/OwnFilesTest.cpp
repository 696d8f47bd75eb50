// Reading the program's own files: only a small regular file reached without a link is read;
// anything else under its name is passed over at once, never waited on, read or followed.
#include "platform/AppFolders.h"
#include "platform/ImageFixtures.h"
#include "platform/OwnFiles.h"
#include "platform/PlantedFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using fixtures::Planted;
using fixtures::PlantedThing;
using fixtures::TempDir;
using platform::OwnFile;

namespace {

constexpr size_t kLimit = 1 << 20;

TEST(OwnFiles, OnlyASmallRegularFileIsReadAndNothingElseIsWaitedOnOrFollowed) {
    TempDir dir;
    fixtures::WriteBytes(dir.File("ours"), {'o', 'k'});
    std::string content = "stale";
    ASSERT_EQ(platform::ReadOwnFile(AT_FDCWD, dir.File("ours"), kLimit, &content), OwnFile::Read);
    EXPECT_EQ(content, "ok");
    EXPECT_EQ(platform::ReadOwnFile(AT_FDCWD, dir.File("missing"), kLimit, &content), OwnFile::Missing);
    EXPECT_EQ(platform::CheckOwnFile(AT_FDCWD, dir.File("missing/below"), kLimit), OwnFile::Missing);
    // The limit itself is read; one byte more is no file of ours.
    EXPECT_EQ(platform::CheckOwnFile(AT_FDCWD, dir.File("ours"), 2), OwnFile::Read);
    EXPECT_EQ(platform::ReadOwnFile(AT_FDCWD, dir.File("ours"), 1, &content), OwnFile::NotOurs);
    EXPECT_EQ(content, "");

    for (const Planted kind : fixtures::kEveryPlanted) {
        SCOPED_TRACE(fixtures::NameOf(kind));
        const std::string path = dir.File(std::string("planted-") + fixtures::NameOf(kind));
        const PlantedThing planted(kind, path, dir.File("elsewhere"));
        ASSERT_TRUE(planted.Made()) << planted.Why();
        content = "stale";
        EXPECT_EQ(platform::ReadOwnFile(AT_FDCWD, path, kLimit, &content), OwnFile::NotOurs);
        EXPECT_EQ(content, "");
        EXPECT_EQ(platform::CheckOwnFile(AT_FDCWD, path, kLimit), OwnFile::NotOurs);
        EXPECT_EQ(planted.Changed(), "");
        // Where a link is allowed, only what it leads to counts: a regular file is read.
        EXPECT_EQ(platform::CheckOwnFile(AT_FDCWD, path, kLimit, true),
                  kind == Planted::Link ? OwnFile::Read : OwnFile::NotOurs);
        // Only a folder of this user's, not a link to one, holds files of ours.
        const int folder = platform::OpenOwnFolder(AT_FDCWD, path);
        EXPECT_EQ(folder >= 0, kind == Planted::Folder);
        if (folder >= 0) ::close(folder);
    }
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), dir.File("linked-folder").c_str()), 0);
    EXPECT_EQ(platform::OpenOwnFolder(AT_FDCWD, dir.File("linked-folder")), -1);
    EXPECT_EQ(errno, ENOTDIR);
}

// A copies folder whose mark is anything but a small regular file is not known for ours: a
// start without images leaves it as it is, at once, with the photo in it.
TEST(OwnFiles, AFolderWhoseMarkIsNoFileOfOursStays) {
    TempDir dir;
    const std::string cache = dir.File("cache");
    for (const Planted kind : fixtures::kEveryPlanted) {
        SCOPED_TRACE(fixtures::NameOf(kind));
        const std::string folder = cache + "/samples-" + std::string(fixtures::NameOf(kind)).substr(0, 4) + "00";
        ASSERT_TRUE(platform::MakeFolders(folder, 0700, nullptr));
        fixtures::WriteBytes(folder + "/photo.jpg", {7});
        const PlantedThing planted(kind, folder + "/" + platform::kCopiesMark, dir.File("elsewhere"));
        ASSERT_TRUE(planted.Made()) << planted.Why();
        EXPECT_EQ(platform::RemoveUnusedFolders(cache, "samples-"), 0);
        EXPECT_EQ(fixtures::ReadBytes(folder + "/photo.jpg"), (std::vector<uint8_t>{7}));
        EXPECT_EQ(planted.Changed(), "");
    }
}

// Each copy's name joins the mark whole, and only a mark that names the folder it is in
// lists its copies.
TEST(OwnFiles, CopiesAreAddedToTheMarkWholeAndAMarkNamesItsOwnFolderOnly) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("work-Ab12Cd").c_str(), 0700), 0);
    const int folder = ::open(dir.File("work-Ab12Cd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(platform::WriteCopiesMark(folder, "work-Ab12Cd", {"a.jpg"}), 0);
    EXPECT_EQ(platform::AddToCopiesMark(folder, "b.png"), 0);
    for (const char* bad : {"", ".", "..", "sub/c.jpg"}) EXPECT_EQ(platform::AddToCopiesMark(folder, bad), EINVAL) << bad;
    EXPECT_EQ(platform::ReadCopiesMark(folder, "work-Ab12Cd"), (std::vector<std::string>{"a.jpg", "b.png"}));
    EXPECT_EQ(platform::ReadCopiesMark(folder, "work-Zz99Zz"), std::nullopt) << "renamed: no longer ours";
    ::close(folder);
}

}  // namespace
