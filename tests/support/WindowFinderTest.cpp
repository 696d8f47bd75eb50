// The tests' window search on a display where another client opens and closes windows all the
// time (ctest runs this under scripts/with-display.sh --churn): every search finds what is
// there, a window manager's frame is looked through, and the windows that vanish meanwhile
// neither end a search nor count as found.
// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "support/HangGuard.h"
#include "support/WindowFinder.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using tlv::test::FindWindows;
using tlv::test::ShownWindow;

// Windows made on a connection of their own, as another program's.
class Windows {
public:
    Windows() : display_(XOpenDisplay(nullptr)) {}
    ~Windows() {
        if (display_) XCloseDisplay(display_);
    }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    bool Open() const { return display_ != nullptr; }
    Window Root() const { return DefaultRootWindow(display_); }

    // A window under `parent`, carrying process id `pid` (none when 0), the UTF-8 title
    // `utf8` and the plain title `plain` (none when empty).
    Window Make(Window parent, int x, int y, int w, int h, unsigned long pid, const std::string& utf8,
                const std::string& plain = "", bool mapped = true) {
        const Window window = XCreateSimpleWindow(display_, parent, x, y, w, h, 0, 0, 0);
        if (pid)
            XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
        if (!utf8.empty())
            XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                            XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
        if (!plain.empty()) XStoreName(display_, window, plain.c_str());
        if (mapped) XMapWindow(display_, window);
        XSync(display_, False);
        return window;
    }

private:
    Display* display_;
};

struct Found {
    Window id;
    int x, y, width, height;
    bool operator==(const Found&) const = default;
};

std::vector<Found> Summary(const std::vector<ShownWindow>& windows) {
    std::vector<Found> found;
    for (const ShownWindow& w : windows) found.push_back({w.id, w.x, w.y, w.width, w.height});
    return found;
}

std::string Describe(const std::vector<Found>& found) {
    std::ostringstream s;
    for (const Found& f : found) s << " [" << f.id << " " << f.x << "," << f.y << " " << f.width << "x" << f.height << "]";
    return found.empty() ? " none" : s.str();
}

// The desk every case searches: a client's window inside a frame that carries no process id
// (as a window manager frames one), a note of the same process straight under the root
// window titled in WM_NAME only, a hidden window of that process, and another process's
// window with the note's title.
struct Desk {
    const unsigned long ours = static_cast<unsigned long>(::getpid());
    const unsigned long theirs = ours + 1;
    const std::string photoTitle = "Fjord – Ålesund";
    Window frame = 0, photo = 0, note = 0, hidden = 0, other = 0;

    explicit Desk(Windows& w) {
        frame = w.Make(w.Root(), 100, 80, 400, 300, 0, "");
        photo = w.Make(frame, 4, 22, 392, 274, ours, photoTitle);
        note = w.Make(w.Root(), 600, 50, 120, 90, ours, "", "Note");
        hidden = w.Make(w.Root(), 700, 50, 40, 40, ours, "", "Note", false);
        other = w.Make(w.Root(), 10, 10, 50, 50, theirs, "Note");
    }
};

struct Case {
    const char* name;
    unsigned long pid;
    std::optional<std::string> title;
    std::vector<Found> expected;
};

std::vector<Case> Cases(const Desk& d) {
    const Found photo{d.photo, 104, 102, 392, 274}, note{d.note, 600, 50, 120, 90}, other{d.other, 10, 10, 50, 50};
    return {
        {"a process's windows, framed or not, in the tree's order; the hidden one left out", d.ours, {}, {photo, note}},
        {"by the title in WM_NAME", d.ours, "Note", {note}},
        {"by the UTF-8 title, through the frame", d.ours, d.photoTitle, {photo}},
        {"by title alone, any process's", 0, "Note", {note, other}},
        {"another process's", d.theirs, {}, {other}},
        {"a title nobody bears", d.ours, "Not", {}},
    };
}

int NoError(Display*, XErrorEvent*) { return 0; }

// Counts the windows destroyed straight under the root window, as the server tells a client
// that asks: the churn's windows, seen apart from what the searches count.
class DestroyedWindows {
public:
    DestroyedWindows() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~DestroyedWindows() {
        if (display_) XCloseDisplay(display_);
    }
    DestroyedWindows(const DestroyedWindows&) = delete;
    DestroyedWindows& operator=(const DestroyedWindows&) = delete;
    bool Open() const { return display_ != nullptr; }
    // How many so far.
    long Count() {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == DestroyNotify) ++count_;
        }
        return count_;
    }

private:
    Display* display_;
    long count_ = 0;
};

}  // namespace

