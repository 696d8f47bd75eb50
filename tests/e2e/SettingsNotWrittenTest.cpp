// The real program where its settings folder takes no file: a file stands in the folder's
// place (any user can make that), or the folder is on a full disk (a 64 KB tmpfs, filled, in a
// mount namespace of the program's own: root only). OK still writes the photo; the run's last
// note, the program's own message, names the settings file and the cause, and the program ends
// by itself once it is read. Cancel, Escape and the window manager's close say over the window,
// before it goes, that its place and size are not kept, and the program ends once that is
// answered. After the settings dialog has told that its choices are not kept, OK still tells
// what it loses. The toolkit puts up no box of its own, and what it logs itself goes to the
// terminal. A window manager (openbox) runs as on a desktop: it gives the windows the keyboard
// and closes a window when asked to.
#include "Starts.h"
#include "WindowManagerSupport.h"
#include "controls/Localization.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace e2e_starts;

enum class Place { FolderIsAFile, FullDisk };
// OK; Cancel, Escape and the window manager's close; the settings dialog's OK, then OK.
enum class Way { Ok, Cancel, Escape, WindowManager, SettingsThenOk };

const char* NameOf(Place p) { return p == Place::FolderIsAFile ? "FolderIsAFile" : "FullDisk"; }
const char* NameOf(Way w) {
    switch (w) {
    case Way::Ok: return "Ok";
    case Way::Cancel: return "Cancel";
    case Way::Escape: return "Escape";
    case Way::WindowManager: return "WindowManager";
    case Way::SettingsThenOk: return "SettingsThenOk";
    }
    return "?";
}
bool Closes(Way w) { return w == Way::Cancel || w == Way::Escape || w == Way::WindowManager; }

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
        ASSERT_TRUE(fixtures::HaveTool("openbox") && fixtures::HaveTool("xdotool"))
            << "scripts/install-deps.sh installs openbox and xdotool";
        InitLocalization("en", "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        MakeFolders(dir_);
        wm_.emplace();
        ASSERT_TRUE(wm_->Ready()) << "openbox did not start";
    }
    void TearDown() override { FreeLocalization(); }

    fixtures::TempDir dir_;
    // Ended as a desktop ends it (SIGTERM), so that it takes its properties off the root window:
    // the display may go on to another test, whose toolkit would wait for a window manager
    // left named there.
    std::optional<e2e_wm::WindowManager> wm_;
};

