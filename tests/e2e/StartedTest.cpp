// The tests' own starts: a test that ends midway takes down what its start began, a shell
// and the program under it alike, so nothing of it stays on the display for the next test; and a
// program that says a warning of GTK's on its terminal fails the test.
#include "Starts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <signal.h>

namespace {

using namespace e2e_starts;

// Whether no process `pid` runs any more (one its parent has not collected yet counts as ended).
bool Gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, name, state;
    return stat >> id >> name >> state && state == "Z";
}

TEST(StartedPrograms, EndWithEverythingTheyStartedWhenTheTestEnds) {
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::string said = dir.File("under-the-shell");
    pid_t under = 0;
    {
        // As a test's shell runs the program under a mount of its own: the shell waits for it.
        Started shell(dir, "/bin/sh", {"-c", "sleep 600 & echo $! > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"; wait", said},
                      dir.File("output.txt"));
        ASSERT_TRUE(Until([&] { return fs::exists(said) || shell.Ended(); }));
        ASSERT_FALSE(shell.Ended()) << shell.Output();
        under = std::atoi(Text(said).c_str());
        ASSERT_GT(under, 1);
        ASSERT_FALSE(Gone(under));
        // The test ends here, as a failed assertion would end it.
    }
    EXPECT_TRUE(Until([&] { return Gone(under); })) << "the process under the shell still runs";
    if (!Gone(under)) ::kill(under, SIGKILL);
}

// The program's test build misuses GTK as the window opens: GTK says a critical on the
// terminal, and the test that started the program fails once the program has ended.
TEST(StartedPrograms, AWarningOfGtksOnTheProgramsTerminalFailsTheTest) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
    fixtures::TempDir dir;
    MakeFolders(dir);
    const std::vector<std::string> photos = Photos(dir, 1);
    Started program(dir, TLV_DRIVEN, photos, dir.File("output.txt"),
                    {"TLV_DRIVE=wait IPMHostDialog; waitshown; misuse; idle; click #5101",
                     "TLV_DRIVE_LOG=" + dir.File("driver.log"),
                     "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    bool ended = false;
    EXPECT_NONFATAL_FAILURE(ended = Until([&] { return program.Ended(); }), "Gtk-CRITICAL **");
    ASSERT_TRUE(ended) << Text(dir.File("driver.log"));
    EXPECT_EQ(program.status(), 0) << program.Output();
}

}  // namespace