TEST(WindowFinder, FindsWhatIsThereEverySearchWhileOtherWindowsVanishDuringIt) {
    Windows windows;
    ASSERT_TRUE(windows.Open()) << "run on a display";
    const Desk desk(windows);
    const std::vector<Case> cases = Cases(desk);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    DestroyedWindows destroyed;
    ASSERT_TRUE(destroyed.Open());
    // Another handler in place stays in place.
    XSetErrorHandler(NoError);
    // Until the searches have met enough windows destroyed under them to show the race that
    // ended the old searches, however busy the machine. The windows destroyed meanwhile are
    // counted apart, so that the guard's message tells a count of the searches' own that falls
    // far short of them from a display where nothing comes and goes.
    constexpr int kVanishedWanted = 200;
    constexpr long kDestroyedPerError = 100;
    int searches = 0, vanished = 0, wrong = 0;
    std::string firstWrong;
    const auto start = std::chrono::steady_clock::now();
    const auto why = [&](long gone) {
        std::ostringstream s;
        s << gone << " windows were destroyed during " << searches << " searches, which met " << vanished
          << " errors of windows vanishing under them: ";
        if (gone >= kDestroyedPerError * (vanished + 1))
            s << "WindowSearch::vanished does not count the windows a walk finds gone";
        else
            s << "too few windows came and went; run under scripts/with-display.sh --churn";
        return s.str();
    };
    while (vanished < kVanishedWanted) {
        // Only the guard ends a search that never counts: how many windows the churn destroys
        // per error a working search meets depends on how much of the processor each gets (a
        // sanitized search on a loaded machine met one per 3,000).
        ASSERT_LT(std::chrono::steady_clock::now() - start, tlv::test::kHangGuard) << why(destroyed.Count());
        for (const Case& c : cases) {
            const tlv::test::WindowSearch search = FindWindows(display, c.pid, c.title);
            ++searches;
            vanished += search.vanished;
            const std::vector<Found> got = Summary(search.windows);
            if (got != c.expected && wrong++ == 0)
                firstWrong = std::string(c.name) + ": found" + Describe(got) + ", wanted" + Describe(c.expected);
        }
    }
    EXPECT_EQ(wrong, 0) << wrong << " of " << searches << " searches were wrong; the first: " << firstWrong;
    EXPECT_EQ(XSetErrorHandler(nullptr), &NoError) << "the search put back the error handler it found";
    RecordProperty("searches", searches);
    RecordProperty("vanished", vanished);
    RecordProperty("destroyed", int(destroyed.Count()));
    std::printf("%d searches met %d errors of windows that vanished under them, of %ld destroyed\n", searches,
                vanished, destroyed.Count());
    // The titles found are the windows' own.
    const tlv::test::WindowSearch titled = FindWindows(display, desk.ours);
    ASSERT_EQ(titled.windows.size(), 2u);
    EXPECT_EQ(titled.windows[0].title, desk.photoTitle);
    EXPECT_FALSE(titled.windows[0].underRoot);
    EXPECT_EQ(titled.windows[1].title, "Note");
    EXPECT_TRUE(titled.windows[1].underRoot);
    XCloseDisplay(display);
}

// The command the shell tests run: another process, finding this one's windows as lines.
TEST(WindowFinder, TheCommandPrintsTheWindowsOfAProcessOneALine) {
    Windows windows;
    ASSERT_TRUE(windows.Open()) << "run on a display";
    const Desk desk(windows);
    const auto run = [](const std::string& args) {
        std::string out;
        if (FILE* p = ::popen((std::string(TLV_FIND_WINDOWS) + " " + args + " 2>&1; echo status $?").c_str(), "r")) {
            char buf[512];
            for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
            ::pclose(p);
        }
        return out;
    };
    const std::string ours = std::to_string(desk.ours), photo = std::to_string(desk.photo),
                      note = std::to_string(desk.note), other = std::to_string(desk.other);
    const struct {
        std::string args, output;
    } kRuns[] = {
        {"--pid " + ours, photo + "\n" + note + "\nstatus 0\n"},
        {"--pid " + ours + " --name Note --geometry", note + " 600 50 120 90\nstatus 0\n"},
        {"--name 'Fjord – Ålesund' --geometry", photo + " 104 102 392 274\nstatus 0\n"},
        {"--name Note", note + "\n" + other + "\nstatus 0\n"},
        {"--pid " + ours + " --name Nobody", "status 0\n"},
    };
    // A few times over: each run meets other windows vanishing at another moment.
    for (int round = 0; round < 3; ++round)
        for (const auto& r : kRuns) ASSERT_EQ(run(r.args), r.output) << r.args << " (round " << round << ")";
    for (const char* wrong : {"", "--geometry", "--pid", "--pid 0", "--pid 12x", "--colour red"})
        EXPECT_EQ(run(wrong).substr(0, 6), "usage:") << "'" << wrong << "' is refused";
}
