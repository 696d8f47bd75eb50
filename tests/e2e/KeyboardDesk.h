// The desk of the keyboard tests: the real program (its test build, whose driver clicks and
// logs) on a display with a window manager, and keys typed from outside through the X server
// with xdotool, the way a person's keyboard sends them; with the helpers that read what the
// program logged and what the screen shows.
#pragma once

#include "SampleImages.h"

#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/ToolkitWarnings.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>

#include <wx/gdicmn.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace keyboard_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every wait ends on what it waits for; the limit only stops a hung one.
constexpr std::chrono::milliseconds kLimit = tlv::test::kHangGuard;

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// xdotool's answer without its last line break.
inline std::string Xdotool(const std::string& args) {
    std::string out = fixtures::RunTool("xdotool " + args + " 2>/dev/null");
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The screen as it is now, read from the server.
struct Screen {
    int width = 0, height = 0;
    std::string rgb;
};

inline Screen Grab() {
    const std::string ppm = fixtures::RunTool("import -window root -depth 8 ppm:- 2>/dev/null");
    Screen s;
    std::istringstream in(ppm);
    std::string magic;
    int maximum = 0;
    in >> magic >> s.width >> s.height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255) return Screen();
    s.rgb = ppm.substr(size_t(in.tellg()));
    if (s.rgb.size() != size_t(s.width) * size_t(s.height) * 3) return Screen();
    return s;
}

// Where two grabs differ: the smallest rectangle around every differing pixel.
inline wxRect Difference(const Screen& a, const Screen& b) {
    wxRect box;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
            if (a.rgb.compare(i, 3, b.rgb, i, 3) != 0) box.Union(wxRect(x, y, 1, 1));
        }
    return box;
}

// How many pixels of `area` differ between two grabs.
inline int ChangedIn(const Screen& a, const Screen& b, const wxRect& area) {
    const wxRect on = area.Intersect(wxRect(0, 0, a.width, a.height));
    int changed = 0;
    for (int y = on.y; y <= on.GetBottom(); ++y)
        for (int x = on.x; x <= on.GetRight(); ++x) {
            const size_t i = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
            changed += a.rgb.compare(i, 3, b.rgb, i, 3) != 0;
        }
    return changed;
}

