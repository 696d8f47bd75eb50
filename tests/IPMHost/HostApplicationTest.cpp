// Start-up and shutdown of the application with a recording main window, the language
// choice, images handed over by later starts, and the loader thread's event.
#include "IPMHost/HostApplication.h"
#include "IPMHost/LanguageSelection.h"
#include "IPMHost/MemoryRoom.h"
#include "IPMHost/ModifierKeys.h"
#include "IPMHost/TLV3App.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "core/NotificationEvent.h"
#include "IPMHost/ResultWriting.h"
#include "filter_host/FilterModuleManager.h"
#include "platform/AppFolders.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/NamedInText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/fileconf.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <csignal>
#include <dirent.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using imaging::Container;
using namespace fixtures;
using platform::ForwardReply;

namespace {

struct RecordingPort : MainWindowPort {
    struct Failure {
        std::string path;
        int code;
        bool last;
    };
    int shown = 0, shownCount = -1, raised = 0;
    bool hadCallbacks = false;
    std::vector<int> counts;
    std::vector<Failure> failures;
    void Show(const MainWindowSetup& s) override {
        ++shown;
        shownCount = s.imageCount;
        hadCallbacks = s.callbacks && s.callbacks->FetchPixels && s.record && s.parameters;
    }
    void ReportLoadFailure(const std::string& path, int code, bool last) override {
        failures.push_back({path, code, last});
    }
    void OnImageCountChanged(int count) override { counts.push_back(count); }
    void Raise() override { ++raised; }
    std::optional<wxRect> RunArea() const override { return runArea; }
    std::optional<wxRect> runArea;  // where the run's progress shows, as the window says
};

bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// A private set of folders, so no test touches the user's settings or instance.
struct Places {
    TempDir dir;
    HostApplication::Options Options() {
        HostApplication::Options o;
        o.programFolder = dir.File("program");
        o.runtimeFolder = dir.File("run");
        o.configFolder = dir.File("config");
        o.machineConfigFolder = dir.File("etc");
        o.tempRoot = dir.Path();
        o.instanceName = "TLV3Vuvorova-test";
        return o;
    }
    // Two small photos, a.png and b.png, for a start to open or hand over.
    std::pair<std::string, std::string> TwoPhotos() {
        const std::string a = dir.File("a.png"), b = dir.File("b.png");
        Encode(a, Container::Png, Gradient(8, 8, 3, 1));
        Encode(b, Container::Png, Gradient(8, 8, 3, 1, 2));
        return {a, b};
    }
};

TEST(HostApplication, WithoutImagesThePoolHasFiftyMillionBytes) {
    Places p;
    RecordingPort port;
    HostApplication app(p.Options());
    const auto r = app.Start({}, &port);
    EXPECT_TRUE(r.run);
    EXPECT_TRUE(app.IsFirstInstance());
    EXPECT_EQ(app.Images().PoolSize(), 50000000u);
    EXPECT_EQ(port.shown, 1);
    EXPECT_EQ(port.shownCount, 0);
    EXPECT_TRUE(port.hadCallbacks);
    bool brush = false;
    EXPECT_TRUE(app.Parameters()->ReadBool("disable_brush", &brush));
    EXPECT_TRUE(brush);
    EXPECT_TRUE(port.failures.empty());
}

TEST(HostApplication, ImagesSizeThePoolAndFailuresAreReportedOnceShown) {
    Places p;
    Encode(p.dir.File("wide.png"), Container::Png, Gradient(1001, 100, 3, 1));
    WriteBytes(p.dir.File("notes.jpg"), std::vector<uint8_t>(40, 'n'));  // no image: 5
    RecordingPort port;
    std::string folder;
    {
        HostApplication app(p.Options());
        const auto r =
            app.Start({p.dir.File("wide.png"), p.dir.File("missing.tif"), p.dir.File("notes.jpg")}, &port);
        ASSERT_TRUE(r.run);
        EXPECT_EQ(app.Images().PoolSize(), 302415u);
        EXPECT_EQ(port.shownCount, 1);
        ASSERT_EQ(port.failures.size(), 2u);  // one message, each file with its own reason
        EXPECT_EQ(port.failures[0].path, p.dir.File("missing.tif"));
        EXPECT_EQ(port.failures[0].code, LoadAccess);
        EXPECT_FALSE(port.failures[0].last);
        EXPECT_EQ(port.failures[1].code, LoadFileFormat);
        EXPECT_TRUE(port.failures[1].last);
        // The first image is current, not yet decoded.
        wxString name;
        int w = 0;
        app.Callbacks().GetImageInfo(app.Callbacks().context, &name, nullptr, nullptr, &w, nullptr);
        EXPECT_EQ(name, "wide.png");
        EXPECT_EQ(w, 1001);
        app.Callbacks().SetPreviewActive(app.Callbacks().context, true);
        EXPECT_EQ(app.Callbacks().FetchPixels(app.Callbacks().context), 0);
        folder = app.Images().WorkingCopyFolderPath();
        EXPECT_TRUE(Exists(app.Images().List()[0]->workingCopyPath));
    }
    EXPECT_FALSE(Exists(folder));  // exit leaves no working copy
}

// Files the start cannot open are named on the terminal too, each with why, in the order
// given, as the window's message names them; the photo that opens is not.
TEST(HostApplication, FilesTheStartCannotOpenAreNamedOnTheTerminalToo) {
    Places p;
    const std::string folder = p.dir.File("shoot"), empty = p.dir.File("empty.jpg"), notes = p.dir.File("notes.jpg");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteBytes(empty, {});
    WriteBytes(notes, std::vector<uint8_t>(40, 'n'));
    Encode(p.dir.File("good.png"), Container::Png, Gradient(40, 30, 3, 1));
    std::ostringstream terminal;
    struct Redirect {
        std::streambuf* was;
        ~Redirect() { std::cerr.rdbuf(was); }
    } const redirect{std::cerr.rdbuf(terminal.rdbuf())};
    RecordingPort port;
    HostApplication app(p.Options());
    ASSERT_TRUE(app.Start({folder, p.dir.File("good.png"), empty, notes}, &port).run);
    EXPECT_EQ(port.failures.size(), 3u);
    EXPECT_EQ(terminal.str(), "talvane: could not open " + folder + ": it is a folder; give the photos in it by name " +
                                  "(talvane " + folder + "/*.jpg)\n" +
                                  "talvane: could not open " + empty + ": the file is empty\n" +
                                  "talvane: could not open " + notes + ": its file format is not supported\n");
}

// A photo too big for the memory the process may have is refused as a damaged one is: named
// with its reason in the start's message, while the others open.
TEST(HostApplication, APhotoTooBigForTheMemoryIsNamedAndTheOthersOpen) {
    Places p;
    Encode(p.dir.File("good.png"), Container::Png, Gradient(40, 30, 3, 1));
    Encode(p.dir.File("huge.png"), Container::Png, Gradient(1001, 100, 3, 1));
    HostApplication::Options o = p.Options();
    o.allocate = [](uint64_t n) -> std::unique_ptr<uint8_t[]> {
        return n > 100000 ? nullptr : std::unique_ptr<uint8_t[]>(new uint8_t[n]);
    };
    RecordingPort port;
    HostApplication app(o);
    const auto r = app.Start({p.dir.File("huge.png"), p.dir.File("good.png")}, &port);
    ASSERT_TRUE(r.run);
    EXPECT_EQ(port.shownCount, 1);
    ASSERT_EQ(port.failures.size(), 1u);
    EXPECT_EQ(port.failures[0].path, p.dir.File("huge.png"));
    EXPECT_EQ(port.failures[0].code, LoadMemory);
    EXPECT_TRUE(port.failures[0].last);
    wxString name;
    app.Callbacks().GetImageInfo(app.Callbacks().context, &name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(name, "good.png") << "the photo left is the current one";
}

// Every filter is offered unless the program folder holds an edition file naming some.
// A photo whose pool can be had but not the room the program needs beside it (RoomBesideThePool)
// is refused as one too big for the pool is, and the good one opens. The allocator and the
// probe take from one budget, as an address-space limit does; huge.png's pool and its room
// are one byte over it.
TEST(HostApplication, APhotoThatLeavesNoRoomBesideThePoolIsNamedAndTheOthersOpen) {
    Places p;
    Encode(p.dir.File("good.png"), Container::Png, Gradient(40, 30, 3, 1));
    Encode(p.dir.File("huge.png"), Container::Png, Gradient(1001, 100, 3, 1));
    const uint64_t hugePool = 302415;
    const uint64_t budget = hugePool + RoomBesideThePool(hugePool) - 1;
    uint64_t held = 0;
    HostApplication::Options o = p.Options();
    o.allocate = [&](uint64_t n) -> std::unique_ptr<uint8_t[]> {
        held = n;
        return std::unique_ptr<uint8_t[]>(new uint8_t[n]);
    };
    o.reserve = [&](uint64_t n) { return held + n <= budget; };
    RecordingPort port;
    HostApplication app(o);
    ASSERT_TRUE(app.Start({p.dir.File("huge.png"), p.dir.File("good.png")}, &port).run);
    EXPECT_EQ(port.shownCount, 1);
    ASSERT_EQ(port.failures.size(), 1u);
    EXPECT_EQ(port.failures[0].path, p.dir.File("huge.png"));
    EXPECT_EQ(port.failures[0].code, LoadMemory);
    EXPECT_EQ(app.Images().PoolSize(), 4335u);
}

// The OK run starts as many render workers as leave room for the save and for the largest
// photo's own run (its decode beside the pool, its buffers at 1/8): at least one, for which
// the start kept room, and at most one per core. Started greedily under a limit, workers
// would leave the save no thread. Here the probe refuses above a budget.
TEST(MemoryRoom, TheRunStartsTheWorkersTheMemoryLeavesRoomFor) {
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    struct Case {
        const char* name;
        int cores;
        uint64_t pool, budget;
        int workers;
    };
    // 128 MiB a worker; beside them 256 MiB for the save, the pool and an eighth of it.
    const Case cases[] = {
        {"no limit: one a core", 8, 80 * kMiB, UINT64_MAX, 8},
        {"room for three exactly", 8, 80 * kMiB, (3 * 128 + 256 + 90) * kMiB, 3},
        {"a byte less: two", 8, 80 * kMiB, (3 * 128 + 256 + 90) * kMiB - 1, 2},
        {"a larger pool leaves room for fewer", 8, 800 * kMiB, (3 * 128 + 256 + 900) * kMiB, 3},
        {"no room at all: still the one the start kept room for", 8, 800 * kMiB, 0, 1},
        {"one core", 1, 80 * kMiB, UINT64_MAX, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WorkersTheMemoryAllows(c.cores, c.pool, [&](uint64_t n) { return n <= c.budget; }), c.workers);
    }
}

TEST(HostApplication, TheModuleManagerOffersTheFiltersTheEditionAdmits) {
    for (const bool edition : {false, true}) {
        SCOPED_TRACE(edition ? "edition file" : "no edition file");
        Places p;
        if (edition) {
            ::mkdir(p.dir.File("program").c_str(), 0700);
            std::ofstream(p.dir.File("program/TLV3Vuvorova.config"))
                << "<edition><twirler><tab><group><param name=\"tlv3::Sunshine\"/><param name=\"tlv3::Fog\"/>"
                   "</group></tab></twirler></edition>";
        }
        RecordingPort port;
        HostApplication app(p.Options());
        ASSERT_TRUE(app.Start({}, &port).run);
        ASSERT_NE(app.ModuleManager(), nullptr);
        EXPECT_EQ(app.ModuleManager()->GetFilterCount(), edition ? 2 : 52);
        EXPECT_TRUE(app.ModuleManager()->HasFilter("tlv3::Fog"));
        EXPECT_EQ(app.ModuleManager()->HasFilter("tlv3::Ink"), !edition);
    }
}

TEST(HostApplication, HandedOverImagesAreAddedOnceAndRefusedWhileClosing) {
    Places p;
    const auto [a, b] = p.TwoPhotos();
    RecordingPort port;
    HostApplication app(p.Options());
    ASSERT_TRUE(app.Start({a}, &port).run);
    EXPECT_EQ(app.ReceivePath(b).kind, ForwardReply::Added);
    EXPECT_EQ(port.counts, std::vector<int>{2});
    EXPECT_EQ(app.ReceivePath(a).kind, ForwardReply::Listed);  // never filtered twice
    EXPECT_EQ(app.Images().ImageCount(), 2);
    const ForwardReply missing = app.ReceivePath(p.dir.File("gone.png"));
    EXPECT_EQ(missing.kind, ForwardReply::Failed);
    EXPECT_EQ(missing.code, 3);
    ASSERT_EQ(port.failures.size(), 1u);
    EXPECT_TRUE(port.failures[0].last);  // each handed-over failure is its own message
    // The later start asks for the window once, after its paths.
    EXPECT_EQ(port.raised, 0);
    app.Present("_TIME42");
    EXPECT_EQ(port.raised, 1);
    app.SetClosing();
    EXPECT_EQ(app.ReceivePath(b).kind, ForwardReply::Refused);
    // Removing through the callbacks tells the window the new count.
    app.Callbacks().RemoveImage(app.Callbacks().context, 0);
    EXPECT_EQ(port.counts.back(), 1);
}

// The application object brings its window to the front with the later start's token
// (the port's Raise has no way to pass it).
TEST(HostApplication, ALaterStartsTokenReachesTheWindowsPresenter) {
    Places p;
    RecordingPort port;
    std::vector<std::string> tokens;
    HostApplication::Options options = p.Options();
    options.present = [&](const std::string& token) { tokens.push_back(token); };
    HostApplication app(options);
    app.Present("early");  // no window yet: nothing to bring forward
    ASSERT_TRUE(app.Start({}, &port).run);
    app.Present("menu_TIME7");
    app.SetClosing();
    app.Present("");  // while OK runs the window still comes forward
    EXPECT_EQ(tokens, (std::vector<std::string>{"menu_TIME7", ""}));
    EXPECT_EQ(port.raised, 0);
}

// A start without images on a full cache disk: no copies and no folder left, and a note that
// names the cause in the user's language (it said "Input/output error", in English only).
TEST(SampleCopies, AFullCacheDiskIsNamedInTheNoteInTheUsersLanguage) {
    if (!fixtures::CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolders(dir.File("program/samples"), 0755, nullptr));
    ASSERT_TRUE(platform::MakeFolders(dir.File("cache"), 0755, nullptr));
    WriteBytes(dir.File("program/samples/a.jpg"), std::vector<uint8_t>(64 * 1024, 7));
    WriteBytes(dir.File("program/samples/b.jpg"), std::vector<uint8_t>(512 * 1024, 9));  // past the disk's end
    const std::string cache = dir.File("cache/talvane");
    const std::string failures = InChild([&] {
        ChildChecks c;
        std::string why;
        if (!MountTinyDiskPrivately(dir.File("cache"), 256 * 1024, &why)) return why;
        ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
        SampleNote note;
        platform::FolderLock lock;
        c.Expect(SampleCopies(dir.File("program"), &note, &lock).empty(), "copies on a full disk");
        c.Expect(note.folder == cache && note.error == ENOSPC, note.folder + ": " + std::strerror(note.error));
        c.Expect(!lock.Held(), "a folder is held");
        const struct {
            const char *language, *region, *text;
        } languages[] = {
            {"en", "us",
             "The sample photographs could not be copied into %: there is no space left on the disk.\n"
             "Start the program with your own photographs: talvane photo.jpg"},
            {"de", "de",
             "Die Beispielfotos konnten nicht nach % kopiert werden: auf dem Datenträger ist kein Speicherplatz mehr "
             "frei.\nStarten Sie das Programm mit Ihren eigenen Fotos: talvane foto.jpg"},
            {"ja", "jp",
             "サンプル写真を % にコピーできませんでした: ディスクの空き容量がありません。\n"
             "自分の写真を指定してプログラムを起動してください: talvane photo.jpg"},
        };
        for (const auto& l : languages) {
            InitLocalization(l.language, l.region, true);
            LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
            std::string expected = l.text;
            expected.replace(expected.find('%'), 1, tlv::test::NamedUtf8(cache));
            const std::string text = SampleNoteText(note).utf8_string();
            c.Expect(text == expected, std::string(l.language) + ": " + text);
            FreeLocalization();
        }
        std::error_code ec;
        c.Expect(std::filesystem::is_empty(cache, ec) && !ec, "a folder of copies is left");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
}

// A Linux path is bytes: a name in Latin-1 (an old camera card's, an archive's) is no UTF-8.
// It stays the same bytes from the command line and from a later start's hand-over to the
// image list, the callbacks and the working copy; only what is shown becomes text.
TEST(HostApplication, ANameThatIsNotUtf8KeepsItsBytesAndIsShownWithReplacementCharacters) {
    Places p;
    const std::string latin = p.dir.File("caf\xe9.png"), notImage = p.dir.File("r\xe9sum\xe9.jpg"),
                      handed = p.dir.File("fj\xf8rd.png"), gone = p.dir.File("\xe9t\xe9.png");
    Encode(latin, Container::Png, Gradient(8, 8, 3, 1));
    Encode(handed, Container::Png, Gradient(8, 8, 3, 1, 2));
    WriteBytes(notImage, std::vector<uint8_t>(40, 'n'));
    RecordingPort port;
    HostApplication app(p.Options());
    ASSERT_TRUE(app.Start({latin, notImage}, &port).run);
    // The start-up's failure: the window gets the path, and names it by its bytes' name.
    ASSERT_EQ(port.failures.size(), 1u);
    EXPECT_EQ(port.failures[0].path, notImage);
    EXPECT_EQ(port.failures[0].code, LoadFileFormat);
    ASSERT_EQ(app.Images().ImageCount(), 1);
    EXPECT_EQ(app.Images().List()[0]->sourcePath, latin);

    const ImageSourceCallbacks& cb = app.Callbacks();
    EXPECT_EQ(cb.GetSourcePath(cb.context), latin);
    wxString name;
    cb.GetImageInfo(cb.context, &name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(name.utf8_string(), "caf\xEF\xBF\xBD.png") << "the pane's name";
    cb.SetPreviewActive(cb.context, true);
    EXPECT_EQ(cb.FetchPixels(cb.context), 0);
    const std::string backup = cb.GetBackupPath(cb.context);
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(ReadBytes(backup), ReadBytes(latin)) << "the working copy is the photo's";

    // Handed over by a later start (the channel's receiver).
    EXPECT_EQ(app.ReceivePath(handed).kind, ForwardReply::Added);
    ASSERT_EQ(app.Images().ImageCount(), 2);
    EXPECT_EQ(app.Images().List()[1]->sourcePath, handed);
    ASSERT_TRUE(cb.SelectImage(cb.context, 1));
    EXPECT_EQ(cb.GetSourcePath(cb.context), handed);
    EXPECT_EQ(app.ReceivePath(handed).kind, ForwardReply::Listed) << "found again by its bytes";
    EXPECT_EQ(app.ReceivePath(gone).kind, ForwardReply::Failed);
    EXPECT_EQ(port.failures.back().path, gone);
}

// A later start names the paths the running program did not take as the pane would.
TEST(HostApplication, ALaterStartNamesThePathsNotTakenWhateverTheirBytes) {
    InitLocalization("en", "us", true);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    const wxString text = NotTakenMessage({{"/photos/caf\xe9.jpg", {ForwardReply::Failed, 3}},
                                           {"/photos/Fête.jpg", {ForwardReply::Lost, 0}}});
    FreeLocalization();
    EXPECT_EQ(text.utf8_string(),
              "These images could not be handed to the program that is already running:\n" +
                  tlv::test::NamedUtf8("/photos/caf\xEF\xBF\xBD.jpg") + "\n" + tlv::test::NamedUtf8("/photos/Fête.jpg") +
                  "\nThe window that is already open could not open them; its own message says why.");
}

// A hand-over that was lost says why and what to do, once for each reason, in the user's
// language.
TEST(HostApplication, ALaterStartSaysWhyItsPathsWereNotHandedOverAndWhatToDo) {
    using platform::HandOverLoss;
    const ForwardReply ended{ForwardReply::Lost, int(HandOverLoss::FirstEnded)};
    const ForwardReply notServing{ForwardReply::Lost, int(HandOverLoss::NotServing)};
    struct Case {
        const char* language;
        std::vector<std::pair<std::string, ForwardReply>> notTaken;
        std::string text;
    };
    const Case cases[] = {
        {"en",
         {{"/p/a.jpg", notServing}, {"/p/b.jpg", notServing}},
         "These images could not be handed to the program that is already running:\n" + tlv::test::NamedUtf8("/p/a.jpg") + "\n" + tlv::test::NamedUtf8("/p/b.jpg") + "\n"
         "The running program does not take images from other starts. Close its window, then open them again."},
        {"en",
         {{"/p/a.jpg", {ForwardReply::Failed, 4}}, {"/p/b.jpg", ended}},
         "These images could not be handed to the program that is already running:\n" + tlv::test::NamedUtf8("/p/a.jpg") + "\n" + tlv::test::NamedUtf8("/p/b.jpg") + "\n"
         "The window that is already open could not open them; its own message says why.\nThe running program "
         "ended before it took them. Open them again to start it anew."},
        {"de",
         {{"/p/a.jpg", notServing}},
         "Diese Bilder konnten nicht an das bereits laufende Programm übergeben werden:\n" + tlv::test::NamedUtf8("/p/a.jpg") + "\n"
         "Das laufende Programm nimmt keine Bilder von weiteren Starts an. Schließen Sie sein Fenster und öffnen "
         "Sie die Bilder dann erneut."},
    };
    for (const Case& c : cases) {
        InitLocalization(c.language, c.language == std::string("de") ? "de" : "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        const wxString text = NotTakenMessage(c.notTaken);
        FreeLocalization();
        EXPECT_EQ(text.utf8_string(), c.text);
    }
}

// A later start that waits says so in the user's language: which images it waits to hand over
// (each named as every message names it) and which window it waits for, by the program's name
// and its process; with no image, that it waits for the window to answer. The terminal's line
// names the paths by their own bytes.
TEST(HostApplication, ALaterStartThatWaitsNamesItsImagesAndTheWindowItWaitsFor) {
    const std::string program = wxAppConsole::GetInstance()->GetAppDisplayName().utf8_string();
    struct Case {
        const char* language;
        std::vector<std::string> paths;
        std::string text;
        long pid = 4711;
    };
    const Case cases[] = {
        {"en",
         {"/p/a.jpg", "/p/caf\xe9.jpg"},
         "Waiting for the " + program + " window that is already open (process 4711) to take these images:\n" +
             tlv::test::NamedUtf8("/p/a.jpg") + "\n" + tlv::test::NamedUtf8("/p/caf\xEF\xBF\xBD.jpg") +
             "\nIt has not answered yet; it may be busy. The images open there as soon as it answers. If that window "
             "no longer responds, close it: the images then open in a new one. Cancel stops waiting."},
        {"de",
         {"/p/a.jpg"},
         "Es wird gewartet, bis das bereits geöffnete Fenster von " + program +
             " (Prozess 4711) diese Bilder übernimmt:\n" + tlv::test::NamedUtf8("/p/a.jpg") +
             "\nEs hat noch nicht geantwortet; vielleicht ist es beschäftigt. Die Bilder öffnen sich dort, sobald es "
             "antwortet. Reagiert das Fenster nicht mehr, schließen Sie es: Die Bilder öffnen sich dann in einem "
             "neuen. Abbrechen beendet das Warten."},
        {"en",
         {},
         "Waiting for the " + program + " window that is already open (process 4711) to answer. It may be busy. The "
             "window comes to the front as soon as it answers. If it no longer responds, close it: the program then "
             "starts anew. Cancel stops waiting."},
        {"de",
         {},
         "Es wird gewartet, bis das bereits geöffnete Fenster von " + program +
             " (Prozess 4711) antwortet. Vielleicht ist es beschäftigt. Das Fenster kommt nach vorn, sobald es "
             "antwortet. Reagiert es nicht mehr, schließen Sie es: Das Programm startet dann neu. Abbrechen beendet "
             "das Warten."},
        // A window outside the sandbox this start runs in has no process id here.
        {"en",
         {},
         "Waiting for the " + program + " window that is already open (process outside this sandbox) to answer. It "
             "may be busy. The window comes to the front as soon as it answers. If it no longer responds, close it: "
             "the program then starts anew. Cancel stops waiting.",
         0},
    };
    for (const Case& c : cases) {
        InitLocalization(c.language, c.language == std::string("de") ? "de" : "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        const wxString text = WaitingMessage(c.paths, c.pid);
        FreeLocalization();
        EXPECT_EQ(text.utf8_string(), c.text);
    }
    EXPECT_EQ(WaitingLine({"a.jpg", "/p/caf\xe9.jpg"}, 4711),
              "talvane: waiting for the window already open (process 4711) to take a.jpg, /p/caf\xe9.jpg; it has not "
              "answered yet (Cancel in the waiting window stops waiting)");
    EXPECT_EQ(WaitingLine({}, 0),
              "talvane: waiting for the window already open (process outside this sandbox) to answer; it has not "
              "answered yet (Cancel in the waiting window stops waiting)");
}

// A later start that waits for the window already open to end (it refused the images while it
// writes its photos after OK, or closes) says which, and that the images then open in a new
// window.
TEST(HostApplication, ALaterStartThatWaitsForTheWindowsEndSaysWhetherItWritesOrCloses) {
    const std::string program = wxAppConsole::GetInstance()->GetAppDisplayName().utf8_string();
    const std::string a = tlv::test::NamedUtf8("/p/a.jpg"), cafe = tlv::test::NamedUtf8("/p/caf\xEF\xBF\xBD.jpg");
    struct Case {
        const char* language;
        WaitingFor what;
        std::string text;
    };
    const Case cases[] = {
        {"en", WaitingFor::EndOfWriting,
         "The " + program + " window that is already open (process 4711) is writing its photos. These images open "
             "in a new window once it has finished:\n" + a + "\n" + cafe + "\nCancel stops waiting."},
        {"en", WaitingFor::EndOfClosing,
         "The " + program + " window that is already open (process 4711) is closing. These images open in a new "
             "window once it has closed:\n" + a + "\n" + cafe + "\nCancel stops waiting."},
        {"de", WaitingFor::EndOfWriting,
         "Das bereits geöffnete Fenster von " + program + " (Prozess 4711) schreibt gerade seine Fotos. Diese Bilder "
             "öffnen sich in einem neuen Fenster, sobald es fertig ist:\n" + a + "\n" + cafe + "\nAbbrechen beendet das Warten."},
        {"de", WaitingFor::EndOfClosing,
         "Das bereits geöffnete Fenster von " + program + " (Prozess 4711) wird gerade geschlossen. Diese Bilder "
             "öffnen sich in einem neuen Fenster, sobald es geschlossen ist:\n" + a + "\n" + cafe +
             "\nAbbrechen beendet das Warten."},
    };
    for (const Case& c : cases) {
        InitLocalization(c.language, c.language == std::string("de") ? "de" : "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        const wxString text = WaitingMessage({"/p/a.jpg", "/p/caf\xe9.jpg"}, 4711, c.what);
        FreeLocalization();
        EXPECT_EQ(text.utf8_string(), c.text);
    }
    EXPECT_EQ(WaitingLine({"a.jpg"}, 4711, WaitingFor::EndOfWriting),
              "talvane: the window already open (process 4711) is writing its photos; a.jpg opens in a new window "
              "once it has finished (Cancel in the waiting window stops waiting)");
    EXPECT_EQ(WaitingLine({"a.jpg", "/p/caf\xe9.jpg"}, 4711, WaitingFor::EndOfClosing),
              "talvane: the window already open (process 4711) is closing; a.jpg, /p/caf\xe9.jpg open in a new window "
              "once it has closed (Cancel in the waiting window stops waiting)");
}

// The stand-in first instance of the single-instance tests, its output read line by line.
class ProbeFirst {
public:
    explicit ProbeFirst(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        std::vector<char*> argv{const_cast<char*>(TLV_INSTANCE_PROBE)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(fds[1], 1);
            ::close(fds[0]);
            ::close(fds[1]);
            ::execv(argv[0], argv.data());
            ::_exit(9);
        }
        ::close(fds[1]);
        out_ = ::fdopen(fds[0], "r");
    }
    ~ProbeFirst() {
        Kill();
        if (out_) std::fclose(out_);
    }
    // Ends it as a crash would: its lock goes with it.
    void Kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL), ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // The next line (the probe's own guard ends it should it hang).
    std::string Line() {
        char line[4096];
        if (!out_ || !std::fgets(line, sizeof line, out_)) return {};
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

// A wait the user stops at once, before anything went out.
struct StoppedAtOnce : platform::HandOverWait {
    int waits = 0;
    void Waiting(const std::vector<std::string>&, long, std::function<void()>) override { ++waits; }
    void Answered() override {}
    void Pause(int) override {}
    bool Stopped() const override { return true; }
};

// The running program ends while a later start waits for its answer: the later start is the
// first then and opens its images itself, in its own window; the program that ended took
// none of them. A user who stops waiting ends the start with its paths not handed over.
TEST(HostApplication, ALaterStartBecomesTheFirstWhenTheRunningProgramEndsAndStopsWhenTheUserStops) {
    Places p;
    const auto [a, b] = p.TwoPhotos();
    HostApplication::Options options = p.Options();
    options.instanceName = "TLV3Vuvorova-probe";  // the probe's
    {
        ProbeFirst first({options.runtimeFolder});
        ASSERT_EQ(first.Line(), "first");
        StoppedAtOnce stop;
        HostApplication::Options stopping = options;
        stopping.handOverWait = &stop;
        HostApplication app(stopping);
        RecordingPort port;
        const auto r = app.Start({a, b}, &port);
        EXPECT_FALSE(r.run);
        EXPECT_TRUE(r.laterStart);
        EXPECT_TRUE(r.stopped);
        ASSERT_EQ(r.notTaken.size(), 2u);
        for (const auto& [path, reply] : r.notTaken) EXPECT_EQ(reply.Loss(), platform::HandOverLoss::Cancelled) << path;
        EXPECT_FALSE(r.askForWindowAfterReport);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(port.shown, 0);
    }
    ProbeFirst first({options.runtimeFolder, "--end-on-path"});
    ASSERT_EQ(first.Line(), "first");
    int becameFirst = 0;
    options.becameFirst = [&] { ++becameFirst; };
    HostApplication app(options);
    RecordingPort port;
    const auto r = app.Start({a, b}, &port);
    EXPECT_EQ(first.Line(), "got " + a);
    ASSERT_TRUE(r.run);
    EXPECT_FALSE(r.laterStart);
    EXPECT_EQ(becameFirst, 1);
    EXPECT_TRUE(app.IsFirstInstance());
    EXPECT_EQ(port.shown, 1);
    ASSERT_EQ(app.Images().ImageCount(), 2);
    EXPECT_EQ(app.Images().List()[0]->sourcePath, a);
    EXPECT_EQ(app.Images().List()[1]->sourcePath, b);
}

// A later start's wait that notes what the start says of the window's end, and acts at its
// `actAt`-th pause: the time it waits passes only in those pauses.
struct WaitForTheEnd : platform::HandOverWait {
    std::vector<std::pair<std::vector<std::string>, platform::Refusal>> endings;
    int pauses = 0, actAt = 0;
    std::function<void()> act;
    bool stopped = false;
    void Waiting(const std::vector<std::string>&, long, std::function<void()>) override {}
    void Ending(const std::vector<std::string>& paths, long, const ForwardReply& refusal) override {
        endings.push_back({paths, refusal.Why()});
    }
    void Answered() override {}
    void Pause(int) override {
        if (++pauses == actAt && act) act();
    }
    bool Stopped() const override { return stopped; }
};

// The running program refuses the paths, its window ending: the later start says once that it
// waits for that end, asks the window nothing more meanwhile, and then is the first itself with
// all its paths; a user who stops waiting has them not opened. (The stand-in first refuses
// without saying why, as an older program does.)
TEST(HostApplication, ALaterStartThatIsRefusedWaitsForTheWindowsEndAndThenOpensItsPathsItself) {
    Places p;
    const auto [a, b] = p.TwoPhotos();
    for (const bool userStops : {false, true}) {
        SCOPED_TRACE(userStops ? "the user stops waiting" : "the window ends");
        HostApplication::Options options = p.Options();
        options.instanceName = "TLV3Vuvorova-probe";  // the probe's
        ProbeFirst first({options.runtimeFolder, "--refuse"});
        ASSERT_EQ(first.Line(), "first");
        WaitForTheEnd wait;
        wait.actAt = 30;  // three seconds of pauses, had they taken their time
        if (userStops)
            wait.act = [&] { wait.stopped = true; };
        else
            wait.act = [&] { first.Kill(); };
        options.handOverWait = &wait;
        HostApplication app(options);
        RecordingPort port;
        const auto r = app.Start({a, b}, &port);
        first.Kill();
        EXPECT_EQ(first.Line(), "got " + a);
        EXPECT_EQ(first.Line(), "") << "the window was asked again while it ended";
        ASSERT_EQ(wait.endings.size(), 1u);
        EXPECT_EQ(wait.endings[0].first, (std::vector<std::string>{a, b}));
        EXPECT_EQ(int(wait.endings[0].second), int(platform::Refusal::Unsaid));
        EXPECT_EQ(wait.pauses, wait.actAt) << "it waited on after the window had ended, or stopped too early";
        if (userStops) {
            EXPECT_FALSE(r.run);
            EXPECT_TRUE(r.stopped);
            ASSERT_EQ(r.notTaken.size(), 2u);
            for (const auto& [path, reply] : r.notTaken)
                EXPECT_EQ(reply.Loss(), platform::HandOverLoss::Cancelled) << path;
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(port.shown, 0);
        } else {
            ASSERT_TRUE(r.run) << "the later start did not become the window";
            EXPECT_TRUE(app.IsFirstInstance());
            EXPECT_EQ(port.shown, 1);
            ASSERT_EQ(app.Images().ImageCount(), 2);
            EXPECT_EQ(app.Images().List()[0]->sourcePath, a);
            EXPECT_EQ(app.Images().List()[1]->sourcePath, b);
        }
    }
}

// Once OK or Cancel is under way a path handed over is refused, saying whether the window writes
// its photos (from the moment OK is pressed, before its run has the pool) or closes. The reason
// travels with the answer; an answer without one, or with one this start does not know, is
// still a refusal.
TEST(HostApplication, ARefusalSaysWhetherTheWindowWritesItsPhotosOrCloses) {
    using platform::Refusal;
    Places p;
    const auto [a, b] = p.TwoPhotos();
    // One window is cancelled (then its pool lent, as by a run), another has OK pressed.
    ForwardReply closing, lent, okPressed, writing;
    {
        RecordingPort port;
        HostApplication app(p.Options());
        ASSERT_TRUE(app.Start({a}, &port).run);
        app.SetClosing();
        closing = app.ReceivePath(b);
        app.Callbacks().LockPool(app.Callbacks().context);
        lent = app.ReceivePath(b);
        EXPECT_EQ(app.Images().ImageCount(), 1);
    }
    RecordingPort port;
    HostApplication ok(p.Options());
    ASSERT_TRUE(ok.Start({a}, &port).run);
    ok.SetClosing(true);  // OK pressed: its run waits for the preview's job in flight
    okPressed = ok.ReceivePath(b);
    ok.Callbacks().LockPool(ok.Callbacks().context);  // as the OK run does when it starts
    writing = ok.ReceivePath(b);
    EXPECT_EQ(ok.Images().ImageCount(), 1);
    for (const auto& [reply, why] : {std::pair{closing, Refusal::Closing}, std::pair{okPressed, Refusal::Writing},
                                     std::pair{writing, Refusal::Writing}, std::pair{lent, Refusal::Writing}}) {
        EXPECT_EQ(reply.kind, ForwardReply::Refused);
        EXPECT_EQ(int(reply.Why()), int(why));
        const ForwardReply back = platform::DecodeReply(platform::EncodeReply(reply));
        EXPECT_EQ(back.kind, ForwardReply::Refused);
        EXPECT_EQ(int(back.Why()), int(why));
    }
    for (const char* text : {"refused", "refused 7"}) {
        EXPECT_EQ(platform::DecodeReply(text).kind, ForwardReply::Refused) << text;
        EXPECT_EQ(int(platform::DecodeReply(text).Why()), int(Refusal::Unsaid)) << text;
    }
}

// A refusal while the window writes its photos says where the run shows its progress, so that the
// later start's waiting window leaves it in sight; an older start reads the reason alone. The
// area is read as untrusted input: anything but four plain numbers of a screen's size is none.
TEST(HostApplication, AWritingRefusalSaysWhereTheRunShowsAndAnAreaNotWellFormedIsNone) {
    using platform::Refusal;
    using platform::ScreenRect;
    Places p;
    const auto [a, b] = p.TwoPhotos();
    RecordingPort port;
    port.runArea = wxRect(347, -20, 330, 102);
    HostApplication app(p.Options());
    ASSERT_TRUE(app.Start({a}, &port).run);
    app.Callbacks().LockPool(app.Callbacks().context);
    const ForwardReply writing = app.ReceivePath(b);
    ASSERT_TRUE(writing.runArea.has_value());
    EXPECT_EQ(*writing.runArea, (ScreenRect{347, -20, 330, 102}));
    const std::string text = platform::EncodeReply(writing);
    EXPECT_EQ(text, "refused 1 347 -20 330 102");
    EXPECT_EQ(platform::DecodeReply(text).runArea, writing.runArea);
    EXPECT_EQ(int(platform::DecodeReply(text).Why()), int(Refusal::Writing));
    port.runArea.reset();  // no dialog shown (yet): no area
    EXPECT_EQ(platform::EncodeReply(app.ReceivePath(b)), "refused 1");
    // Closing, the window's last note over it is left in sight the same way.
    {
        RecordingPort closingPort;
        closingPort.runArea = wxRect(300, 250, 420, 160);
        HostApplication closing(p.Options());
        ASSERT_TRUE(closing.Start({a}, &closingPort).run);
        closing.SetClosing();
        EXPECT_EQ(platform::EncodeReply(closing.ReceivePath(b)), "refused 2 300 250 420 160");
    }

    const struct {
        const char* text;
        Refusal why;
        std::optional<ScreenRect> area;
    } cases[] = {
        {"refused 1 0 0 1 1", Refusal::Writing, ScreenRect{0, 0, 1, 1}},
        {"refused 1 -32767 32767 32767 32767", Refusal::Writing, ScreenRect{-32767, 32767, 32767, 32767}},
        {"refused 1", Refusal::Writing, std::nullopt},
        {"refused 2 10 20 330 102", Refusal::Closing, ScreenRect{10, 20, 330, 102}},  // its last note
        {"refused 2 10 20 330", Refusal::Closing, std::nullopt},
        {"refused 9 10 20 330 102", Refusal::Unsaid, std::nullopt},
        {"refused 1 10 20 330", Refusal::Writing, std::nullopt},
        {"refused 1 10 20 330 102 7", Refusal::Writing, std::nullopt},
        {"refused 1 10 20 330 102 ", Refusal::Writing, std::nullopt},
        {"refused 1  10 20 330 102", Refusal::Writing, std::nullopt},
        {"refused 1 10 20 0 102", Refusal::Writing, std::nullopt},
        {"refused 1 10 20 -330 102", Refusal::Writing, std::nullopt},
        {"refused 1 10 20 32768 102", Refusal::Writing, std::nullopt},
        {"refused 1 10 20 999999999999 102", Refusal::Writing, std::nullopt},
        {"refused 1 +10 20 330 102", Refusal::Writing, std::nullopt},
        {"refused 1 0x10 20 330 102", Refusal::Writing, std::nullopt},
        {"refused 1 10 20 330 1e2", Refusal::Writing, std::nullopt},
        {"refused 1 - 20 330 102", Refusal::Writing, std::nullopt},
        {"refused 1\t10 20 330 102", Refusal::Writing, std::nullopt},
        {"refused 01 10 20 330 102", Refusal::Writing, std::nullopt},
    };
    for (const auto& c : cases) {
        const ForwardReply r = platform::DecodeReply(c.text);
        EXPECT_EQ(r.kind, ForwardReply::Refused) << c.text;
        EXPECT_EQ(int(r.Why()), int(c.why)) << c.text;
        EXPECT_EQ(r.runArea, c.area) << c.text;
    }
}

// The new files saves of `image` have beside it.
std::set<std::string> Temporaries(const std::string& folder, const std::string& image) {
    std::set<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name).rfind("." + image + ".tmp-", 0) == 0) names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

// A save of `path` in a child process that stops while its rows are encoded: it tells
// `ready` and then waits for a byte on `go` (none: until it is killed).
pid_t SaveInChild(const std::string& path, const Pixels& result, int ready, int go) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const ResultImage r{Container::Png, result.width, result.height, 72, 72, 3, 1, result.Stride(), result.data.data()};
    const RowsReady rows = [&](int) {
        if (::write(ready, "r", 1) != 1) ::_exit(2);
        char c = 0;
        if (go < 0) ::pause();
        if (::read(go, &c, 1) != 1) ::_exit(3);
        return r.height;
    };
    std::string why;
    const imaging::ImagingFactory factory;
    ::_exit(SaveResult(&factory, r, path, "", &why, nullptr, rows) == SaveOutcome::Saved ? 0 : 1);
}

TEST(HostApplication, ALeftoverOfAKilledSaveIsGoneAfterTheNextStartALiveSaveIsLeftAlone) {
    Places p;
    const std::string a = p.dir.File("a.png");
    Encode(a, Container::Png, Gradient(8, 8, 3, 1));
    const Pixels result = Gradient(8, 8, 3, 1, 6);
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    char c = 0;
    // Another process saving a.png right now, and one that was killed while it saved.
    const pid_t live = SaveInChild(a, result, ready[1], go[0]);
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::set<std::string> held = Temporaries(p.dir.Path(), "a.png");
    ASSERT_EQ(held.size(), 1u);
    const pid_t killed = SaveInChild(a, result, ready[1], -1);
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(::kill(killed, SIGKILL), 0);
    ASSERT_EQ(::waitpid(killed, nullptr, 0), killed);
    ASSERT_EQ(Temporaries(p.dir.Path(), "a.png").size(), 2u) << "the killed save left its new file";

    RecordingPort port;
    HostApplication app(p.Options());
    ASSERT_TRUE(app.Start({a}, &port).run);
    EXPECT_EQ(Temporaries(p.dir.Path(), "a.png"), held) << "only the live save's file is left";

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the live save went through";
    EXPECT_EQ(DecodeAll(a, imaging::PixelFormat::Rgb24).pixels, result.data);
    EXPECT_TRUE(Temporaries(p.dir.Path(), "a.png").empty());
    for (const int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

TEST(LanguageSelection, StoredChoiceThenLocaleThenTable) {
    TempDir dir;
    struct Case {
        const char *language, *region, *lang;  // stored values (null: none) and LANG
        const char *useLanguage, *useRegion, *webLocale;
    };
    const Case cases[] = {
        {"en", "uk", "de_AT.UTF-8", "en", "us", "en"},
        {"de", "at", nullptr, "de", "de", "de"},
        {"pt", "br", nullptr, "en", "us", "us"},
        {"ja", "jp", nullptr, "ja", "jp", "jp"},
        {"de", nullptr, nullptr, "de", "de", "de"},    // a missing region is us
        {nullptr, nullptr, "de_AT.UTF-8", "de", "de", "de"},  // nothing stored: the locale
        {nullptr, nullptr, "fr_CA.UTF-8", "fr", "fr", "fr"},
        {nullptr, nullptr, "C", "en", "us", "us"},      // neither: English for the US
    };
    const char* oldLang = std::getenv("LANG");
    const std::string saved = oldLang ? oldLang : "";
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + "/" + (c.lang ? c.lang : "-"));
        wxFileConfig config("", "", wxString::FromUTF8(dir.File("s.conf")), "", wxCONFIG_USE_LOCAL_FILE);
        config.DeleteAll();
        if (c.language) config.Write("language", c.language);
        if (c.region) config.Write("region", c.region);
        if (c.lang)
            ::setenv("LANG", c.lang, 1);
        else
            ::unsetenv("LANG");
        const LanguageChoice l = ChooseLanguage(&config);
        EXPECT_EQ(l.useLanguage, c.useLanguage);
        EXPECT_EQ(l.useRegion, c.useRegion);
        EXPECT_EQ(l.webLocale, c.webLocale);
    }
    if (oldLang)
        ::setenv("LANG", saved.c_str(), 1);
    else
        ::unsetenv("LANG");
}

TEST(LanguageSelection, AFileInTheProgramFolderOverridesOneKey) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("loc").c_str(), 0755), 0);
    std::ofstream(dir.File("loc/IPMHost.loc"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<localization><key name=\"DialogButtons\"><key "
           "name=\"Help\"><key name=\"Label\"><language regioncode=\"en:us\">Guide</language></key></key></key>"
           "</localization>\n";
    wxFileConfig config("", "", wxString::FromUTF8(dir.File("s.conf")), "", wxCONFIG_USE_LOCAL_FILE);
    config.Write("language", "en");
    config.Write("region", "us");
    wxConfigBase* old = wxConfigBase::Set(&config);
    FreeLocalization();
    SelectLanguage(wxString::FromUTF8(dir.Path()));
    EXPECT_EQ(Translate("@IPMHost.DialogButtons.Help.Label"), "Guide");
    EXPECT_EQ(Translate("@IPMHost.DialogButtons.Cancel.Label"), "Cancel");  // the built-in text
    EXPECT_EQ(Translate("@CommonCtrl.Test.Missing"), "@CommonCtrl.Test.Missing");
    FreeLocalization();
    wxConfigBase::Set(old);
}

TEST(LoaderThread, PostsItsEventToTheLoopWhenTheFetchEnds) {
    Places p;
    Encode(p.dir.File("a.png"), Container::Png, Gradient(300, 200, 3, 1));
    RecordingPort port;
    HostApplication app(p.Options());
    ASSERT_TRUE(app.Start({p.dir.File("a.png")}, &port).run);
    const ImageSourceCallbacks& cb = app.Callbacks();
    cb.SetPreviewActive(cb.context, true);
    ASSERT_TRUE(cb.SelectImage(cb.context, 0));

    wxEvtHandler handler;
    int received = 0;
    handler.Bind(EVT_NOTIFICATION, [&](NotificationEvent& e) { received = e.GetId(); });
    // The thread deletes itself once it has posted; the test waits for that too, so that
    // nothing of it outlives the test.
    struct Loader : ApertureLoadImageThread {
        using ApertureLoadImageThread::ApertureLoadImageThread;
        std::atomic<bool>* gone = nullptr;
        ~Loader() override { gone->store(true); }
    };
    std::atomic<bool> gone{false};
    auto* thread = new Loader(&cb, kNotifyImageFetched, &handler);
    thread->gone = &gone;
    thread->SetPriority(wxPRIORITY_MIN);
    ASSERT_EQ(thread->Run(), wxTHREAD_NO_ERROR);
    // The event arrives through the application's queue of pending events, as the
    // toolkit's loop would handle it.
    const auto deadline = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
    while ((received == 0 || !gone) && std::chrono::steady_clock::now() < deadline) {
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(received, 2034);
    double progress = 0;
    EXPECT_FALSE(cb.GetLoadProgress(cb.context, &progress, 0));
    EXPECT_EQ(progress, 1.0);
    EXPECT_FALSE(cb.GetBackupPath(cb.context).empty());
}

}  // namespace

namespace {

TEST(ModifierKeys, SpaceReportsOnceDownAndOnceUp) {
    using K = ModifierKeyTracker;
    ModifierKeyTracker t;
    struct Step {
        bool down;
        K::Key key;
        bool alt, shift, control;
        bool reported;
        int keys;
    };
    const Step steps[] = {
        {true, K::Space, false, false, false, true, 8},
        {true, K::Space, false, false, false, false, 8},  // auto-repeat
        {true, K::Space, false, false, false, false, 8},
        {true, K::Shift, false, true, false, true, 10},
        {true, K::Other, false, true, true, false, 14},  // rebuilt from the event, not reported
        {false, K::Space, false, true, false, true, 2},
        {false, K::Shift, false, false, false, true, 0},
        {true, K::Alt, true, false, false, true, 1},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(t.OnKey(s.down, s.key, s.alt, s.shift, s.control), s.reported);
        EXPECT_EQ(t.modifierKeys, s.keys);
    }
}

}  // namespace
