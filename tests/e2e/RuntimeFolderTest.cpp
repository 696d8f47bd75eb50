// What stands in the program's runtime folder under its lock file's name without being the
// program's lock (a named pipe, a link to a file elsewhere, a file of the user's that nobody may
// read, a sparse file of 4 GiB): a start opens its window as ever, a later start hands its photo
// to that window, and what stood there is left exactly as it was. Neither dwells on it: each
// start's check of the lock ends within seconds, as a later start's waiting window shows.
#include "Starts.h"
#include "platform/AppFolders.h"
#include "platform/ImageFixtures.h"
#include "platform/PlantedFiles.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace runtime_folder {

using namespace e2e_starts;
using fixtures::Planted;
using fixtures::UsersFile;

struct Planting {
    Planted kind;
    UsersFile file;
    const char* name;
};

void PrintTo(const Planting& planting, std::ostream* out) { *out << planting.name; }

class LockNameTaken : public testing::TestWithParam<Planting> {};

// A start checks the lock holding its start guard ("<lock>.starting") open; one that waits on
// what stands under the lock's name (a named pipe opened for reading waits for a writer, a
// giant file read through takes its time) holds it open meanwhile. The check takes moments; it
// is given as long as a later start's waiting window is to show (its own start-up is not in
// it), and a start that held it longer fails its test then, not at the hang guard.
constexpr auto kLockCheckWithin = std::chrono::milliseconds(kWaitingWindowWithinMs);

// Whether process `pid` has `path` open now.
bool HoldsOpen(pid_t pid, const std::string& path) {
    std::error_code e;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", e)) {
        std::error_code gone;  // a descriptor closed while the folder is read
        if (fs::read_symlink(fd.path(), gone) == path) return true;
    }
    return false;
}