// Polls `done` every few milliseconds until it holds; `limit` only guards against a hang.
inline bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit = kLimit) {
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The desk: a fresh home, copies of the samples, a window manager on the test's display
// (one that gives a new window the keyboard, as a desktop does) and the program.
class Desk : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run on a display";
        ASSERT_TRUE(fixtures::HaveTool("xdotool") && fixtures::HaveTool("openbox") && fixtures::HaveTool("import"))
            << "scripts/install-deps.sh installs xdotool, openbox and imagemagick";
        for (const char* d : {"home", "config/talvane", "data", "cache", "runtime", "tmp", "work", "marks", "bin",
                              "share"})
            fs::create_directories(dir_.File(d));
        ::chmod(dir_.File("runtime").c_str(), 0700);
        for (const samples::Sample& s : samples::SmallSet()) {
            ASSERT_EQ(samples::Write(s, dir_.File("work")), "");
            images_.push_back(dir_.File("work/" + s.name));
        }
        const std::string started = dir_.File("marks/window-manager");
        wm_ = Spawn({"openbox", "--startup", "touch " + started}, dir_.File("openbox.txt"));
        ASSERT_TRUE(Until([&] { return fs::exists(started); })) << "openbox did not start";
        // The pointer off every window: a tooltip is a window of the program's too, and a hover
        // look would change the picture the tests compare. It goes back where it was at the end.
        pointer_ = Xdotool("getmouselocation --shell");
        Xdotool("mousemove 0 0");
    }
    void TearDown() override {
        if (program_ > 0) {
            ::kill(program_, SIGKILL), ::waitpid(program_, nullptr, 0);
            tlv::test::ExpectNoToolkitWarnings(File("output.txt"));
        }
        // The display goes on to the next test: without a window manager, the keyboard follows
        // the pointer, and a window of that test's never becomes the active one (where its
        // first photo is read) under a pointer left off every window.
        std::istringstream where(pointer_);
        std::string x, y;
        if (std::getline(where, x) && std::getline(where, y) && x.rfind("X=", 0) == 0 && y.rfind("Y=", 0) == 0)
            Xdotool("mousemove " + x.substr(2) + " " + y.substr(2));
        if (wm_ <= 0) return;
        // Ended as a desktop ends it, so that it takes its properties off the root window: the
        // display goes on to the next test, whose toolkit would take a window manager left
        // named there for a running one, and wait for it to make its windows active.
        ::kill(wm_, SIGTERM);
        if (!Until([&] { return ::waitpid(wm_, nullptr, WNOHANG) == wm_; })) {
            ADD_FAILURE() << "openbox did not end on SIGTERM";
            ::kill(wm_, SIGKILL), ::waitpid(wm_, nullptr, 0);
        }
    }

    std::string File(const std::string& name) const { return dir_.File(name); }
    const std::vector<std::string>& Images() const { return images_; }
    // One more photo for the program, a copy of `from` under `name` in the same folder.
    void AddCopy(const std::string& from, const std::string& name) {
        const std::string to = dir_.File("work/" + name);
        fs::copy_file(from, to);
        images_.push_back(to);
    }
    std::string Mark(const std::string& name) const { return dir_.File("marks/" + name); }
    // Lets the program's script past its "waitfile" of that mark.
    void Go(const std::string& name) const { std::ofstream(Mark(name)).put('\n'); }
    std::string Log() const { return ReadText(dir_.File("driver.log")); }
    void Setting(const std::string& line) { std::ofstream(dir_.File("config/talvane/settings.conf"), std::ios::app) << line << "\n"; }

    // Starts the program's test build with `script` on the samples. PATH and the data
    // folders hold nothing: no web browser can open the guide.
    void Start(const std::string& script, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> env = {
            "HOME=" + File("home"),           "XDG_CONFIG_HOME=" + File("config"),
            "XDG_DATA_HOME=" + File("data"),  "XDG_DATA_DIRS=" + File("share"),
            "XDG_CACHE_HOME=" + File("cache"), "XDG_RUNTIME_DIR=" + File("runtime"),
            "TMPDIR=" + File("tmp"),          "PATH=" + File("bin"),
            "LANG=en_US.UTF-8",               "NO_AT_BRIDGE=1",
            "TLV_DRIVE=" + script,            "TLV_DRIVE_LOG=" + File("driver.log"),
            "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count()),
        };
        for (const char* name : {"DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS",
                                 "TSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
        env.insert(env.end(), extra.begin(), extra.end());
        std::vector<std::string> argv = {TLV_DRIVEN};
        argv.insert(argv.end(), images_.begin(), images_.end());
        program_ = Spawn(argv, File("output.txt"), &env);
    }

    // Whether the program still runs (an ended one is left for Ended() to collect).
    bool Running() const {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(program_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    // Until `done` holds; false at once when the program ended first (what it waits for can
    // no longer come). The answer is the poll that ended the wait: asking again could read a
    // window list or a focus that has moved on since.
    bool WhileRunning(const std::function<bool()>& done) {
        bool held = false;
        Until([&] { return (held = done()) || !Running(); });
        return held;
    }
    // Until the driver touched mark `name`, or the program ended.
    bool Reached(const std::string& name) {
        const bool reached = WhileRunning([&] { return fs::exists(Mark(name)); });
        if (!reached)
            ADD_FAILURE() << "not reached: " << name << "\ndriver log:\n" << Log() << "\noutput:\n" << ReadText(File("output.txt"));
        return reached;
    }
    // The program's exit status.
    int Ended() {
        int status = 0;
        if (!Until([&] { return ::waitpid(program_, &status, WNOHANG) == program_; })) return -1;
        program_ = -1;
        tlv::test::ExpectNoToolkitWarnings(File("output.txt"));
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // The program's top-level windows on the screen now, as the server has them. A window
    // another client destroys while the search walks the tree is passed over, never the end
    // of the search.
    std::vector<tlv::test::ShownWindow> Shown() const {
        return tlv::test::FindWindows(static_cast<unsigned long>(program_)).windows;
    }
    // Their ids (as xdotool prints and takes them).
    std::vector<std::string> Windows() const {
        std::vector<std::string> ids;
        for (const tlv::test::ShownWindow& w : Shown()) ids.push_back(std::to_string(w.id));
        return ids;
    }
    // Their titles, for a failure's message.
    std::string WindowNames() const {
        std::string names;
        for (const tlv::test::ShownWindow& w : Shown()) names += "\n  " + std::to_string(w.id) + " \"" + w.title + "\"";
        return names;
    }
    // The largest of them: the main window (a note over it may bear the same title).
    std::string MainWindow() const {
        std::string main;
        long largest = 0;
        for (const tlv::test::ShownWindow& w : Shown())
            if (long(w.width) * w.height > largest) largest = long(w.width) * w.height, main = std::to_string(w.id);
        return main;
    }
    // Where the server shows the program's window that has the keyboard focus; empty when
    // none of them has it.
    wxRect FocusedWindow() const {
        const std::string focus = Xdotool("getwindowfocus");
        for (const tlv::test::ShownWindow& w : Shown())
            if (std::to_string(w.id) == focus) return wxRect(w.x, w.y, w.width, w.height);
        return wxRect();
    }
    // Until the window with the keyboard focus is one of the program's, other than `besides`
    // (a dialog that just opened has it once the window manager gave it).
    bool FocusOnProgramWindow(const std::string& besides) {
        return WhileRunning([&] {
            const std::string focus = Xdotool("getwindowfocus");
            if (focus.empty() || focus == besides) return false;
            const std::vector<std::string> windows = Windows();
            return std::find(windows.begin(), windows.end(), focus) != windows.end();
        });
    }
    // Keys as a person types them: to whatever window has the keyboard focus.
    void Keys(const std::string& keys) { EXPECT_EQ(Xdotool("key --delay 40 " + keys), ""); }
    void Type(const std::string& text) { EXPECT_EQ(Xdotool("type --delay 40 '" + text + "'"), ""); }
    // After a key that moves the focus: until the driver has logged more focus changes than
    // `before`, and that the last one's frame is drawn (its rings are on the server's screen).
    bool FocusMovedAndDrawn(size_t before);
    // Until the main window has the keyboard and the frame of the value field `field` (its
    // name) is drawn; a failure says which of the two never came.
    testing::AssertionResult KeyboardInFramedField(const std::string& field);
    void Shot(const std::string& name) {
        fs::create_directories(TLV_SCREENSHOTS);
        EXPECT_EQ(std::system(("import -window root '" + std::string(TLV_SCREENSHOTS) + "/" + name + ".png'").c_str()), 0);
    }

private:
    // fork and exec, output to `output`; everything is made before the fork (this process
    // has threads, so the child may only make plain system calls).
    pid_t Spawn(const std::vector<std::string>& args, const std::string& output,
                const std::vector<std::string>* env = nullptr) {
        std::vector<char*> a, e;
        for (const auto& s : args) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        if (env) {
            for (const auto& s : *env) e.push_back(const_cast<char*>(s.c_str()));
            e.push_back(nullptr);
        }
        const std::string program = args[0].find('/') == std::string::npos ? "/usr/bin/" + args[0] : args[0];
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execve(program.c_str(), a.data(), env ? e.data() : environ);
            ::_exit(127);
        }
        return pid;
    }

    fixtures::TempDir dir_;
    std::vector<std::string> images_;
    pid_t program_ = -1, wm_ = -1;
    std::string pointer_;  // where the pointer was before the test ("X=...\nY=...")
};

// The keyboard focus's control as the driver logged it last: its name and screen rectangle.
struct Focus {
    std::string name;
    wxRect rect;
    std::string id;  // "#5116"
};
// The focus changes the driver logged ("focus TYPE NAME #ID in WINDOW at X Y W H"): how many,
// the last, and whether the frame that draws the last was logged after it ("focus drawn
// NAME #ID").
struct FocusChanges {
    size_t count = 0;
    Focus last;
    bool lastDrawn = false;
};
inline FocusChanges FocusLog(const std::string& log) {
    FocusChanges f;
    std::string lastId;
    for (const std::string& line : Lines(log)) {
        std::istringstream in(line);
        std::string driver, word, type, name, id, inWord, window, at;
        if (!(in >> driver >> word) || word != "focus" || !(in >> type)) continue;
        // A window may have no name (the settings' lists): the id is the word with '#'.
        for (std::string token; in >> token;) {
            if (token.rfind('#', 0) == 0) {
                id = token;
                break;
            }
            name = token;
        }
        if (id.empty()) continue;
        if (type == "drawn") {
            f.lastDrawn = name + " " + id == lastId;
            continue;
        }
        int x = 0, y = 0, w = 0, h = 0;
        if (!(in >> inWord >> window >> at >> x >> y >> w >> h)) continue;
        ++f.count;
        f.last = {name, wxRect(x, y, w, h), id};
        f.lastDrawn = false;
        lastId = name + " " + id;
    }
    return f;
}
inline Focus LastFocus(const std::string& log) { return FocusLog(log).last; }

inline bool Desk::FocusMovedAndDrawn(size_t before) {
    return WhileRunning([&] {
        const FocusChanges f = FocusLog(Log());
        return f.count > before && f.lastDrawn;
    });
}

inline testing::AssertionResult Desk::KeyboardInFramedField(const std::string& field) {
    std::string main;
    if (!WhileRunning([&] { return !(main = MainWindow()).empty(); }))
        return testing::AssertionFailure() << "no window of the program on the screen";
    if (!Until([&] { return Xdotool("getwindowfocus") == main; }))
        return testing::AssertionFailure() << "not reached: the window has the keyboard";
    const bool framed = WhileRunning([&] {
        const FocusChanges f = FocusLog(Log());
        return f.last.name == field && f.lastDrawn;
    });
    if (!framed) return testing::AssertionFailure() << "not reached: the frame on " << field << ", drawn";
    return testing::AssertionSuccess();
}

}  // namespace keyboard_e2e
