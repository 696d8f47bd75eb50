// The real program end to end: the shipped executable and its test build (which a driver
// works from a script, as a user would) run on copies of sample photographs, with HOME,
// the XDG folders and TMPDIR in a fresh folder; the files they leave are checked with our
// decoders and with independent tools (exiv2, tiffinfo, identify).
#include "SampleImages.h"
#include "Starts.h"
#include "WindowManagerSupport.h"

#include "IPMHost/ImageStates.h"
#include "controls/ColourConverter.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "filter_host/FilterModuleManager.h"
#include "filter_host/FullSizeRenderService.h"
#include "filter_host/IPMFilterObject.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/ImageFixtures.h"
#include "platform/PlantedFiles.h"
#include "preview/PreviewTestSupport.h"
#include "support/HangGuard.h"
#include "support/HeadlessRender.h"
#include "support/ToolkitWarnings.h"
#include "support/WindowFinder.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using imaging::Container;
using imaging::PixelFormat;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Every wait ends on what it waits for (a file, a window, a process's exit); the limit only
// stops a hung one.
constexpr auto kGuard = tlv::test::kHangGuard;

std::string ReadText(const std::string& path) {
    const auto b = fixtures::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// A started program: its id, and its output in a file of the scene.
struct Child {
    pid_t pid = -1;
    std::string output;
};

// One run's world: a fresh HOME with its XDG folders and TMPDIR, the original samples and
// the copies the program works on.
class Scene {
public:
    Scene() {
        for (const char* d : {"home", "config", "data", "cache", "runtime", "tmp", "originals", "work", "other",
                              "dump"})
            fs::create_directories(dir_.File(d));
        ::chmod(dir_.File("runtime").c_str(), 0700);
        for (const samples::Sample& s : samples::SmallSet()) {
            const std::string error = samples::Write(s, dir_.File("originals"));
            EXPECT_EQ(error, "");
            fs::copy_file(dir_.File("originals/" + s.name), Work(s.name));
        }
    }
    ~Scene() {
        for (Child& c : running_)
            if (c.pid > 0) {
                ::kill(c.pid, SIGKILL), ::waitpid(c.pid, nullptr, 0);
                tlv::test::ExpectNoToolkitWarnings(c.output);
            }
    }

    std::string Work(const std::string& name) const { return dir_.File("work/" + name); }
    std::string Original(const std::string& name) const { return dir_.File("originals/" + name); }
    std::string File(const std::string& name) const { return dir_.File(name); }
    std::string LogText() const { return ReadText(dir_.File("driver.log")); }
    std::string Settings() const { return dir_.File("config/talvane/settings.conf"); }

    // The program's environment: the scene's folders, English, the display of the test, and
    // the sanitizers' settings (their suppressions of the toolkit's own leaks) in a sanitized build.
    std::vector<std::string> Environment(const std::string& script, const std::string& faults) const {
        std::vector<std::string> env = {
            "HOME=" + dir_.File("home"),
            "XDG_CONFIG_HOME=" + dir_.File("config"),
            "XDG_DATA_HOME=" + dir_.File("data"),
            "XDG_CACHE_HOME=" + dir_.File("cache"),
            "XDG_RUNTIME_DIR=" + dir_.File("runtime"),
            "TMPDIR=" + dir_.File("tmp"),
            "LANG=en_US.UTF-8",
            "NO_AT_BRIDGE=1",
            "TLV_DRIVE_LOG=" + dir_.File("driver.log"),
            "TLV_DRIVE_DUMP=" + dir_.File("dump"),
            "TLV_DRIVE_STEP_LIMIT=" + std::to_string(kGuard.count()),
        };
        for (const char* name : {"PATH", "DISPLAY", "XAUTHORITY", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS",
                                 "TSAN_OPTIONS"})
            if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
        if (!script.empty()) env.push_back("TLV_DRIVE=" + script);
        if (!faults.empty()) env.push_back("TLV_DRIVE_FAULTS=" + faults);
        return env;
    }

    // Starts `program` with `args` in `cwd`.
    Child Start(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                const std::string& script = "", const std::string& faults = "") {
        Child c;
        c.output = dir_.File("output-" + std::to_string(running_.size()) + ".txt");
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        const std::vector<std::string> env = Environment(script, faults);
        // Everything the child needs is made before the fork: this process has threads, so
        // the child may only make plain system calls.
        std::vector<char*> a, e;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        e.push_back(nullptr);
        const rlim_t addressSpace = addressSpace_;
        c.pid = ::fork();
        if (c.pid == 0) {
            if (addressSpace) {
                const struct rlimit limit = {addressSpace, addressSpace};
                if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
            }
            const int fd = ::open(c.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execve(program.c_str(), a.data(), e.data());
            ::_exit(127);
        }
        running_.push_back(c);
        return c;
    }

    // The address space the programs started from now on may have (0: no limit of ours).
    void LimitAddressSpace(rlim_t bytes) { addressSpace_ = bytes; }

    // The exit status, or -1 when the program was still running after `limit` (it is killed).
    int Wait(const Child& c, std::chrono::milliseconds limit = kGuard, std::chrono::milliseconds* took = nullptr) {
        const auto start = Clock::now();
        int status = 0;
        for (;;) {
            const pid_t r = ::waitpid(c.pid, &status, WNOHANG);
            if (r == c.pid) break;
            if (Clock::now() - start > limit) {
                ::kill(c.pid, SIGKILL);
                ::waitpid(c.pid, nullptr, 0);
                Forget(c);
                ADD_FAILURE() << "still running after " << limit.count() << " ms; its output:\n"
                              << ReadText(c.output) << "\ndriver log:\n" << LogText();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (took) *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        Forget(c);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Until `path` exists or `child` ended.
    bool WaitForFile(const std::string& path, const Child& child) {
        const auto start = Clock::now();
        while (!fs::exists(path)) {
            if (::waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
                Forget(child);
                return false;
            }
            if (Clock::now() - start > kGuard) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Working-copy folders the program left in its TMPDIR.
    std::vector<std::string> LeftoverWorkingCopies() const {
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(dir_.File("tmp")))
            if (e.path().filename().string().rfind("tlv-work-", 0) == 0) left.push_back(e.path().string());
        return left;
    }

private:
    // A child that has ended: its output holds none of the toolkit's warnings.
    void Forget(const Child& c) {
        for (Child& r : running_)
            if (r.pid == c.pid) r.pid = -1;
        tlv::test::ExpectNoToolkitWarnings(c.output);
    }

    fixtures::TempDir dir_;
    std::vector<Child> running_;
    rlim_t addressSpace_ = 0;
};

// A window of the program as the X server has it: its id (as xdotool and import take it) and
// its screen rectangle.
struct ServerWindow {
    std::string id;
    wxRect rect;
};

// The visible windows of process `pid` (titled `title` when given) as the server has them now.
// A window that another client destroys while the search walks the tree is passed over: it
// never ends the search.
std::vector<ServerWindow> ShownWindows(pid_t pid, const std::optional<std::string>& title = std::nullopt) {
    std::vector<ServerWindow> shown;
    for (const tlv::test::ShownWindow& w : tlv::test::FindWindows(static_cast<unsigned long>(pid), title).windows)
        shown.push_back({std::to_string(w.id), wxRect(w.x, w.y, w.width, w.height)});
    return shown;
}

// Whether the child `pid` has ended (left for a wait to collect).
bool Ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
}

// The first visible window of a process, once it shows one. An empty id when the process
// ended first or the wait hung.
ServerWindow FindWindow(pid_t pid) {
    for (const auto start = Clock::now(); Clock::now() - start < kGuard;) {
        const std::vector<ServerWindow> shown = ShownWindows(pid);
        if (!shown.empty()) return shown.front();
        if (Ended(pid)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ServerWindow();
}

// Gives the window `id` of process `pid` the keyboard and types `key` there, as from outside.
// A refused focus is asked for again while the window is on the screen: a failed call is no
// answer. False when the window never took the keyboard.
bool KeyTo(pid_t pid, const std::string& id, const std::string& key) {
    for (const auto start = Clock::now(); Clock::now() - start < kGuard;) {
        if (std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null").c_str()) == 0)
            return std::system(("xdotool key " + key).c_str()) == 0;
        const std::vector<ServerWindow> shown = ShownWindows(pid);
        if (std::none_of(shown.begin(), shown.end(), [&](const ServerWindow& w) { return w.id == id; })) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// How many colours `image` shows in `area`.
size_t Colours(const wxImage& image, const wxRect& area) {
    const wxRect on = area.Intersect(wxRect(image.GetSize()));
    std::set<uint32_t> colours;
    for (int y = on.y; y <= on.GetBottom(); ++y)
        for (int x = on.x; x <= on.GetRight(); ++x)
            colours.insert(uint32_t(image.GetRed(x, y)) << 16 | uint32_t(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y));
    return colours.size();
}

// A picture of the window `id` as the server shows it, saved at `path`, once it is painted:
// more than a few colours, where one not painted yet is flat. Empty when it never was.
wxImage PhotographWindow(const std::string& id, const std::string& path) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    for (const auto start = Clock::now(); Clock::now() - start < kGuard;) {
        if (std::system(("import -window " + id + " '" + path + "' 2>/dev/null").c_str()) == 0 && fs::exists(path)) {
            const wxImage shot(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
            if (shot.IsOk() && Colours(shot, wxRect(shot.GetSize())) > 4) return shot;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return wxImage();
}

const std::string kProgram = TLV_PROGRAM;
const std::string kDriven = TLV_DRIVEN;

std::vector<std::string> SampleNames() {
    std::vector<std::string> names;
    for (const samples::Sample& s : samples::SmallSet()) names.push_back(s.name);
    return names;
}

// The image's container as its first bytes say.
Container ContainerOf(const std::string& path) {
    const auto b = fixtures::ReadBytes(path);
    bool unsupported = false;
    return imaging::SniffContainer(b.data(), b.size(), &unsupported);
}

// Each image's parameter block as the program held it at its end, by its file's canonical
// path.
std::map<std::string, std::vector<uint8_t>> ReadBlocks(const Scene& scene) {
    std::map<std::string, std::vector<uint8_t>> blocks;
    for (int i = 0;; ++i) {
        const std::string base = scene.File("dump/" + std::to_string(i));
        if (!fs::exists(base + ".path")) break;
        std::string path = ReadText(base + ".path");
        if (!path.empty() && path.back() == '\n') path.pop_back();
        blocks[fs::weakly_canonical(path).string()] = fixtures::ReadBytes(base + ".block");
    }
    return blocks;
}

// The picture the filter adapter makes of the decoded `path` in one piece with the
// parameters of `block`, interleaved in the file's own layout (grey averaged from the three
// results, as the OK run does).
fixtures::Pixels Reference(const std::string& path, const std::vector<uint8_t>& block) {
    DynamicParametersHostIPM params;
    EXPECT_TRUE(ReadParameterBlock(params, block, false));
    std::unique_ptr<imaging::Decoder> d;
    EXPECT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(path, &d), imaging::Status::Ok);
    const imaging::PixelFormat f = d->GetPixelFormat();
    const bool grey = f == PixelFormat::Gray8 || f == PixelFormat::Gray16;
    const bool sixteen = imaging::GetPixelFormatInfo(f).bitsPerPixel / imaging::GetPixelFormatInfo(f).channels == 16;
    const PixelFormat target =
        grey ? (sixteen ? PixelFormat::Gray16 : PixelFormat::Gray8) : (sixteen ? PixelFormat::Rgb48 : PixelFormat::Rgb24);
    const fixtures::Decoded decoded = fixtures::DecodeAll(path, target);
    fixtures::Pixels original{d->Width(), d->Height(), grey ? 1 : 3, sixteen ? 2 : 1, decoded.pixels};
    return tlv::test::HeadlessRender(original, params);
}

// The written file's pixels against the reference; a JPEG reference goes through the
// writer's encoder settings (quality 100) first, and both are compared decoded.
void ExpectReferencePixels(const std::string& written, const std::string& original, const std::vector<uint8_t>& block,
                           const std::string& scratch) {
    const fixtures::Pixels ref = Reference(original, block);
    std::vector<uint8_t> expected = ref.data;
    if (ContainerOf(written) == Container::Jpeg) {
        imaging::EncoderOptions opt;
        opt.imageQuality = 1.0f;
        fixtures::Encode(scratch, Container::Jpeg, ref, {}, {72, 72}, opt);
        expected = fixtures::DecodeAll(scratch, ref.Format()).pixels;
    }
    const fixtures::Decoded got = fixtures::DecodeAll(written, ref.Format());
    ASSERT_EQ(got.status, imaging::Status::Ok) << written;
    EXPECT_EQ(got.decoder->Width(), ref.width);
    EXPECT_EQ(got.decoder->Height(), ref.height);
    EXPECT_TRUE(got.pixels == expected) << written << ": the pixels differ from the headless reference";
    EXPECT_FALSE(got.pixels == fixtures::DecodeAll(original, ref.Format()).pixels) << written << " is unfiltered";
}

// Every metadata line exiv2 prints for the keys the samples carry.
std::string Exiv2Lines(const std::string& path) {
    return fixtures::RunTool("exiv2 -pa '" + path + "' 2>/dev/null");
}

void ExpectMetadataKept(const std::string& written, const std::string& original) {
    SCOPED_TRACE(written);
    const std::string name = fs::path(written).filename().string();
    // Colour profile: the same bytes as the original's.
    std::unique_ptr<imaging::Decoder> a, b;
    ASSERT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(written, &a), imaging::Status::Ok);
    ASSERT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(original, &b), imaging::Status::Ok);
    EXPECT_TRUE(a->ColorContexts() == b->ColorContexts()) << "colour profile";
    // Resolution, as an independent reader sees it.
    EXPECT_EQ(fixtures::RunTool("identify -format '%x %y %U' '" + written + "'"),
              fixtures::RunTool("identify -format '%x %y %U' '" + original + "'"));
    const std::string before = Exiv2Lines(original), after = Exiv2Lines(written);
    for (const char* key : {"Exif.Image.Model ", "Exif.GPSInfo.GPSLatitude ", "Exif.Photo.ISOSpeedRatings ",
                            "Iptc.Application2.Caption ", "Xmp.dc.title "}) {
        const size_t at = before.find(key);
        if (at == std::string::npos) continue;  // the sample has none of it
        const std::string line = before.substr(at, before.find('\n', at) - at);
        EXPECT_NE(after.find(line), std::string::npos) << "lost: " << line;
    }
    if (ContainerOf(written) == Container::Tiff) {
        const std::string info = fixtures::RunTool("tiffinfo '" + written + "' 2>/dev/null");
        EXPECT_NE(info.find("Compression Scheme: LZW"), std::string::npos) << info;
        EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    }
    if (ContainerOf(written) == Container::Jpeg) {
        const auto [w, h] = fixtures::ExifThumbnailSize(written);
        EXPECT_GT(w, 0) << "a thumbnail";
        EXPECT_LE(std::max(w, h), 160);
        // The profile of the sample spans three markers; so does the rewritten one.
        const std::string segments = fixtures::RunTool("exiv2 -pS '" + written + "'");
        EXPECT_NE(segments.find("chunk 3/3"), std::string::npos) << segments;
    }
}

class EndToEnd : public testing::Test {
protected:
    void SetUp() override {
        InitLocalization("en", "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        ASSERT_TRUE(fixtures::HaveTool("exiv2") && fixtures::HaveTool("tiffinfo") && fixtures::HaveTool("identify"));
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
    }
    void TearDown() override { FreeLocalization(); }

    std::vector<std::string> WorkPaths() const {
        std::vector<std::string> paths;
        for (const std::string& n : SampleNames()) paths.push_back(scene.Work(n));
        return paths;
    }
    void ExpectUntouched(const std::string& name) {
        EXPECT_TRUE(fixtures::ReadBytes(scene.Work(name)) == fixtures::ReadBytes(scene.Original(name)))
            << name << " changed";
    }

    Scene scene;
};

}  // namespace

namespace {

// The main window's name, the filter the driver picks, its slider and the ids of the
// window's OK and Cancel (the batch dialog's OK shares the first).
const std::string kWindow = "IPMHostDialog";
const std::string kFilter = "tlv3::ContrastOnly";
const std::string kSlider = "slider1val";
constexpr const char* kOk = "#5100";
constexpr const char* kCancel = "#5101";

// Picks the filter, waits for the image (OK is enabled once it is loaded), moves the slider
// and adds a 100 % control point on the preview, until the image holds it.
std::string ChooseSettingsScript() {
    return "wait " + kWindow + "; waitshown; filter " + kFilter + "; enabled " + kOk + "; click " + kSlider +
           " 0.85 0.5; click BtnAddControlPoint100|BtnAddControlPoint100Small; click #1001 0.42 0.45; waitint " +
           kFilter + ".ControlPointCount 1";
}

// The value a filter's parameter starts with, as the filter sets its defaults.
int DefaultOf(const std::string& filter, const std::string& name) {
    DynamicParametersHostIPM params;
    FilterModuleManager manager(nullptr, &params, wxSize(64, 48), wxRect(0, 0, 64, 48), kModeRGB);
    manager.SetKeyPrefix("@qelTV");
    EXPECT_EQ(manager.LoadFilterModule("", true), IPM_OK);
    EXPECT_NE(manager.GetInstance(filter), nullptr);
    return params.GetInt(filter + "." + name);
}

bool SameFile(const std::string& a, const std::string& b) {
    return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

std::string FileWriteFailedText(const std::string& name) {
    wxString text = Translate("@IPMHost.WarningsErrors.FileWriteFailed");
    text.Replace("%file", wxString::FromUTF8(name));
    return text.utf8_string();
}

// The run's last note on the photos it did not write (`written` of `total` written), as the
// driver reads a label: its line breaks as blanks.
std::string NotWrittenText(int written, int total, const std::vector<std::string>& names) {
    wxString list;
    for (const std::string& name : names) list << (list.empty() ? "" : " ") << wxString::FromUTF8(name);
    wxString text = Translate(written == 0 ? "@IPMHost.WarningsErrors.NoPhotoWritten"
                                           : "@IPMHost.WarningsErrors.PhotosNotWritten");
    text.Replace("\n", " ");
    return FillPlaceholders(text, {{"%written", wxString::Format("%d", written)},
                                   {"%total", wxString::Format("%d", total)},
                                   {"%fileList", list}})
        .utf8_string();
}

// Every key=value line of a settings file.
std::map<std::string, std::string> SettingsEntries(const std::string& path) {
    std::map<std::string, std::string> out;
    std::istringstream in(ReadText(path));
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && !line.empty() && line[0] != '[') out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

}  // namespace

TEST_F(EndToEnd, OkWritesEveryImageAsTheHeadlessReferenceWithItsMetadata) {
    const std::string script = ChooseSettingsScript() + "; shot " + kWindow + " e2e-window-driven; click " + kOk;
    const Child c = scene.Start(kDriven, WorkPaths(), scene.File("other"), script);
    ASSERT_EQ(scene.Wait(c), 0) << ReadText(c.output) << scene.LogText();

    const auto blocks = ReadBlocks(scene);
    ASSERT_EQ(blocks.size(), SampleNames().size()) << scene.LogText();
    const std::vector<uint8_t>& shownBlock = blocks.at(scene.Work("harbour.jpg"));
    DynamicParametersHostIPM shown;
    ASSERT_TRUE(ReadParameterBlock(shown, shownBlock, false));
    EXPECT_EQ(shown.GetString("SelectedFilter"), kFilter);
    EXPECT_EQ(shown.GetInt(kFilter + ".ControlPointCount"), 1) << "the point the driver added";
    EXPECT_EQ(shown.GetInt(kFilter + ".SliderBaseEffect"), 0) << "a first 100 % point";

    for (const std::string& name : SampleNames()) {
        SCOPED_TRACE(name);
        const std::string written = scene.Work(name), original = scene.Original(name);
        EXPECT_EQ(ContainerOf(written), ContainerOf(original)) << "rewritten in its container";
        const std::vector<uint8_t>& block = blocks.at(written);
        DynamicParametersHostIPM params;
        ASSERT_TRUE(ReadParameterBlock(params, block, false));
        if (name != "harbour.jpg") {
            // Never shown: the shown filter and its settings, without the shown photo's point.
            EXPECT_EQ(params.GetString("SelectedFilter"), kFilter);
            EXPECT_EQ(params.GetInt(kFilter + "." + kSlider), shown.GetInt(kFilter + "." + kSlider));
            EXPECT_EQ(params.GetInt(kFilter + ".ControlPointCount"), 0);
        }
        ExpectReferencePixels(written, original, block, scene.File("reference-" + name));
        ExpectMetadataKept(written, original);
    }
    EXPECT_NE(shown.GetInt(kFilter + "." + kSlider), DefaultOf(kFilter, kSlider)) << "the slider moved";
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
}

// As the window opens, a check fails inside the toolkit and one in the program: each is said
// on the terminal in the program's words, no box of the toolkit's comes over the window, and the
// program goes on to the settings and the Cancel.
TEST_F(EndToEnd, CancelLeavesEveryFileByteIdenticalAndWritesOnlyTheGeometryAfterAFailedCheckSaidOnTheTerminal) {
    const auto before = SettingsEntries(scene.Settings());
    const std::string ready = scene.File("ready"), go = scene.File("go"), checked = scene.File("checked");
    // The pointer in the middle of the screen, where the window opens its photo: over no control,
    // whose tooltip would be a window more, and it gives the window the keyboard (no window
    // manager does), which the window waits for to load its first photo.
    ASSERT_EQ(std::system("xdotool mousemove $(xdotool getdisplaygeometry | awk '{ print $1 / 2, $2 / 2 }')"), 0);
    const Child c = scene.Start(kDriven, WorkPaths(), scene.File("other"),
                                "wait " + kWindow + "; waitshown; touch " + ready + "; waitfile " + go +
                                    "; assert; idle; touch " + checked + "; " + ChooseSettingsScript() + "; click " +
                                    std::string(kCancel));
    ASSERT_TRUE(scene.WaitForFile(ready, c)) << scene.LogText();
    const size_t windows = ShownWindows(c.pid).size();
    fixtures::WriteBytes(go, {'\n'});
    // Until the driver goes on past the checks; a box stops it (the toolkit runs the box's loop
    // inside the driver's step), so a window more ends the wait too.
    size_t shown = windows;
    e2e_starts::Until([&] { return fs::exists(checked) || (shown = ShownWindows(c.pid).size()) > windows || Ended(c.pid); });
    ASSERT_EQ(shown, windows) << "a box came over the window\n" << ReadText(c.output);
    ASSERT_TRUE(fs::exists(checked)) << scene.LogText() << ReadText(c.output);
    const std::string said = ReadText(c.output);
    EXPECT_NE(said.find("talvane: internal check failed: invalid image ("), std::string::npos) << said;
    EXPECT_NE(said.find("talvane: internal check failed: the driver fails a check on purpose ("), std::string::npos)
        << said;
    EXPECT_EQ(scene.Wait(c), 0) << scene.LogText();
    for (const std::string& name : SampleNames()) EXPECT_TRUE(SameFile(scene.Work(name), scene.Original(name))) << name;
    const std::set<std::string> geometry = {"DialogX",      "DialogY",       "DialogWidth", "DialogHeight",
                                            "DisplayWidth", "DisplayHeight", "DialogState"};
    const auto after = SettingsEntries(scene.Settings());
    EXPECT_FALSE(after.empty()) << "the geometry is kept";
    for (const auto& [key, value] : after)
        if (!before.count(key) || before.at(key) != value) {
            EXPECT_TRUE(geometry.count(key)) << "written: " << key;
        }
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
}

TEST_F(EndToEnd, ASecondStartHandsItsImageOverAndOkWritesBoth) {
    const std::string ready = scene.File("ready"), go = scene.File("go");
    // A name beyond ASCII must arrive intact.
    const std::string handed = "Ålesund fjørd.png";
    fs::copy_file(scene.Work("lake.png"), scene.Work(handed));
    const Child first = scene.Start(kDriven, {scene.Work("harbour.jpg")}, scene.File("other"),
                                    "wait " + kWindow + "; touch " + ready + "; waitfile " + go + "; click " + kOk);
    ASSERT_TRUE(scene.WaitForFile(ready, first)) << scene.LogText();
    // The shipped program, with a path relative to a folder that is not the first one's.
    std::chrono::milliseconds took{};
    const Child second = scene.Start(kProgram, {"../work/" + handed}, scene.File("home"));
    EXPECT_EQ(scene.Wait(second, kGuard, &took), 0) << ReadText(second.output);
    // It hands over and leaves without waiting for the first, which is still held before OK.
    // (How fast is a figure, not a check: a loaded machine would fail it.)
    EXPECT_EQ(::waitpid(first.pid, nullptr, WNOHANG), 0) << "the first instance is still running";
    RecordProperty("second_start_ms", static_cast<int>(took.count()));
    // A busy first window (a loaded machine, a sanitizer) may first make it say that it waits.
    EXPECT_EQ(e2e_starts::WithoutWaiting(ReadText(second.output), first.pid, "../work/" + handed),
              "talvane: handed 1 image to the window already open\n")
        << "no window";
    fixtures::WriteBytes(go, {'\n'});
    ASSERT_EQ(scene.Wait(first), 0) << scene.LogText();
    for (const std::string& name : SampleNames())
        EXPECT_EQ(SameFile(scene.Work(name), scene.Original(name)), name != "harbour.jpg") << name;
    EXPECT_FALSE(SameFile(scene.Work(handed), scene.Original("lake.png")));
    const auto blocks = ReadBlocks(scene);
    ASSERT_TRUE(blocks.count(scene.Work(handed))) << "listed under its absolute path";
    ExpectReferencePixels(scene.Work(handed), scene.Original("lake.png"), blocks.at(scene.Work(handed)),
                          scene.File("reference-handed.png"));
}

// Only its own: a user's folder named like one of a process that no longer runs stays, with
// the photo in it.
TEST_F(EndToEnd, AfterAKilledFirstInstanceTheNextStartIsTheFirstAndClearsItsWorkingCopies) {
    const Child killed = scene.Start(kProgram, {scene.Work("lake.png")}, scene.File("other"));
    ASSERT_FALSE(FindWindow(killed.pid).id.empty()) << "its window";
    ::kill(killed.pid, SIGKILL);
    EXPECT_EQ(scene.Wait(killed), 128 + SIGKILL);
    EXPECT_FALSE(scene.LeftoverWorkingCopies().empty()) << "a killed program leaves its working copy";
    const std::string users = scene.File("tmp/tlv-work-" + std::to_string(killed.pid) + "-photos");
    fs::create_directories(users);
    fixtures::WriteBytes(users + "/holiday.jpg", {4});
    const std::string ready = scene.File("ready");
    const Child next = scene.Start(kDriven, {scene.Work("grey16.png")}, scene.File("other"),
                                   "wait " + kWindow + "; touch " + ready + "; click " + kCancel);
    EXPECT_TRUE(scene.WaitForFile(ready, next)) << "it shows its own window\n" << scene.LogText();
    EXPECT_EQ(scene.Wait(next), 0) << "Cancel ends it\n" << scene.LogText();
    EXPECT_EQ(scene.LeftoverWorkingCopies(), std::vector<std::string>{users});
    EXPECT_EQ(fixtures::ReadBytes(users + "/holiday.jpg"), (std::vector<uint8_t>{4}));
}

TEST_F(EndToEnd, AFailedWriteLeavesThatOriginalSaysSoAndWritesTheRest) {
    // Rows past 200 fail to encode: only the 240-row JPEG is that tall.
    const std::string text = FileWriteFailedText("harbour.jpg");
    const std::string script = ChooseSettingsScript() + "; click " + kOk + "; waittext Progress " + text +
                               "; shot Progress e2e-write-failed; click " + kOk + "; waittext Progress " +
                               NotWrittenText(3, 4, {"harbour.jpg"}) + "; key Return";
    const Child c = scene.Start(kDriven, WorkPaths(), scene.File("other"), script, "failEncodeAtRow=200");
    EXPECT_EQ(scene.Wait(c), 1) << "not every image was written\n" << scene.LogText();
    EXPECT_NE(scene.LogText().find(text), std::string::npos) << scene.LogText();
    EXPECT_TRUE(SameFile(scene.Work("harbour.jpg"), scene.Original("harbour.jpg")));
    for (const std::string& name : SampleNames())
        if (name != "harbour.jpg") {
            EXPECT_FALSE(SameFile(scene.Work(name), scene.Original(name))) << name;
        }
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
}

TEST_F(EndToEnd, APhotoEditedElsewhereAfterItWasOpenedIsNotOverwritten) {
    wxString text = Translate("@IPMHost.WarningsErrors.FileChangedOnDisk");
    text.Replace("%file", "harbour.jpg");
    const std::string ready = scene.File("ready"), go = scene.File("go");
    const std::string script = ChooseSettingsScript() + "; touch " + ready + "; waitfile " + go + "; click " + kOk +
                               "; waittext Progress " + text.utf8_string() +
                               "; shot Progress changed-on-disk; click " + kOk + "; waittext Progress " +
                               NotWrittenText(3, 4, {"harbour.jpg"}) + "; key Return";
    const Child c = scene.Start(kDriven, WorkPaths(), scene.File("other"), script);
    ASSERT_TRUE(scene.WaitForFile(ready, c)) << scene.LogText();
    // The shown photo's working copy holds it as it was opened.
    const std::vector<uint8_t> opened = fixtures::ReadBytes(scene.Work("harbour.jpg"));
    const auto start = Clock::now();
    auto copied = [&] {
        for (const std::string& folder : scene.LeftoverWorkingCopies())
            for (const auto& e : fs::directory_iterator(folder))
                if (fixtures::ReadBytes(e.path().string()) == opened) return true;
        return false;
    };
    while (!copied()) {
        ASSERT_LT(Clock::now() - start, kGuard) << "no working copy\n" << scene.LogText();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Another program saves it in place meanwhile: a comment added after the start marker.
    std::vector<uint8_t> edited = opened;
    const std::string note = "edited elsewhere";
    const std::vector<uint8_t> comment = {0xFF, 0xFE, 0, uint8_t(note.size() + 2)};
    edited.insert(edited.begin() + 2, note.begin(), note.end());
    edited.insert(edited.begin() + 2, comment.begin(), comment.end());
    fixtures::WriteBytes(scene.Work("harbour.jpg"), edited);
    fixtures::WriteBytes(go, {'\n'});
    EXPECT_EQ(scene.Wait(c), 1) << "not every image was written\n" << scene.LogText();
    EXPECT_NE(scene.LogText().find(text.utf8_string()), std::string::npos) << scene.LogText();
    EXPECT_TRUE(fixtures::ReadBytes(scene.Work("harbour.jpg")) == edited) << "the edit elsewhere is kept";
    for (const std::string& name : SampleNames())
        if (name != "harbour.jpg") {
            EXPECT_FALSE(SameFile(scene.Work(name), scene.Original(name))) << name << " was written";
        }
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
}

TEST_F(EndToEnd, ASecondStartWhileOkWritesWaitsAndBecomesTheWindowWithItsPhotoOnceTheRunIsOver) {
    // The first save finds its file write-protected: the run waits at Retry / Skip, the window
    // writing its photos, until the test lets it go on. A later start with a photo waits for the
    // run's end, saying so on the terminal and in a window of its own, without asking the window
    // again meanwhile; once the window has ended, it is the window, holding its photo.
    const std::string ready = scene.File("ready"), go = scene.File("go");
    const Child first = scene.Start(kDriven, {scene.Work("harbour.jpg")}, scene.File("other"),
                                    "wait " + kWindow + "; click " + kOk + "; wait #5116; touch " + ready +
                                        "; waitfile " + go + "; click #5116",
                                    "writeProtected=1");
    ASSERT_TRUE(scene.WaitForFile(ready, first)) << scene.LogText();
    const Child second =
        scene.Start(kDriven, {"../work/lake.png"}, scene.File("home"),
                    "waiting; wait " + kWindow + "; waitshown; caption #1001 lake.png; click " + kCancel);
    const std::string said = e2e_starts::WritingLine(first.pid, "../work/lake.png");
    const std::string id = FindWindow(second.pid).id;
    ASSERT_FALSE(id.empty()) << "the later start shows no window of its own: " << ReadText(second.output);
    ASSERT_TRUE(e2e_starts::Until(
        [&] { return ReadText(second.output).find('\n') != std::string::npos || Ended(second.pid); }));
    ASSERT_EQ(ReadText(second.output), said);
    // Its whole text on the screen.
    fs::create_directories(TLV_SCREENSHOTS);
    const wxImage photo = PhotographWindow(id, std::string(TLV_SCREENSHOTS) + "/waiting-while-ok-writes.png");
    ASSERT_TRUE(photo.IsOk()) << "the waiting window was photographed painted";
    wxSize shown;
    for (const ServerWindow& w : ShownWindows(second.pid))
        if (w.id == id) shown = w.rect.GetSize();
    EXPECT_EQ(shown, photo.GetSize()) << "the photograph (" << photo.GetWidth() << "x" << photo.GetHeight()
                                      << ") is of the whole window, shown at " << shown.GetWidth() << "x"
                                      << shown.GetHeight();
    // Within a few seconds of its wait's start, and the window was asked once, not again since.
    ASSERT_TRUE(e2e_starts::Until([&] { return e2e_starts::WaitingWindowShownAfterMs(scene.LogText()) >= 0; }));
    EXPECT_LE(e2e_starts::WaitingWindowShownAfterMs(scene.LogText()), e2e_starts::kWaitingWindowWithinMs)
        << "the waiting window came long after the wait began";
    const auto asked = [&] {
        const std::string log = scene.LogText();
        size_t n = 0;
        for (size_t at = log.find("a later start hands over a path"); at != std::string::npos;
             at = log.find("a later start hands over a path", at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(asked(), 1u) << scene.LogText();

    // The user moves it off the run's question (it opens over it, in the screen's middle), and
    // the run goes on.
    ASSERT_EQ(std::system(("xdotool windowmove " + id + " 0 0").c_str()), 0);
    ASSERT_TRUE(e2e_starts::Until([&] {
        const std::vector<ServerWindow> shown = ShownWindows(second.pid);
        return std::any_of(shown.begin(), shown.end(),
                           [&](const ServerWindow& w) { return w.id == id && w.rect.GetPosition() == wxPoint(0, 0); });
    })) << "the waiting window did not move";
    fixtures::WriteBytes(go, {'\n'});
    EXPECT_EQ(scene.Wait(first), 0) << "every image was written\n" << scene.LogText();
    EXPECT_EQ(scene.Wait(second), 0) << ReadText(second.output) << scene.LogText();
    EXPECT_EQ(ReadText(second.output),
              said + "talvane: the window that was open has ended; this start opens the images itself\n");
    EXPECT_EQ(asked(), 1u) << scene.LogText();
    EXPECT_FALSE(SameFile(scene.Work("harbour.jpg"), scene.Original("harbour.jpg"))) << "the run wrote it";
    EXPECT_TRUE(SameFile(scene.Work("lake.png"), scene.Original("lake.png"))) << "cancelled in the new window";
    // The new window held the photo alone (its list, as the driver wrote it at its end).
    EXPECT_EQ(ReadText(scene.File("dump/0.path")), "../work/lake.png\n");
    EXPECT_FALSE(fs::exists(scene.File("dump/1.path")));
}

TEST_F(EndToEnd, FromOutsideReturnRunsOkAndEscapeCancels) {
    // Return, sent by xdotool to the program's window, writes every image. OK ignores it while
    // the first image loads, as it ignores a click: the test build's driver says when the
    // image is there, and takes no other part.
    const std::vector<std::string> paths = WorkPaths();
    auto keyTo = [&](const Child& c, const std::string& key) {
        const std::string id = FindWindow(c.pid).id;
        ASSERT_FALSE(id.empty()) << ReadText(c.output);
        EXPECT_TRUE(KeyTo(c.pid, id, key));
    };
    const std::string ready = scene.File("ready");
    const Child ok = scene.Start(kDriven, paths, scene.File("other"),
                                "wait " + kWindow + "; enabled " + kOk + "; touch " + ready);
    ASSERT_TRUE(scene.WaitForFile(ready, ok)) << scene.LogText();
    keyTo(ok, "Return");
    ASSERT_EQ(scene.Wait(ok), 0) << ReadText(ok.output);
    std::map<std::string, std::vector<uint8_t>> written;
    for (const std::string& p : paths) {
        EXPECT_FALSE(SameFile(p, scene.Original(fs::path(p).filename().string()))) << p;
        written[p] = fixtures::ReadBytes(p);
    }
    // Escape, to the shipped program, leaves them as they are (while the image loads, the
    // window closes once it is there).
    const Child cancel = scene.Start(kProgram, paths, scene.File("other"));
    keyTo(cancel, "Escape");
    ASSERT_EQ(scene.Wait(cancel), 0) << "Escape cancels\n" << ReadText(cancel.output);
    for (const std::string& p : paths) EXPECT_TRUE(fixtures::ReadBytes(p) == written.at(p)) << p;
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
}

// ---------------------------------------------------------------- damaged photos

namespace {

// The four photos of a mixed folder, as their originals (for cmp) and as the copies the
// program works on: a good one, one cut short inside its picture data, a CMYK one and one
// whose name goes beyond ASCII.
const std::vector<std::string> kFour = {"good.jpg", "truncated.jpg", "cmyk.jpg", "Fête.jpg"};

void MakeFour(Scene& scene) {
    const std::string harbour = scene.Original("harbour.jpg");
    fs::copy_file(harbour, scene.Original("good.jpg"));
    // Cut a third of the way into the compressed picture: the header is whole.
    std::vector<uint8_t> b = fixtures::ReadBytes(harbour);
    size_t sos = 0;
    for (size_t i = 0; i + 1 < b.size() && !sos; ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA) sos = i;
    ASSERT_GT(sos, 0u);
    b.resize(sos + (b.size() - sos) / 3);
    fixtures::WriteBytes(scene.Original("truncated.jpg"), b);
    ASSERT_EQ(std::system(("convert '" + harbour + "' -colorspace CMYK '" + scene.Original("cmyk.jpg") + "'").c_str()), 0);
    ASSERT_EQ(std::system(("convert '" + harbour + "' -flop -quality 92 '" + scene.Original("Fête.jpg") + "'").c_str()), 0);
    for (const std::string& name : kFour) fs::copy_file(scene.Original(name), scene.Work(name));
}

// The words the batch dialog and the pane use for the damaged photo.
const std::string kUnreadableInRun = "The file truncated.jpg could not be read: the file is cut short. It was left as it is.";
const std::string kUnreadableInPane = "The file truncated.jpg could not be read: the file is cut short.";

// Next reaches every image, the damaged one saying why in its pane; then OK.
std::string FourScript() {
    return "wait " + kWindow + "; waitshown; filter " + kFilter + "; click #2033; waitshown; waittext #1001 " +
           kUnreadableInPane + "; shot " + kWindow + " unreadable-image; click #2033; waitshown; click #2033; " +
           "waitshown; click " + kOk + "; waittext Progress " + kUnreadableInRun + "; layout Progress";
}

void ExpectFourWritten(Scene& scene) {
    EXPECT_TRUE(SameFile(scene.Work("truncated.jpg"), scene.Original("truncated.jpg"))) << "its bytes unchanged";
    for (const char* name : {"good.jpg", "cmyk.jpg", "Fête.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(SameFile(scene.Work(name), scene.Original(name))) << "written";
        EXPECT_EQ(ContainerOf(scene.Work(name)), Container::Jpeg);
        std::unique_ptr<imaging::Decoder> d;
        EXPECT_EQ(imaging::ImagingFactory().CreateDecoderFromFilename(scene.Work(name), &d), imaging::Status::Ok);
    }
}

// "layout NAME x y w h content x y w h" from the driver's log: the window's rectangle and
// its parts'.
bool LoggedLayout(const std::string& log, wxRect* window, wxRect* content) {
    const size_t at = log.find("layout Progress ");
    if (at == std::string::npos) return false;
    std::istringstream in(log.substr(at + 16));
    std::string word;
    in >> window->x >> window->y >> window->width >> window->height >> word >> content->x >> content->y >>
        content->width >> content->height;
    return word == "content";
}

// The first visible window of `pid` named `name` as the server has it, once `wanted` holds
// for its rectangle: the program's "shown" comes before the window manager has mapped the
// window, and a size the program sets after that reaches the server later still. With
// `settled` nothing moves the window any more (the driver saw it settle and the program
// waits for the test), so one that is there but not wanted is answered at once, as is the
// wait for a program that ended. An empty id when no wanted window came, with the rectangle
// seen last.
ServerWindow WaitForWindow(pid_t pid, const std::string& name, const std::function<bool(const wxRect&)>& wanted,
                           bool settled = false) {
    const auto start = Clock::now();
    ServerWindow w;
    for (;;) {
        const std::vector<ServerWindow> shown = ShownWindows(pid, name);
        if (!shown.empty()) {
            w = shown.front();
            if (wanted(w.rect)) return w;
            if (settled) return ServerWindow{"", w.rect};
        }
        // A program that ended shows no more windows.
        if (Ended(pid) || Clock::now() - start > kGuard) return ServerWindow{"", w.rect};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string Describe(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// How many colours the screen shows in `area` (a grab of the whole screen, saved at `path`).
size_t ColoursOnScreen(const wxRect& area, const std::string& path) {
    if (std::system(("import -window root '" + path + "'").c_str()) != 0) return 0;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxImage screen(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG);
    return screen.IsOk() ? Colours(screen, area) : 0;
}

}  // namespace

TEST_F(EndToEnd, OfFourPhotosTheDamagedOneIsToldAndLeftAndTheOtherThreeAreWritten) {
    MakeFour(scene);
    std::vector<std::string> paths;
    for (const std::string& name : kFour) paths.push_back(scene.Work(name));
    const Child c = scene.Start(kDriven, paths, scene.File("other"),
                                FourScript() + "; click " + kOk + "; waittext Progress " +
                                    NotWrittenText(3, 4, {"truncated.jpg"}) + "; key Return");
    EXPECT_EQ(scene.Wait(c), 1) << "not every image was written\n" << scene.LogText();
    const std::string log = scene.LogText();
    EXPECT_NE(log.find(kUnreadableInPane), std::string::npos) << log;
    EXPECT_NE(log.find(kUnreadableInRun), std::string::npos) << log;
    EXPECT_EQ(log.find("writing the file truncated.jpg"), std::string::npos) << log;
    ExpectFourWritten(scene);
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
}

// The same under a real window manager: the batch dialog lies over the main window, holds
// its content, is painted, and answers Return sent from outside.
TEST_F(EndToEnd, UnderAWindowManagerTheBatchDialogIsPaintedOverTheWindowAndAnswersReturn) {
    ASSERT_TRUE(fixtures::HaveTool("openbox") && fixtures::HaveTool("xdotool"));
    e2e_wm::WindowManager wm;
    ASSERT_TRUE(wm.Ready()) << "openbox did not start";
    MakeFour(scene);
    std::vector<std::string> paths;
    for (const std::string& name : kFour) paths.push_back(scene.Work(name));
    const std::string ready = scene.File("ready"), noted = scene.File("noted");
    const Child c = scene.Start(kDriven, paths, scene.File("other"),
                                FourScript() + "; touch " + ready + "; waittext Progress " +
                                    NotWrittenText(3, 4, {"truncated.jpg"}) + "; touch " + noted);
    ASSERT_TRUE(scene.WaitForFile(ready, c)) << scene.LogText();

    // The dialog's rectangle and its parts' as the driver logged them once the server showed
    // the dialog settled at the size it asked for its message.
    wxRect logged, content;
    ASSERT_TRUE(LoggedLayout(scene.LogText(), &logged, &content)) << scene.LogText();
    // The server's rectangles, as the window manager placed them. The run waits for Return
    // now: a dialog too low for its message will not grow any more.
    const ServerWindow shown = WaitForWindow(
        c.pid, "Progress", [&](const wxRect& r) { return r.height > 102 && r.Contains(content); }, true);
    ASSERT_FALSE(shown.id.empty()) << "no dialog holding its message (" << Describe(content)
                                   << ") on the screen: last " << Describe(shown.rect) << ", logged "
                                   << Describe(logged);
    const ServerWindow mainShown = WaitForWindow(c.pid, "Talvane Pro 3.0", [](const wxRect& r) { return !r.IsEmpty(); });
    ASSERT_FALSE(mainShown.id.empty()) << "no main window on the screen";
    const wxRect dialog = shown.rect, main = mainShown.rect;
    EXPECT_EQ(dialog, logged) << "the server shows " << Describe(dialog) << ", the driver logged " << Describe(logged);
    EXPECT_TRUE(main.Contains(dialog)) << "dialog " << Describe(dialog) << " main " << Describe(main);
    EXPECT_NEAR(dialog.x + dialog.width / 2.0, main.x + main.width / 2.0, 2.0) << "centred";
    EXPECT_GE(dialog.width, 330);

    // Painted: the screen shows more than one flat colour where the dialog is, once the
    // server has the program's paint.
    const std::string shot = scene.File("screen.png");
    size_t colours = 0;
    for (const auto start = Clock::now(); (colours = ColoursOnScreen(dialog, shot)) <= 4 && Clock::now() - start < kGuard;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GT(colours, 4u) << "the dialog is painted, not one flat colour";
    fs::create_directories(TLV_SCREENSHOTS);
    fs::copy_file(shot, std::string(TLV_SCREENSHOTS) + "/progress-over-window.png", fs::copy_options::overwrite_existing);

    // Return, as a user would press it: the message's OK, then the OK of the run's last note,
    // which names the photo not written.
    EXPECT_TRUE(KeyTo(c.pid, shown.id, "Return"));
    ASSERT_TRUE(scene.WaitForFile(noted, c)) << scene.LogText();
    EXPECT_TRUE(KeyTo(c.pid, shown.id, "Return"));
    EXPECT_EQ(scene.Wait(c), 1) << scene.LogText();
    ExpectFourWritten(scene);
}

// Files refused at the start are named with their reasons in one message; with none left
// the pane says so.
TEST_F(EndToEnd, RefusedFilesAreNamedWithTheirReasonsInOneMessage) {
    const std::string harbour = scene.Original("harbour.jpg");
    auto make = [&](const std::string& args, const std::string& name) {
        EXPECT_EQ(std::system(("convert " + args + " '" + scene.Work(name) + "'").c_str()), 0) << name;
    };
    make("-size 40x30 xc:red", "a.gif");
    make("-size 40x30 xc:none -fill blue -draw 'circle 20,15 10,10'", "alpha.png");
    make("-size 40x30 xc:green xc:blue", "pages.tif");
    std::vector<uint8_t> b = fixtures::ReadBytes(harbour);
    b.resize(3000);  // inside its header
    fixtures::WriteBytes(scene.Work("cut.jpg"), b);
    const std::vector<std::string> refused = {"a.gif", "alpha.png", "pages.tif", "cut.jpg"};
    std::vector<std::string> paths;
    for (const std::string& name : refused) paths.push_back(scene.Work(name));
    const std::string script = "wait dialog; texts dialog; shot dialog refused-files; click " + std::string(kOk) +
                               "; gone dialog; waitshown; waittext #1001 No image is open.; click " + kCancel;
    const Child c = scene.Start(kDriven, paths, scene.File("other"), script);
    EXPECT_EQ(scene.Wait(c), 0) << scene.LogText();
    const std::string log = scene.LogText();
    for (const char* line : {"The following files could not be opened:", "a.gif: its file format is not supported",
                             "alpha.png: it contains transparency information",
                             "pages.tif: it holds several pages, and only a single picture can be written back",
                             "cut.jpg: the file is cut short"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

namespace {

// An uncompressed RGB TIFF declaring `width` x `height` pixels in a few hundred kilobytes:
// every one-row strip points at the same row.
[[maybe_unused]] std::vector<uint8_t> TiffOfOneRepeatedRow(uint32_t width, uint32_t height) {
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    auto put16 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto put32 = [&](uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
    const uint32_t row = 8, rowBytes = width * 3;
    b.resize(row + rowBytes, 128);
    const uint32_t offsets = uint32_t(b.size());
    for (uint32_t y = 0; y < height; ++y) put32(row);
    const uint32_t counts = uint32_t(b.size());
    for (uint32_t y = 0; y < height; ++y) put32(rowBytes);
    const uint32_t bits = uint32_t(b.size());
    put16(8), put16(8), put16(8);
    const uint32_t ifd = uint32_t(b.size());
    b[4] = uint8_t(ifd), b[5] = uint8_t(ifd >> 8), b[6] = uint8_t(ifd >> 16), b[7] = uint8_t(ifd >> 24);
    const uint32_t entries[][4] = {  // tag, type (3 short, 4 long), count, value or offset
        {256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bits},  {259, 3, 1, 1},         {262, 3, 1, 2},
        {273, 4, height, offsets}, {277, 3, 1, 3}, {278, 4, 1, 1}, {279, 4, height, counts}, {284, 3, 1, 1},
    };
    put16(uint32_t(std::size(entries)));
    for (const auto& e : entries) {
        put16(e[0]), put16(e[1]), put32(e[2]);
        if (e[1] == 3 && e[2] == 1) put16(e[3]), put16(0);
        else put32(e[3]);
    }
    put32(0);
    return b;
}

}  // namespace

// A photo too big for the memory the program may have is refused as a damaged one is: named
// with its reason in the start's one message, while the good photo opens.
TEST_F(EndToEnd, APhotoTooBigForTheMemoryIsNamedAndTheGoodOneOpens) {
#ifdef TLV_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    fixtures::WriteBytes(scene.Work("huge.tif"), TiffOfOneRepeatedRow(32767, 32767));  // 3.2 GB of pixels
    // 3 GiB: room for the program and the good photo, not for the huge one's pixels.
    scene.LimitAddressSpace(rlim_t(3) << 30);
    const std::string script = "wait dialog; texts dialog; click " + std::string(kOk) +
                               "; gone dialog; waitshown; caption #1001 harbour.jpg; click " + kCancel;
    const Child c = scene.Start(kDriven, {scene.Work("huge.tif"), scene.Work("harbour.jpg")}, scene.File("other"), script);
    EXPECT_EQ(scene.Wait(c), 0) << ReadText(c.output) << scene.LogText();
    const std::string log = scene.LogText();
    EXPECT_NE(log.find("The file huge.tif could not be opened because the file is too big or there was not enough "
                       "memory to process the file."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("driver: caption harbour.jpg"), std::string::npos) << "the good photo is shown\n" << log;
    EXPECT_TRUE(SameFile(scene.Work("harbour.jpg"), scene.Original("harbour.jpg")));
#endif
}

// ---------------------------------------------------------------- names that are not UTF-8

namespace notutf8 {

// A photo named as an old camera card or a Latin-1 archive names it: "café.jpg" with é as the
// one byte 0xE9, which is no UTF-8. The pane shows that byte as U+FFFD.
const std::string kName = "caf\xe9.jpg";
const std::string kShown = "caf\xEF\xBF\xBD.jpg";

// A program started as Scene::Start starts it, but in C.UTF-8, a UTF-8 locale every system
// has: there the toolkit would decode its arguments as UTF-8 and refuse the Latin-1 name
// (where the scene's en_US.UTF-8 is not installed the C locale holds, which takes any byte).
// Killed at the end unless it ended.
class Utf8Start {
public:
    Utf8Start(const Scene& scene, const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::string& script, const std::string& output) {
        child_.output = output;
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = scene.Environment(script, "");
        for (std::string& e : env)
            if (e.rfind("LANG=", 0) == 0) e = "LANG=C.UTF-8";
        env.push_back("LC_ALL=C.UTF-8");
        // Everything the child needs is made before the fork (this process has threads).
        std::vector<char*> a, e;
        for (const auto& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        for (const auto& s : env) e.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        e.push_back(nullptr);
        child_.pid = ::fork();
        if (child_.pid == 0) {
            const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            ::execve(program.c_str(), a.data(), e.data());
            ::_exit(127);
        }
    }
    ~Utf8Start() {
        // Still running (not reaped by a wait of the scene's): a test that failed midway.
        if (child_.pid > 0 && ::waitpid(child_.pid, nullptr, WNOHANG) == 0) {
            ::kill(child_.pid, SIGKILL);
            ::waitpid(child_.pid, nullptr, 0);
            tlv::test::ExpectNoToolkitWarnings(child_.output);
        }
    }
    Utf8Start(const Utf8Start&) = delete;
    Utf8Start& operator=(const Utf8Start&) = delete;
    const Child& Started() const { return child_; }

private:
    Child child_;
};

// The titles of the program's visible windows: the main window's alone, unless a box of the
// toolkit's is up beside it ("Talvane Warning"). A tooltip the pointer happens to raise is
// left out: it bears the toolkit's default title, the program's name.
std::vector<std::string> TitledWindows(pid_t pid) {
    std::vector<std::string> titles;
    for (const tlv::test::ShownWindow& w : tlv::test::FindWindows(static_cast<unsigned long>(pid)).windows)
        if (!w.title.empty() && w.title != "talvane") titles.push_back(w.title);
    return titles;
}

std::string Listed(const std::vector<std::string>& titles) {
    std::string s;
    for (const std::string& t : titles) s += "\n  \"" + t + "\"";
    return s;
}

}  // namespace notutf8

// Started on the Latin-1 name and a good photo: no box of the toolkit's, the pane names the
// photo, and OK writes both, the Latin-1 one under its own bytes.
TEST_F(EndToEnd, APhotoWhoseNameIsNotUtf8IsShownByItsNameAndWrittenUnderIt) {
    using namespace notutf8;
    fs::copy_file(scene.Original("harbour.jpg"), scene.Work(kName));
    const std::set<std::string> before = fixtures::NamesIn(scene.File("work"));
    const std::string ready = scene.File("ready"), go = scene.File("go");
    // Idle twice once the photo is shown: a message the toolkit logged at the start is up by then.
    const std::string script = "wait " + kWindow + "; waitshown; caption #1001 " + kShown + "; shot " + kWindow +
                               " name-not-utf8; idle; touch " + ready + "; waitfile " + go + "; filter " + kFilter +
                               "; enabled " + kOk + "; click " + kOk;
    const Utf8Start started(scene, kDriven, {scene.Work(kName), scene.Work("lake.png")}, scene.File("other"), script,
                            scene.File("output-latin1.txt"));
    const Child& c = started.Started();
    ASSERT_TRUE(scene.WaitForFile(ready, c)) << ReadText(c.output) << scene.LogText() << "its windows:"
                                             << Listed(TitledWindows(c.pid));
    const std::vector<std::string> titles = TitledWindows(c.pid);
    EXPECT_EQ(titles, std::vector<std::string>{"Talvane Pro 3.0"}) << "the main window alone:" << Listed(titles);
    fixtures::WriteBytes(go, {'\n'});
    ASSERT_EQ(scene.Wait(c), 0) << ReadText(c.output) << scene.LogText();
    EXPECT_NE(scene.LogText().find("caption " + kShown), std::string::npos) << scene.LogText();

    EXPECT_EQ(fixtures::NamesIn(scene.File("work")), before) << "written under its own name, nothing beside it";
    const auto blocks = ReadBlocks(scene);
    ASSERT_TRUE(blocks.count(scene.Work(kName))) << "listed under its own bytes";
    ExpectReferencePixels(scene.Work(kName), scene.Original("harbour.jpg"), blocks.at(scene.Work(kName)),
                          scene.File("reference-latin1.jpg"));
    ExpectMetadataKept(scene.Work(kName), scene.Original("harbour.jpg"));
    EXPECT_FALSE(SameFile(scene.Work("lake.png"), scene.Original("lake.png"))) << "the good photo is written too";
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
}

// The same name handed over by a second start of the shipped program, with a relative path:
// neither start shows a box of the toolkit's, the window shows the photo it was handed and
// its pane names it, OK writes both.
TEST_F(EndToEnd, APhotoWhoseNameIsNotUtf8HandedOverByASecondStartIsShownAndWritten) {
    using namespace notutf8;
    fs::copy_file(scene.Original("harbour.jpg"), scene.Work(kName));
    const std::set<std::string> before = fixtures::NamesIn(scene.File("work"));
    const std::string ready = scene.File("ready"), handed = scene.File("handed"), shown = scene.File("shown"),
                      go = scene.File("go");
    const std::string script = "wait " + kWindow + "; waitshown; filter " + kFilter + "; touch " + ready +
                               "; waitfile " + handed + "; waitshown; caption #1001 " + kShown + "; idle; touch " +
                               shown + "; waitfile " + go + "; enabled " + kOk + "; click " + kOk;
    const Utf8Start startedFirst(scene, kDriven, {scene.Work("lake.png")}, scene.File("other"), script,
                                 scene.File("output-first.txt"));
    const Child& first = startedFirst.Started();
    ASSERT_TRUE(scene.WaitForFile(ready, first)) << ReadText(first.output) << scene.LogText();
    {
        // The second start ends by itself: a box of the toolkit's would hold it.
        const Utf8Start startedSecond(scene, kProgram, {"../work/" + kName}, scene.File("home"), "",
                                      scene.File("output-second.txt"));
        const Child& second = startedSecond.Started();
        EXPECT_EQ(scene.Wait(second), 0) << ReadText(second.output);
        EXPECT_EQ(e2e_starts::WithoutWaiting(ReadText(second.output), first.pid, "../work/" + kName),
                  "talvane: handed 1 image to the window already open\n");
    }
    fixtures::WriteBytes(handed, {'\n'});
    ASSERT_TRUE(scene.WaitForFile(shown, first)) << ReadText(first.output) << scene.LogText();
    const std::vector<std::string> titles = TitledWindows(first.pid);
    EXPECT_EQ(titles, std::vector<std::string>{"Talvane Pro 3.0"}) << "the main window alone:" << Listed(titles);
    fixtures::WriteBytes(go, {'\n'});
    ASSERT_EQ(scene.Wait(first), 0) << ReadText(first.output) << scene.LogText();

    EXPECT_EQ(fixtures::NamesIn(scene.File("work")), before) << "written under its own name, nothing beside it";
    const auto blocks = ReadBlocks(scene);
    ASSERT_TRUE(blocks.count(scene.Work(kName))) << "listed under its absolute path's bytes";
    ExpectReferencePixels(scene.Work(kName), scene.Original("harbour.jpg"), blocks.at(scene.Work(kName)),
                          scene.File("reference-latin1.jpg"));
    EXPECT_FALSE(SameFile(scene.Work("lake.png"), scene.Original("lake.png"))) << "the first start's photo is written";
}

// A photo whose pixels fit the image pool under the address-space limit but leave too little
// beside it for the window and the OK run (the toolkit's threads, the preview's buffers, the
// render's workers and the save) is refused at the start with the memory reason, as one too
// big for the pool is: the window comes, the good photo opens, and OK writes it.
TEST_F(EndToEnd, APhotoThatLeavesNoRoomBesideThePoolIsNamedAndTheGoodOneIsWritten) {
#ifdef TLV_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under an address-space limit";
#else
    // 2.7 GB of planes in 330 KB: the pool fits under 3 GiB, the room beside it does not.
    fixtures::WriteBytes(scene.Work("huge.tif"), TiffOfOneRepeatedRow(30000, 30000));
    fs::copy_file(scene.Work("huge.tif"), scene.Original("huge.tif"));
    scene.LimitAddressSpace(rlim_t(3) << 30);
    const std::string script = "wait dialog; texts dialog; click " + std::string(kOk) + "; gone dialog; wait " + kWindow +
                               "; waitshown; caption #1001 harbour.jpg; filter " + kFilter + "; enabled " + kOk +
                               "; click " + kSlider + " 0.85 0.5; click " + kOk;
    const Child c = scene.Start(kDriven, {scene.Work("huge.tif"), scene.Work("harbour.jpg")}, scene.File("other"), script);
    EXPECT_EQ(scene.Wait(c), 0) << ReadText(c.output) << scene.LogText();
    const std::string log = scene.LogText(), output = ReadText(c.output);
    EXPECT_NE(log.find("The file huge.tif could not be opened because the file is too big or there was not enough "
                       "memory to process the file."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("done: wait " + kWindow), std::string::npos) << "the window came\n" << log;
    for (const char* death : {"terminate called", "GLib-ERROR", "bad_alloc"})
        EXPECT_EQ(output.find(death), std::string::npos) << output;
    EXPECT_FALSE(SameFile(scene.Work("harbour.jpg"), scene.Original("harbour.jpg"))) << "the good photo is written";
    const fixtures::Decoded written = fixtures::DecodeAll(scene.Work("harbour.jpg"), PixelFormat::Rgb24);
    EXPECT_EQ(written.status, imaging::Status::Ok);
    EXPECT_TRUE(SameFile(scene.Work("huge.tif"), scene.Original("huge.tif")));
#endif
}

namespace ownfiles {

using fixtures::Planted;

// Where the program reads a file of its own: a note on its new files (named with the photos'
// device, so that every save reads it), the mark of a folder of sample copies, the settings,
// and the slot file of the filter the run picks.
enum class Place { Note, CopiesMark, Settings, Slots };

const char* NameOf(Place place) {
    switch (place) {
    case Place::Note: return "Note";
    case Place::CopiesMark: return "CopiesMark";
    case Place::Settings: return "Settings";
    case Place::Slots: return "Slots";
    }
    return "?";
}

class OwnFileNotOurs : public testing::TestWithParam<std::tuple<Place, Planted>> {
protected:
    // The program in a folder of its own in the build tree, with the small samples for those a
    // start without images copies: twenty starts that write the full-size samples cost minutes
    // of processor time under the sanitizers and show nothing more. A hard link keeps the program
    // the build's own (a start finds its samples beside the path it was started by).
    static void SetUpTestSuite() {
        char folder[] = "own-file-program-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr) << std::strerror(errno);
        program_ = fs::absolute(folder).string();
        const std::string copy = program_ + "/" + fs::path(kDriven).filename().string();
        std::error_code linked;
        fs::create_hard_link(kDriven, copy, linked);
        if (linked) fs::copy_file(kDriven, copy);
        fs::create_directories(program_ + "/samples");
        for (const samples::Sample& s : samples::SmallSet())
            ASSERT_EQ(samples::Write(s, program_ + "/samples"), "") << s.name;
    }
    static void TearDownTestSuite() {
        if (!program_.empty()) fs::remove_all(program_);
    }

    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_FALSE(program_.empty());
    }

    // The path of `place` in the scene, its folders made.
    std::string PathOf(Place place) {
        switch (place) {
        case Place::Note: {
            struct stat st;
            EXPECT_EQ(::stat(scene.File("cache").c_str(), &st), 0);
            char device[24];
            std::snprintf(device, sizeof device, "%llx", static_cast<unsigned long long>(st.st_dev));
            fs::create_directories(scene.File("cache/talvane/new-files"));
            return scene.File("cache/talvane/new-files/") + device + "-1";
        }
        case Place::CopiesMark:
            fs::create_directories(scene.File("cache/talvane/samples-Plnt00"));
            fixtures::WriteBytes(scene.File("cache/talvane/samples-Plnt00/landscape.jpg"), {7});
            return scene.File("cache/talvane/samples-Plnt00/.talvane-copies");
        case Place::Settings:
            fs::create_directories(scene.File("config/talvane"));
            return scene.Settings();
        case Place::Slots:
            fs::create_directories(scene.File("data/talvane/quicksave"));
            return scene.File("data/talvane/quicksave/ContrastOnly.qss");
        }
        return {};
    }

    Scene scene;
    static inline std::string program_;
};

// A start without images, then OK over the sample copies, with something that is no file of
// the program's where it reads one of its own: both end normally (nothing is waited on), every
// copy is written, and what stood there is left as it was, nothing read or written through a
// link.
TEST_P(OwnFileNotOurs, AStartWithoutImagesAndOkEndNormallyAndLeaveItAsItIs) {
    const auto [place, kind] = GetParam();
    const std::string driven = program_ + "/" + fs::path(kDriven).filename().string();
    const fs::path samples = fs::path(program_) / "samples";
    const fixtures::PlantedThing planted(kind, PathOf(place), scene.File("elsewhere"));
    ASSERT_TRUE(planted.Made()) << planted.Why();
    const std::string script = "wait dialog; click " + std::string(kOk) + "; gone dialog; wait " + kWindow +
                               "; waitshown; filter " + kFilter + "; enabled " + kOk + "; click " + kOk;
    const Child c = scene.Start(driven, {}, scene.File("other"), script);
    ASSERT_EQ(scene.Wait(c), 0) << ReadText(c.output) << scene.LogText();

    const std::string output = ReadText(c.output);
    const std::string said = "opening copies of the sample photographs in ";
    const size_t at = output.find(said);
    ASSERT_NE(at, std::string::npos) << output;
    const std::string copies = output.substr(at + said.size(), output.find(" (OK", at) - at - said.size());
    EXPECT_NE(copies, scene.File("cache/talvane/samples-Plnt00"));
    size_t written = 0;
    for (const auto& sample : fs::directory_iterator(samples)) {
        const std::string copy = copies + "/" + sample.path().filename().string();
        EXPECT_TRUE(fs::exists(copy)) << copy;
        written += fs::exists(copy) && !SameFile(copy, sample.path().string());
    }
    EXPECT_GT(written, 0u);
    EXPECT_EQ(written, size_t(std::distance(fs::directory_iterator(samples), fs::directory_iterator())))
        << "OK wrote every copy";
    for (const auto& e : fs::directory_iterator(copies))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << "left: " << e.path();
    EXPECT_TRUE(scene.LeftoverWorkingCopies().empty());
    EXPECT_EQ(planted.Changed(), "");
    if (place == Place::CopiesMark) {
        EXPECT_EQ(fixtures::ReadBytes(scene.File("cache/talvane/samples-Plnt00/landscape.jpg")),
                  (std::vector<uint8_t>{7}))
            << "a folder that bears no mark of ours keeps what is in it";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPlaceAndKind, OwnFileNotOurs,
                         testing::Combine(testing::Values(Place::Note, Place::CopiesMark, Place::Settings,
                                                          Place::Slots),
                                          testing::ValuesIn(fixtures::kEveryPlanted)),
                         [](const testing::TestParamInfo<std::tuple<Place, Planted>>& info) {
                             return std::string(NameOf(std::get<0>(info.param))) +
                                    fixtures::NameOf(std::get<1>(info.param));
                         });

}  // namespace ownfiles