TEST_P(SettingsFolderTakesNoFile, TheProgramEndsByItselfAndSaysWhichFileAndWhy) {
    const auto [place, way] = GetParam();
    if (place == Place::FullDisk && !fixtures::CanMountPrivately())
        GTEST_SKIP() << "no mount namespace may be made here (not root)";
    const fixtures::TempDir& dir = dir_;
    const std::string photo = dir.File("photos/photo.png");
    fixtures::Encode(photo, imaging::Container::Png, fixtures::Gradient(96, 64, 3, 1));
    const std::vector<uint8_t> original = fixtures::ReadBytes(photo);
    const std::string folder = dir.File("config/talvane"), settings = folder + "/settings.conf";
    const std::string usersFile = "a file of the user's\n";
    if (place == Place::FolderIsAFile) fixtures::WriteBytes(folder, {usersFile.begin(), usersFile.end()});

    // The program's messages, as they read on the screen.
    const wxString reason = Translate(place == Place::FullDisk ? "@IPMHost.WarningsErrors.WriteReason.NoSpace"
                                                               : "@IPMHost.WarningsErrors.WriteReason.NotFolder");
    const auto message = [&](const char* key) {
        return FillPlaceholders(Translate(key), {{"%file", wxString::FromUTF8(settings)}, {"%reason", reason}})
            .utf8_string();
    };
    // The screen is looked at while the last message is up; its answer ends the program: the
    // run's OK (the newest window's 5100) after OK, Return or Escape after a close.
    const std::string held = dir.File("held"), go = dir.File("go"), ready = dir.File("ready");
    const std::string shot = std::string("settings-not-written-") + NameOf(place) + NameOf(way);
    std::string script = "wait IPMHostDialog; waitshown; active IPMHostDialog; ";
    if (way == Way::SettingsThenOk)
        script += "click #1003; active dialog; click #5100; waittext dialog " +
                  message("@IPMHost.WarningsErrors.SettingsChoicesNotSaved") + "; active dialog; key Return; " +
                  "gone dialog; ";
    if (way == Way::Ok || way == Way::SettingsThenOk)
        script += "filter tlv3::ContrastOnly; enabled #5100; click #5100; waittext Progress " +
                  message("@IPMHost.WarningsErrors.SettingsNotSaved") + "; shot Progress " + shot + "; touch " +
                  held + "; waitfile " + go + "; click #5100";
    if (Closes(way))
        script += std::string(way == Way::Cancel ? "click #5101" : way == Way::Escape ? "key Escape" : "touch " + ready) +
                  "; waittext dialog " + message("@IPMHost.WarningsErrors.WindowPlaceNotSaved") +
                  "; active dialog; shot dialog " + shot + "; touch " + held + "; waitfile " + go + "; key " +
                  (way == Way::Escape ? "Escape" : "Return");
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
    if (way == Way::WindowManager) {
        // Once the window manager holds the window for the active one, it is asked to close
        // it, as a taskbar's close does.
        Until([&] { return fs::exists(ready) || started.Ended(); });
        if (noDisk()) GTEST_SKIP() << "no tmpfs could be mounted: " << started.Output();
        ASSERT_TRUE(fs::exists(ready) && !started.Ended()) << log();
        unsigned long main = 0;
        for (const tlv::test::ShownWindow& w : started.Windows())
            if (w.title == "Talvane Pro 3.0") main = w.id;
        ASSERT_NE(main, 0ul) << "the main window is not on the screen";
        ASSERT_TRUE(Until([&] {
            return std::strtoul(fixtures::RunTool("xdotool getactivewindow").c_str(), nullptr, 10) == main;
        })) << "the window manager did not make the window the active one";
        ASSERT_TRUE(e2e_wm::Close(main));
    }
    Until([&] { return fs::exists(held) || started.Ended(); });
    if (noDisk()) GTEST_SKIP() << "no tmpfs could be mounted: " << started.Output();
    ASSERT_TRUE(fs::exists(held) && !started.Ended()) << "the program did not end with its message\n" << log() ;
    if (way == Way::Ok || way == Way::SettingsThenOk) {
        EXPECT_NE(fixtures::ReadBytes(photo), original) << "the photo is written before the note";
    }
    // Its windows: the main window and the run's or the message; nothing of the toolkit's.
    std::multiset<std::string> titles;
    for (const tlv::test::ShownWindow& w : started.Windows())
        if (!w.title.empty() && w.title != "talvane") titles.insert(w.title);  // a tooltip bears the latter
    EXPECT_EQ(titles, (std::multiset<std::string>{"Talvane Pro 3.0", Closes(way) ? "Warning" : "Progress"}));
    fixtures::WriteBytes(go, {'\n'});
    ASSERT_TRUE(Until([&] { return started.Ended(); })) << "the program did not end by itself\n" << log();
    EXPECT_EQ(started.status(), 0) << log();
    if (Closes(way)) {
        EXPECT_EQ(fixtures::ReadBytes(photo), original);
    } else {
        EXPECT_NE(fixtures::ReadBytes(photo), original) << "OK wrote the photo";
    }

    // The terminal's lines name the file, the cause and what is not kept, one for each thing
    // lost; the toolkit said nothing.
    // As the messages say it, in English.
    const std::string cause = place == Place::FullDisk ? "there is no space left on the disk"
                                                       : "a file is in the place of a folder";
    std::vector<std::string> unkept;
    if (way == Way::SettingsThenOk)
        unkept.push_back("The choices made here apply until the program ends, but they are not kept for the next "
                         "start.");
    unkept.push_back(Closes(way) ? "The window's place and size are not kept for the next start."
                                 : "The window's place and size, the view you chose and your favorites are not kept "
                                   "for the next start.");
    const std::string output = started.Output();
    for (const std::string& lost : unkept)
        EXPECT_NE(output.find("talvane: the settings could not be saved in " + settings + ": " + cause + ". " + lost +
                              "\n"),
                  std::string::npos)
            << output;
    size_t lines = 0;
    for (size_t at = output.find("could not be saved"); at != std::string::npos;
         at = output.find("could not be saved", at + 1))
        ++lines;
    EXPECT_EQ(lines, unkept.size()) << "each said once:\n" << output;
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
                                          testing::Values(Way::Ok, Way::Cancel, Way::Escape, Way::WindowManager,
                                                          Way::SettingsThenOk)),
                         [](const testing::TestParamInfo<std::tuple<Place, Way>>& info) {
                             return std::string(NameOf(std::get<0>(info.param))) + NameOf(std::get<1>(info.param));
                         });

}  // namespace
