// The real program where its settings folder takes no file: a file stands in the folder's
// place (any user can make that), or the folder is on a full disk (a 64 KB tmpfs, filled, in a
// mount namespace of the program's own: root only). OK still writes the photo; the run's last
// note, the program's own message, names the settings file and the cause, and the program ends
// by itself once it is read; the toolkit puts up no box of its own. Cancel ends as ever, and the terminal says what was
// not kept. What the toolkit logs itself goes to the terminal too.
#include "Starts.h"
#include "controls/Localization.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace e2e_starts;

enum class Place { FolderIsAFile, FullDisk };
enum class Way { Ok, Cancel };

const char* NameOf(Place p) { return p == Place::FolderIsAFile ? "FolderIsAFile" : "FullDisk"; }
const char* NameOf(Way w) { return w == Way::Ok ? "Ok" : "Cancel"; }

// Mounts a 64 KB tmpfs over the config folder, with the program's folder and an earlier
// settings file on it, fills it, and becomes the program: the same process, so that its
// windows carry this process's id.
constexpr char kFullDisk[] =
    "mount -t tmpfs -o size=64k,mode=0755 tmpfs \"$1\" || exit 125; mkdir \"$1/talvane\" && "
    "printf 'ShowQSS=0\\n' > \"$1/talvane/settings.conf\" || exit 125; "
    "cat /dev/zero > \"$1/filler\" 2>/dev/null; shift; exec \"$@\"";

