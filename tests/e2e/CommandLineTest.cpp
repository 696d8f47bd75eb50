// The real program's command line: --help and --version print on standard output and end
// with 0, a wrong option says so on standard error and ends with 2, none of them opening a
// window (nor needing a display); after "--" a photo named like an option opens; a folder is
// named as one, with the command that opens its photos; a later start says which of its photos
// the window has open already.
#include "SampleImages.h"
#include "Starts.h"

#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e_starts::Text;
using e2e_starts::Until;

const std::string kProgram = TLV_PROGRAM;
const std::string kDriven = TLV_DRIVEN;

// One start with its own folders; standard output and error in files of their own.
class Start {
public:
    Start(const fixtures::TempDir& dir, const std::string& program, const std::vector<std::string>& args,
          bool display, const std::vector<std::string>& extraEnv = {})
        : out_(dir.File("stdout")), err_(dir.File("stderr")) {
        e2e_starts::MakeFolders(dir);
        std::vector<std::string> env = {
            "HOME=" + dir.File("home"),          "XDG_CONFIG_HOME=" + dir.File("config"),
            "XDG_DATA_HOME=" + dir.File("data"), "XDG_CACHE_HOME=" + dir.File("cache"),
            "XDG_RUNTIME_DIR=" + dir.File("runtime"), "TMPDIR=" + dir.File("tmp"),
            "LANG=en_US.UTF-8",                  "NO_AT_BRIDGE=1",
        };
        for (const char* name : {"PATH", "XAUTHORITY", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
        if (const char* v = std::getenv("DISPLAY"); v && display) env.push_back(std::string("DISPLAY=") + v);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        const std::string cwd = dir.File("photos");
        // Made before the fork: the child of a process with threads makes plain system calls only.
        std::vector<char*> argv = {const_cast<char*>(program.c_str())}, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            ::dup2(::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Start() {
        if (status_ < 0 && pid_ > 0) ::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0);
        tlv::test::ExpectNoToolkitWarnings(err_);
    }
    Start(const Start&) = delete;
    Start& operator=(const Start&) = delete;

    // Polls until it ends: its exit status. With `window` given, also until a window of it
    // shows (*window is true then). -1 when it has not ended.
    int Wait(bool* window = nullptr) {
        if (window) *window = false;
        Until([&] {
            int s = 0;
            if (::waitpid(pid_, &s, WNOHANG) == pid_) {
                status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
                return true;
            }
            return window && (*window = !tlv::test::FindWindows(static_cast<unsigned long>(pid_)).windows.empty());
        });
        return status_;
    }
    std::string Out() const { return Text(out_); }
    std::string Err() const { return Text(err_); }

private:
    std::string out_, err_;
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace

TEST(CommandLineEndToEnd, HelpAndVersionPrintAndAWrongOptionFailsWithoutAWindow) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    struct Case {
        std::vector<std::string> args;
        bool display;  // false: started as on a text console or over ssh without X
        int status;
        std::string out;  // the start of standard output
        std::string err;  // the start of standard error
    };
    const std::string usage = "Usage: talvane [--help | --version] [--] [PHOTO]...\n";
    const Case cases[] = {
        {{"--help"}, true, 0, "Usage: talvane [OPTION]... [PHOTO]...\n", ""},
        {{"--help"}, false, 0, "Usage: talvane [OPTION]... [PHOTO]...\n", ""},
        {{"photo.jpg", "--version"}, true, 0, "talvane " TLV_VERSION "\n", ""},
        {{"--version"}, false, 0, "talvane " TLV_VERSION "\n", ""},
        {{"--bogus"}, true, 2, "", "talvane: unknown option '--bogus'"},
        {{"photo.jpg", "-x"}, true, 2, "", "talvane: unknown option '-x'"},
        {{"-"}, true, 2, "", "talvane: '-' would be standard input"},
        {{"--bogus"}, false, 2, "", "talvane: unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += " " + a;
        SCOPED_TRACE("talvane" + shown + (c.display ? "" : " (no display)"));
        fixtures::TempDir dir;
        Start start(dir, kProgram, c.args, c.display);
        bool window = false;
        EXPECT_EQ(start.Wait(&window), c.status) << start.Out() << start.Err();
        EXPECT_FALSE(window) << "it opened a window";
        const std::string out = start.Out(), err = start.Err();
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        if (c.status == 0) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
            EXPECT_NE(err.find("\n" + usage), std::string::npos) << err;
        }
    }
}

// A photo named "--help", given after "--", is opened as a photo and shown.
TEST(CommandLineEndToEnd, AfterTwoDashesAPhotoNamedLikeAnOptionOpens) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    e2e_starts::MakeFolders(dir);
    const samples::Sample sample = samples::SmallSet().front();
    ASSERT_EQ(samples::Write(sample, dir.File("photos")), "");
    ASSERT_EQ(::rename(dir.File("photos/" + sample.name).c_str(), dir.File("photos/--help").c_str()), 0);
    const std::string log = dir.File("driver.log");
    const std::string script = "wait IPMHostDialog; waitshown; caption #1001 --help; click #5101";
    Start start(dir, kDriven, {"--", "--help"}, true,
                {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_DUMP=" + dir.File("dump"),
                 "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    EXPECT_EQ(start.Wait(), 0) << start.Out() << start.Err() << Text(log);
    EXPECT_NE(Text(log).find("caption --help"), std::string::npos) << Text(log);
}

// A folder on the command line is named as a folder, with the command that opens the photos in
// it, as the shell completes its name ("shoot/") or with a blank in it; a pipe and an empty file
// keep their own words. It said "The file shoot could not be opened: it is not a regular file."
// The terminal names each file that could not be opened too, as it was given.
TEST(CommandLineEndToEnd, AFolderIsNamedAsAFolderWithTheCommandThatOpensItsPhotos) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;  // in the message
        std::string terminal;            // standard error
    };
    const samples::Sample sample = samples::SmallSet().front();
    const Case cases[] = {
        {{"shoot/"},
         {"The folder shoot could not be opened: give the photos in it by name (talvane shoot/*.jpg)."},
         "talvane: could not open shoot/: it is a folder; give the photos in it by name (talvane shoot/*.jpg)\n"},
        {{"my shoot", "pipe", sample.name, "empty.jpg"},
         {"The following files could not be opened:",
          "my shoot: it is a folder; give the photos in it by name (talvane 'my shoot'/*.jpg)",
          "pipe: it is not a regular file", "empty.jpg: the file is empty"},
         "talvane: could not open my shoot: it is a folder; give the photos in it by name (talvane 'my shoot'/*.jpg)\n"
         "talvane: could not open pipe: it is not a regular file\n"
         "talvane: could not open empty.jpg: the file is empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        fixtures::TempDir dir;
        e2e_starts::MakeFolders(dir);
        ASSERT_EQ(samples::Write(sample, dir.File("photos")), "");
        for (const char* folder : {"photos/shoot", "photos/my shoot"}) ASSERT_EQ(::mkdir(dir.File(folder).c_str(), 0755), 0);
        ASSERT_EQ(::mkfifo(dir.File("photos/pipe").c_str(), 0600), 0);
        fixtures::WriteBytes(dir.File("photos/empty.jpg"), {});
        const std::string log = dir.File("driver.log");
        const std::string script = "wait dialog; texts dialog; click #5100; gone dialog; waitshown; click #5101";
        Start start(dir, kDriven, c.args, true,
                    {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + log, "TLV_DRIVE_DUMP=" + dir.File("dump"),
                     "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
        EXPECT_EQ(start.Wait(), 0) << start.Out() << start.Err() << Text(log);
        for (const std::string& line : c.lines) EXPECT_NE(Text(log).find(line), std::string::npos) << line << "\n" << Text(log);
        EXPECT_NE(start.Err().find(c.terminal), std::string::npos) << start.Err();
    }
}

// A later start handed a photo the window has open already says so, and names it; with a new one
// beside it, it says both. It said "handed 1 image to the window already open", and nothing
// changed there.
TEST(CommandLineEndToEnd, APhotoTheWindowHasOpenAlreadyIsNamedAsOpenAlready) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    fixtures::TempDir dir;
    e2e_starts::MakeFolders(dir);
    const samples::Sample sample = samples::SmallSet().back();
    ASSERT_EQ(sample.name.substr(sample.name.size() - 4), ".png");
    ASSERT_EQ(samples::Write(sample, dir.File("photos")), "");
    // Two files: one file under two names is one photo to the window.
    for (const char* name : {"a.png", "b.png"})
        std::filesystem::copy_file(dir.File("photos/" + sample.name), dir.File(std::string("photos/") + name));
    const std::string ready = dir.File("ready"), done = dir.File("done");
    e2e_starts::Started first(dir, kDriven, dir.File("photos/a.png"), dir.File("first.txt"),
                              {"TLV_DRIVE=wait IPMHostDialog; waitshown; touch " + ready + "; waitfile " + done +
                                   "; click #5101",
                               "TLV_DRIVE_LOG=" + dir.File("driver.log"), "TLV_DRIVE_DUMP=" + dir.File("dump"),
                               "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
    ASSERT_TRUE(Until([&] { return ::access(ready.c_str(), F_OK) == 0 || first.Ended(); })) << first.Output();
    ASSERT_FALSE(first.Ended()) << first.Output() << Text(dir.File("driver.log"));
    struct Case {
        std::vector<std::string> photos;
        std::string said;
    };
    const std::string openAlready = "talvane: this image is open already in the window: ";
    const Case cases[] = {
        {{"a.png"}, openAlready + "a.png\n"},
        {{"b.png", "a.png"}, "talvane: handed 1 image to the window already open\n" + openAlready + "a.png\n"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.photos.back());
        e2e_starts::Started later(dir, kProgram, c.photos, dir.File("later-" + std::to_string(++n) + ".txt"));
        ASSERT_TRUE(Until([&] { return later.Ended(); })) << later.Output();
        EXPECT_EQ(later.status(), 0) << later.Output();
        // Less the lines a busy window (a loaded machine) may have made it print while it waited.
        std::string said;
        std::istringstream lines(later.Output());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("talvane: waiting for the window already open", 0) != 0) said += line + "\n";
        EXPECT_EQ(said, c.said);
    }
    fixtures::WriteBytes(done, {'\n'});
    ASSERT_TRUE(Until([&] { return first.Ended(); })) << first.Output();
    EXPECT_EQ(first.status(), 0) << first.Output() << Text(dir.File("driver.log"));
}