// Waits until `done` holds; false, saying why in `*why`, when `start` held `guard` open for
// longer than kLockCheckWithin or the hang guard ran out first.
bool UntilCheckedInTime(const Started& start, const std::string& guard, const std::function<bool()>& done,
                        std::string* why) {
    const auto begun = Clock::now();
    std::optional<Clock::time_point> checking;
    while (!done()) {
        const auto now = Clock::now();
        if (!HoldsOpen(start.pid(), guard)) {
            checking.reset();
        } else if (!checking) {
            checking = now;
        } else if (now - *checking > kLockCheckWithin) {
            *why = "the start's check of the lock took longer than " +
                   std::to_string(kLockCheckWithin.count()) + " ms";
            return false;
        }
        if (now - begun > tlv::test::kHangGuard) {
            *why = "the hang guard ran out";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST_P(LockNameTaken, AStartOpensItsWindowALaterHandsItsPhotoToItAndWhatStoodThereStays) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    for (const char* photo : {"photos/photo-0.png", "photos/photo-1.png"})
        fixtures::Encode(dir.File(photo), imaging::Container::Png, fixtures::Gradient(48, 32, 3, 1));
    const std::string runtime = dir.File("runtime/talvane");
    ASSERT_TRUE(platform::EnsurePrivateFolder(runtime, nullptr));
    const fixtures::PlantedThing planted(GetParam().kind, runtime + "/TLV3Vuvorova-" + wxGetUserId().utf8_string(),
                                         dir.File("elsewhere"), GetParam().file);
    ASSERT_TRUE(planted.Made()) << planted.Why();
    const std::string guard = runtime + "/TLV3Vuvorova-" + wxGetUserId().utf8_string() + ".starting";
    std::string why;
    // The window, once shown and idle, says so; it ends by its Cancel once it holds both photos
    // and the test lets it.
    const std::string shown = dir.File("shown"), done = dir.File("done"), log = dir.File("driver.log");
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; idle; touch " + shown + "; waitfile " + done +
                       "; waittext IPMHostDialog OK (2 images); click #5101",
                   "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(UntilCheckedInTime(first, guard, [&] { return fs::exists(shown) || first.Ended(); }, &why))
        << why << "\n" << first.Output() << Text(log);
    ASSERT_FALSE(first.Ended()) << "the window did not open: " << first.Output() << Text(log);
    Started later(dir, TLV_PROGRAM, "photo-1.png", dir.File("later.txt"));
    ASSERT_TRUE(UntilCheckedInTime(later, guard, [&] { return later.Ended(); }, &why))
        << why << "\n" << later.Output();
    EXPECT_EQ(later.status(), 0);
    EXPECT_EQ(WithoutWaiting(later.Output(), first.pid(), "photo-1.png"),
              "talvane: handed 1 image to the window already open\n");
    fixtures::WriteBytes(done, {'\n'});
    ASSERT_TRUE(Until([&] { return first.Ended(); })) << "the window does not end: " << Text(log);
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(log);
    EXPECT_EQ(planted.Changed(), "");
}

INSTANTIATE_TEST_SUITE_P(RuntimeFolder, LockNameTaken,
                         testing::Values(Planting{Planted::Fifo, {}, "Fifo"}, Planting{Planted::Link, {}, "Link"},
                                         Planting{Planted::File, {"my own notes\n", 0}, "UsersFileNobodyMayRead"},
                                         Planting{Planted::Giant, {}, "SparseFileOf4GiB"}),
                         [](const testing::TestParamInfo<Planting>& info) { return std::string(info.param.name); });

// A runtime folder that takes no file (its disk full, or read-only: a tmpfs of the program's own
// in a mount namespace, root only): the window opens as ever, and the terminal says in the
// program's words which file could not be made and why, and what that means; the toolkit's
// own lines about its lock file are not shown.
TEST(RuntimeFolderTakesNoFile, TheWindowOpensAndTheTerminalNamesTheFileAndTheCause) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    if (!fixtures::CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    struct Case {
        const char* name;
        const char* disk;  // made on the tmpfs "$1", the runtime folder, before the program starts
        std::string file;  // in the runtime folder's "talvane"
        const char* cause;
    };
    const std::string lock = "TLV3Vuvorova-" + wxGetUserId().utf8_string();
    const Case cases[] = {
        {"full", "mkdir -m 700 \"$1/talvane\" && { cat /dev/zero > \"$1/filler\"; true; }",
         "the lock file %/" + lock, "No space left on device"},
        {"read-only", "mkdir -m 700 \"$1/talvane\" && mount -o remount,ro \"$1\"", "the file %/" + lock + ".starting",
         "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::TempDir dir;
        MakeFolders(dir);
        const std::string photo = dir.File("photos/photo.png");
        fixtures::Encode(photo, imaging::Container::Png, fixtures::Gradient(48, 32, 3, 1));
        const std::string runtime = dir.File("runtime");
        const std::string script = std::string("mount -t tmpfs -o size=64k,mode=0700 tmpfs \"$1\" || exit 125; ") +
                                   c.disk + " 2>/dev/null || exit 125; shift; exec \"$@\"";
        Started started(dir, "/usr/bin/unshare",
                        {"-m", "--", "/bin/sh", "-c", script, "sh", runtime, TLV_DRIVEN, photo}, dir.File("output.txt"),
                        {"TLV_DRIVE=wait IPMHostDialog; waitshown; click #5101", "TLV_DRIVE_LOG=" + dir.File("driver.log"),
                         "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
        ASSERT_TRUE(Until([&] { return started.Ended(); })) << "the window did not end: " << Text(dir.File("driver.log"));
        if (started.status() == 125) GTEST_SKIP() << "no tmpfs could be mounted: " << started.Output();
        EXPECT_EQ(started.status(), 0) << started.Output() << Text(dir.File("driver.log"));
        std::string file = c.file;
        file.replace(file.find('%'), 1, runtime + "/talvane");
        EXPECT_EQ(started.Output(), "talvane: could not make " + file + ": " + c.cause +
                                        "; this window takes no images from later starts, which open windows of "
                                        "their own\n");
    }
}

}  // namespace runtime_folder
