// What stands in the program's runtime folder under its lock file's name without being the
// program's lock (a named pipe, a link to a file elsewhere, a file of the user's that nobody may
// read, a sparse file of 4 GiB): a start opens its window as ever, a later start hands its photo
// to that window, and what stood there is left exactly as it was.
#include "Starts.h"
#include "platform/AppFolders.h"
#include "platform/ImageFixtures.h"
#include "platform/PlantedFiles.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <cstdlib>
#include <ostream>
#include <string>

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
    // The window, once shown and idle, says so; it ends by its Cancel once it holds both photos
    // and the test lets it.
    const std::string shown = dir.File("shown"), done = dir.File("done"), log = dir.File("driver.log");
    Started first(dir, TLV_DRIVEN, dir.File("photos/photo-0.png"), dir.File("first.txt"),
                  {"TLV_DRIVE=wait IPMHostDialog; waitshown; idle; touch " + shown + "; waitfile " + done +
                       "; waittext IPMHostDialog OK (2 images); click #5101",
                   "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(Until([&] { return fs::exists(shown) || first.Ended(); }) && !first.Ended())
        << "the window did not open: " << first.Output() << Text(log);
    Started later(dir, TLV_PROGRAM, "photo-1.png", dir.File("later.txt"));
    ASSERT_TRUE(Until([&] { return later.Ended(); })) << "the later start does not end: " << later.Output();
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

}  // namespace runtime_folder
