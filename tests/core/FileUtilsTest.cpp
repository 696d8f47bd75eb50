/*
 * Tests file reservation and copying on a real file system, then the arithmetic that scales sizes
 * and rectangles and the mapping from preview mode to colour type. The file tests work in a
 * TempFolder, whose listing also shows whether a copy left a temporary file behind. Copies are
 * checked for contents, permissions and progress, and failed ones for an unchanged destination.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/FileUtils.h"

namespace {

// A private folder for one test, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a string literal.
        char pattern[] = "/tmp/fileutils-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() {
        // rmdir removes only an empty folder, so the files go first. Subfolders are not handled.
        for (const std::string& name : Entries()) ::unlink((path_ + "/" + name).c_str());
        ::rmdir(path_.c_str());
    }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
            ::closedir(dir);
        }
        // readdir gives no fixed order; sorting lets tests compare against a plain list.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps only the permission bits and drops the file type. A path that cannot be examined gives 0.
mode_t Mode(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(FileUtilsReserve, CreatesExclusivelyAndPrivately) {
    TempFolder folder;
    const std::string path = folder.Path("QelSoftTLV1_1.jpg");
    // Despite its name the call creates the file and leaves it there, which is what the mode check
    // below relies on.
    EXPECT_TRUE(CanCreateFile(path));
    EXPECT_EQ(Mode(path), 0600u);
    WriteFile(path, "image");
    EXPECT_FALSE(CanCreateFile(path));  // taken: never truncated
    EXPECT_EQ(ReadFile(path), "image");
    EXPECT_FALSE(CanCreateFile(folder.Path("missing/x")));
}

TEST(FileUtilsCopy, CopiesWithProgress) {
    TempFolder folder;
    std::string bytes(100000, '\0');
    // As 7 is odd, i * 7 runs through all 256 byte values, so zero bytes and line ends are copied
    // too.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    WriteFile(folder.Path("source"), bytes);
    // Starting from -1, a value outside the range of a fraction, shows whether the copy wrote to
    // it.
    double progress = -1;
    ASSERT_TRUE(CopyFileWithProgress(folder.Path("source"), folder.Path("copy"), &progress));
    EXPECT_EQ(progress, 1.0);
    EXPECT_EQ(ReadFile(folder.Path("copy")), bytes);
    EXPECT_EQ(Mode(folder.Path("copy")), 0600u);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"copy", "source"}));
}

TEST(FileUtilsCopy, EmptyFileNeverSetsProgress) {
    TempFolder folder;
    WriteFile(folder.Path("empty"), "");
    double progress = -1;
    ASSERT_TRUE(CopyFileWithProgress(folder.Path("empty"), folder.Path("copy"), &progress));
    EXPECT_EQ(progress, -1);
    EXPECT_EQ(ReadFile(folder.Path("copy")), "");
    EXPECT_TRUE(CopyFileWithProgress(folder.Path("empty"), folder.Path("copy2"), nullptr));
}

TEST(FileUtilsCopy, ReplacingKeepsTheDestinationsPermissions) {
    TempFolder folder;
    WriteFile(folder.Path("source"), "new");
    WriteFile(folder.Path("photo.jpg"), "old contents");
    ::chmod(folder.Path("photo.jpg").c_str(), 0644);
    ASSERT_TRUE(CopyFileWithProgress(folder.Path("source"), folder.Path("photo.jpg"), nullptr));
    EXPECT_EQ(ReadFile(folder.Path("photo.jpg")), "new");
    // A new destination gets 0600, as the first copy test shows, but an existing one keeps its own
    // 0644.
    EXPECT_EQ(Mode(folder.Path("photo.jpg")), 0644u);
}

TEST(FileUtilsCopy, RefusedSourcesLeaveTheDestinationAlone) {
    TempFolder folder;
    WriteFile(folder.Path("dest"), "keep");
    EXPECT_FALSE(CopyFileWithProgress(folder.Path("missing"), folder.Path("dest"), nullptr));
    EXPECT_FALSE(CopyFileWithProgress("/tmp", folder.Path("dest"), nullptr));  // a folder is no file
    WriteFile(folder.Path("source"), "abc");
    EXPECT_FALSE(CopyFileWithProgress(folder.Path("source"), folder.Path("no/such/folder"), nullptr));
    EXPECT_EQ(ReadFile(folder.Path("dest")), "keep");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"dest", "source"}));
}

// A write that runs out of room (here: the file-size limit) fails the copy and leaves
// neither a partial destination nor a temporary file.
TEST(FileUtilsCopy, ShortWriteLeavesNoPartialFile) {
    TempFolder folder;
    WriteFile(folder.Path("source"), std::string(100000, 'x'));
    WriteFile(folder.Path("dest"), "original");
    rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with an error that the copy can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Half of the 100000 bytes fit, so the failure comes in the middle of the data. Only the soft
    // limit is lowered, so it can be raised again.
    small.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    double progress = 0;
    // The result is held until the limit and the handler are restored, so the checks run under
    // normal conditions.
    const bool copied = CopyFileWithProgress(folder.Path("source"), folder.Path("dest"), &progress);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(copied);
    EXPECT_EQ(ReadFile(folder.Path("dest")), "original");
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"dest", "source"}));
}

struct SizeCase {
    wxSize in;
    int factor;
    wxSize down, up;
};

TEST(FileUtilsScale, Sizes) {
    // Scaling down rounds up, so a partly filled cell still counts: 17 / 8 = 2.125 gives 3, while
    // 0 stays 0. Scaling up is exact, 17 * 8 = 136.
    const SizeCase cases[] = {
        {{1, 1}, 8, {1, 1}, {8, 8}},
        {{16, 17}, 8, {2, 3}, {128, 136}},
        {{0, 5}, 2, {0, 3}, {0, 10}},
        {{7, 9}, 1, {7, 9}, {7, 9}},
    };
    for (const auto& c : cases) {
        wxSize out;
        ScaleSizeDown(&out, c.in, c.factor);
        EXPECT_EQ(out, c.down) << c.in.x << "x" << c.in.y << " / " << c.factor;
        ScaleSizeUp(&out, c.in, c.factor);
        EXPECT_EQ(out, c.up) << c.in.x << "x" << c.in.y << " * " << c.factor;
    }
    wxSize copy;
    CopySize(&copy, wxSize(3, 4));
    EXPECT_EQ(copy, wxSize(3, 4));
    wxPoint point;
    CopyPoint(&point, wxPoint(-1, 2));
    EXPECT_EQ(point, wxPoint(-1, 2));
}

TEST(FileUtilsScale, Rects) {
    wxRect down, up, copy;
    // The position 10 / 4 = 2.5 goes down to 2 and the size 2.5 goes up to 3. Scaled back, the
    // rectangle spans 8 to 20 and still covers the original 10 to 20.
    ScaleRectDown(&down, wxRect(10, 10, 10, 10), 4);
    EXPECT_EQ(down, wxRect(2, 2, 3, 3));
    ScaleRectUp(&up, down, 4);
    EXPECT_EQ(up, wxRect(8, 8, 12, 12));
    // The odd position (7,3) goes down to (3,1). Width 1 does not vanish, and height 0 stays
    // empty.
    ScaleRectDown(&down, wxRect(7, 3, 1, 0), 2);
    EXPECT_EQ(down, wxRect(3, 1, 1, 0));
    CopyRectValue(&copy, wxRect(1, 2, 3, 4));
    EXPECT_EQ(copy, wxRect(1, 2, 3, 4));
}

TEST(FileUtilsPreviewMode, ColourTypes) {
    // Modes outside 0 to 3 give -1. As out starts at 99, this also shows that the function writes
    // a result for them.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 4}, {2, 2}, {3, 5}, {4, -1}, {-1, -1}};
    for (const auto& [mode, type] : cases) {
        int out = 99;
        ColourTypeFromPreviewMode(&out, mode);
        EXPECT_EQ(out, type) << mode;
    }
    ColourTypeFromPreviewMode(nullptr, 0);
}

}  // namespace