class SettingsFolderTakesNoFile : public testing::TestWithParam<std::tuple<Place, Way>> {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        InitLocalization("en", "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    }
    void TearDown() override { FreeLocalization(); }
};

TEST_P(SettingsFolderTakesNoFile, TheProgramEndsByItselfAndSaysWhichFileAndWhy) {
    const auto [place, way] = GetParam();
    if (place == Place::FullDisk && !fixtures::CanMountPrivately())
        GTEST_SKIP() << "no mount namespace may be made here (not root)";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::string photo = dir.File("photos/photo.png");
    fixtures::Encode(photo, imaging::Container::Png, fixtures::Gradient(96, 64, 3, 1));
    const std::vector<uint8_t> original = fixtures::ReadBytes(photo);
    const std::string folder = dir.File("config/talvane"), settings = folder + "/settings.conf";
    const std::string usersFile = "a file of the user's\n";
    if (place == Place::FolderIsAFile) fixtures::WriteBytes(folder, {usersFile.begin(), usersFile.end()});

    // The run's last note, as it reads on the screen.
    const wxString reason = Translate(place == Place::FullDisk ? "@IPMHost.WarningsErrors.WriteReason.NoSpace"
                                                               : "@IPMHost.WarningsErrors.WriteReason.NotFolder");
    const std::string message = FillPlaceholders(Translate("@IPMHost.WarningsErrors.SettingsNotSaved"),
                                                 {{"%file", wxString::FromUTF8(settings)}, {"%reason", reason}})
                                    .utf8_string();
    // The screen is looked at while the note is up; its OK (the run's, the newest window's
    // 5100) ends the run.
    const std::string held = dir.File("held"), go = dir.File("go");
    const std::string script =
        way == Way::Ok ? "wait IPMHostDialog; waitshown; filter tlv3::ContrastOnly; enabled #5100; click #5100; "
                         "waittext Progress " + message + "; shot Progress settings-not-written-" + NameOf(place) +
                             "; touch " + held + "; waitfile " + go + "; click #5100"
                       : "wait IPMHostDialog; waitshown; click #5101";
    const std::vector<std::string> env = {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + dir.File("driver.log"),
                                          "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())};
    std::vector<std::string> args = {photo};
    std::string program = TLV_DRIVEN;
    if (place == Place::FullDisk) {
        args = {"-m", "--", "/bin/sh", "-c", kFullDisk, "sh", dir.File("config"), TLV_DRIVEN, photo};
        program = "/usr/bin/unshare";
    }
    Started started(dir, program, args, dir.File("output.txt"), env);
    const auto log = [&] { return started.Output() + "\ndriver log:\n" + Text(dir.File("driver.log")); };

    // 125: the shell could not mount the small disk (a sandbox may forbid it).
    const auto noDisk = [&] { return place == Place::FullDisk && started.Ended() && started.status() == 125; };
    if (way == Way::Ok) {
        Until([&] { return fs::exists(held) || started.Ended(); });
        if (noDisk()) GTEST_SKIP() << "no tmpfs could be mounted: " << started.Output();
        ASSERT_TRUE(fs::exists(held) && !started.Ended()) << "the run did not end with the note\n" << log();
        EXPECT_NE(fixtures::ReadBytes(photo), original) << "the photo is written before the note";
        // Its windows: the main window and the run's; nothing of the toolkit's.
        std::multiset<std::string> titles;
        for (const tlv::test::ShownWindow& w : started.Windows())
            if (!w.title.empty() && w.title != "talvane") titles.insert(w.title);  // a tooltip bears the latter
        EXPECT_EQ(titles, (std::multiset<std::string>{"Talvane Pro 3.0", "Progress"}));
        fixtures::WriteBytes(go, {'\n'});
    }
    ASSERT_TRUE(Until([&] { return started.Ended(); })) << "the program did not end by itself\n" << log();
    if (noDisk()) GTEST_SKIP() << "no tmpfs could be mounted: " << started.Output();
    EXPECT_EQ(started.status(), 0) << log();
    if (way == Way::Ok) {
        EXPECT_NE(fixtures::ReadBytes(photo), original) << "OK wrote the photo";
    } else {
        EXPECT_EQ(fixtures::ReadBytes(photo), original);
    }

    // The terminal's line names the file, the cause and what is not kept; the toolkit said nothing.
    const std::string cause = place == Place::FullDisk ? "No space left on device" : "Not a directory";
    const std::string unkept = way == Way::Ok
                                   ? "the window's place and size, the view chosen and the favourites are not kept"
                                   : "the window's place and size are not kept";
    const std::string output = started.Output();
    EXPECT_NE(output.find("talvane: could not write " + settings + ": " + cause + "; " + unkept + "\n"),
              std::string::npos)
        << output;
    size_t lines = 0;
    for (size_t at = output.find("could not write"); at != std::string::npos;
         at = output.find("could not write", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << "said once:\n" << output;
    EXPECT_EQ(output.find("configuration file"), std::string::npos) << "the toolkit's own words:\n" << output;
    if (place == Place::FolderIsAFile) {
        EXPECT_EQ(Text(folder), usersFile) << "the user's file is left as it was";
    }
}

// The toolkit's own complaint about a line of the settings file that it cannot read goes to the
// terminal, in the program's name, not into a box of the toolkit's over the window.
TEST(ToolkitLog, GoesToTheTerminalNotIntoABoxOfItsOwn) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::string photo = dir.File("photos/photo.png");
    fixtures::Encode(photo, imaging::Container::Png, fixtures::Gradient(96, 64, 3, 1));
    const std::string settings = dir.File("config/talvane/settings.conf");
    fs::create_directories(dir.File("config/talvane"));
    const std::string damaged = "ShowQSS=1\nthis line has no equals sign\n";
    fixtures::WriteBytes(settings, {damaged.begin(), damaged.end()});
    // Idle twice once the photo is shown: a box of the toolkit's for the start is up by then.
    const std::string shown = dir.File("shown"), go = dir.File("go");
    Started started(dir, TLV_DRIVEN, photo, dir.File("output.txt"),
                    {"TLV_DRIVE=wait IPMHostDialog; waitshown; idle; touch " + shown + "; waitfile " + go +
                         "; click #5101",
                     "TLV_DRIVE_LOG=" + dir.File("driver.log"),
                     "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(Until([&] { return fs::exists(shown) || started.Ended(); }) && !started.Ended())
        << started.Output() << Text(dir.File("driver.log"));
    std::vector<std::string> titles;
    for (const tlv::test::ShownWindow& w : started.Windows())
        if (!w.title.empty() && w.title != "talvane") titles.push_back(w.title);
    EXPECT_EQ(titles, std::vector<std::string>{"Talvane Pro 3.0"}) << "the main window alone";
    fixtures::WriteBytes(go, {'\n'});
    ASSERT_TRUE(Until([&] { return started.Ended(); })) << Text(dir.File("driver.log"));
    EXPECT_EQ(started.status(), 0);
    EXPECT_NE(started.Output().find("talvane: file '" + settings + "', line 2: '=' expected.\n"), std::string::npos)
        << started.Output();
}

INSTANTIATE_TEST_SUITE_P(EveryPlaceAndWay, SettingsFolderTakesNoFile,
                         testing::Combine(testing::Values(Place::FolderIsAFile, Place::FullDisk),
                                          testing::Values(Way::Ok, Way::Cancel)),
                         [](const testing::TestParamInfo<std::tuple<Place, Way>>& info) {
                             return std::string(NameOf(std::get<0>(info.param))) + NameOf(std::get<1>(info.param));
                         });

}  // namespace
