// The OK run without its window: real files, the application's image list and pool, the
// module's filters on every core, and the writer.
#include "IPMHost/BatchRun.h"
#include "IPMHost/OwnFileMessages.h"
#include "IPMHost/ProgressDialogLayout.h"
#include "controls/Localization.h"
#include "core/DynamicParameters.h"
#include "core/ParameterBlock.h"
#include "filter_interface/FilterRegistry.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "platform/Immutable.h"
#include "platform/ProfileFixtures.h"
#include "preview/PreviewTestSupport.h"
#include "support/HeadlessRender.h"
#include "support/NamedInText.h"
#include "support/RefuseAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using imaging::Container;
using imaging::PixelFormat;
using namespace fixtures;

namespace {

platform::MemoryStatus Plenty() { return {uint64_t(1) << 40, uint64_t(1) << 40}; }

HostImages& Images(void* c) { return *static_cast<HostImages*>(c); }

// The application's table over a bare image list, as HostApplication fills it.
ImageSourceCallbacks CallbacksOver(HostImages* images) {
    ImageSourceCallbacks c;
    c.context = images;
    c.SelectImage = [](void* ctx, int index) { return Images(ctx).SelectImage(index); };
    c.FetchPixels = [](void* ctx) { return Images(ctx).FetchPixels(); };
    c.GetSourcePath = [](void* ctx) { return Images(ctx).GetSourcePath(); };
    c.GetBackupPath = [](void* ctx) { return Images(ctx).GetBackupPath(); };
    c.LockPool = [](void* ctx) { return Images(ctx).LockPool(); };
    c.GetReadFailure = [](void* ctx) { return int(Images(ctx).ReadFailure()); };
    return c;
}

void StoreBlock(const DynamicParameters& p, ImageListEntry& e) {
    ParameterBlock* block = nullptr;
    p.WriteBlock("", &block);
    ASSERT_NE(block, nullptr);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block);
    e.parameterBlock.assign(bytes, bytes + ParameterBlockAllocatedSize(block));
    ReleaseParameterBlock(block);
}

struct BatchScene {
    TempDir dir;
    imaging::ImagingFactory factory;
    std::unique_ptr<HostImages> images;
    DynamicParametersHostIPM params;
    ImageSourceCallbacks callbacks;
    SaveFaults faults;
    std::ostringstream terminal;  // what the run tells the terminal

    BatchScene() {
        HostImages::Options o;
        o.factory = &factory;
        o.memoryStatus = Plenty;
        o.tempRoot = dir.Path();
        images = std::make_unique<HostImages>(o);
        callbacks = CallbacksOver(images.get());
    }
    std::string Add(const char* name, Container c, const Pixels& p) {
        Encode(dir.File(name), c, p);
        EXPECT_EQ(images->AddImage(dir.File(name)), LoadAdded);
        return dir.File(name);
    }
    // The settings every image gets unless a test stores others.
    void Choose(const char* filter, int contrast) {
        params.SetString("SelectedFilter", filter, false);
        params.SetInt(wxString(filter) + ".slider1val", contrast, false);
        for (auto& e : images->List()) StoreBlock(params, *e);
    }
    // Shows image `index` as the window does: its working copy is made now.
    void Show(int index) {
        images->SetPreviewActive(true);
        ASSERT_TRUE(images->SelectImage(index));
        images->FetchPixels();
        ASSERT_FALSE(images->GetBackupPath().empty());
    }
    BatchRun::Setup Setup(const ModuleTable* module = GetModuleTable()) {
        images->AllocatePool(1000);
        images->SetPreviewActive(true);
        BatchRun::Setup s;
        s.images = &callbacks;
        s.record = &images->Record();
        s.filters = module;
        s.parameters = &params;
        s.list = &images->List();
        s.imageCount = images->ImageCount();
        s.poolBytes = images->PoolSize();
        s.factory = &factory;
        s.workers = 3;
        s.faults = &faults;
        s.terminal = &terminal;
        return s;
    }
};

// The texts in English, as a start in an English session loads them.
class BatchRunTest : public testing::Test {
protected:
    void SetUp() override {
        InitLocalization("en", "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    }
    void TearDown() override { FreeLocalization(); }
};

// Steps the run as the dialog does until it ends or waits for the user.
BatchRun::Next StepUntilStop(BatchRun& run, int* steps = nullptr) {
    BatchRun::Next n = BatchRun::Next::Step;
    int count = 0;
    while (n == BatchRun::Next::Step && count < 10000) {
        n = run.Step();
        ++count;
    }
    if (steps) *steps = count;
    return n;
}

constexpr char kWriteProtectedKey[] = "@IPMHost.WarningsErrors.FileWriteProtected";
constexpr char kFolderRefusesKey[] = "@IPMHost.WarningsErrors.FolderRefusesNewFile";
constexpr char kWriteFailedKey[] = "@IPMHost.WarningsErrors.FileWriteFailed";

using tlv::test::NamedUtf8;

// The English text of `key` naming `file` (and `folder`), in UTF-8.
std::string MessageFor(const char* key, const std::string& file, const std::string& folder = "") {
    wxString text = Translate(key);
    text.Replace("%file", wxString::FromUTF8(NamedUtf8(file)));
    text.Replace("%folder", wxString::FromUTF8(NamedUtf8(folder)));
    return text.utf8_string();
}

// A cause of a write the system refused, as the run names it in English, with what it says
// to do where the user can mend it (empty: the run offers OK alone); %size stands for the
// room the write takes.
struct Cause {
    int error;
    const char* reason;
    const char* remedy;
};
const Cause kNoSpace{ENOSPC, "there is no space left on the disk",
                     "Writing the photo needs about %size free on that disk. Make room there, then choose Retry; "
                     "or choose Skip to leave this photo as it is."};
const Cause kQuota{EDQUOT, "your disk quota is used up",
                   "Writing the photo needs about %size within your quota on that disk. Make room within your quota "
                   "(move or delete some of your files there), then choose Retry; or choose Skip to leave this "
                   "photo as it is."};
const Cause kReadOnly{EROFS, "the disk is read-only",
                      "If that disk can be made writable (mounted for writing), do so and choose Retry; or choose "
                      "Skip to leave this photo as it is."};
const Cause kTooLarge{EFBIG, "the file is too large for the disk's file system", ""};
// Under a file size limit the same error names the limit: of 4096 bytes, and of none at all.
const Cause kPastTheLimit{EFBIG,
                          "the file is too large for the limit this program runs under: it may write files of at "
                          "most 4 kB (ulimit -f)",
                          ""};
const Cause kPastTheLimitOfNothing{EFBIG,
                                   "the file is too large for the limit this program runs under: it may write files "
                                   "of at most 0 bytes (ulimit -f)",
                                   ""};
const Cause kInputOutput{EIO, "the disk reported an input/output error (was it removed?)", ""};
const Cause kStale{ESTALE, "the system reported: Stale file handle", ""};

// The run's words for `file` in `folder` that the system would not write, for `cause`;
// `room` is the room the write takes as they name it.
std::string RefusedMessage(const std::string& file, const std::string& folder, const Cause& cause,
                           const std::string& room = "") {
    std::string text = "The file " + NamedUtf8(file) + " could not be written in its folder " + NamedUtf8(folder) +
                       ": " + cause.reason + ". The original file is unchanged.";
    if (*cause.remedy) text += std::string(" ") + cause.remedy;
    if (const size_t at = text.find("%size"); at != std::string::npos) text.replace(at, 5, room);
    return text;
}

// The terminal's line for a photo that was not written.
std::string RefusedLine(const std::string& path, int error) {
    return "talvane: could not write " + path + ": " + std::strerror(error) + "; it is left as it was\n";
}

// The run's note on the photos it did not write, in English: how many it wrote, and each not
// written by name, in the run's order.
std::string NotWrittenNote(int written, int total, const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : "\n") + NamedUtf8(name);
    if (written == 0) return "No photo was written. Left unchanged:\n" + list;
    return std::to_string(written) + " of " + std::to_string(total) + (written == 1 ? " photos was" : " photos were") +
           " written. Not written (left unchanged):\n" + list;
}

// Where the run stops at its end (`n`) with photos not written: the note names them, and its
// OK ends the run.
void ExpectNotWrittenNoteThenEnd(BatchRun& run, BatchRun::Next n, int total, const std::vector<std::string>& names) {
    ASSERT_EQ(n, BatchRun::Next::WaitUser) << "the run ends by naming the photos not written";
    EXPECT_EQ(run.MessageState(), BatchRun::kLeftBehind);
    EXPECT_EQ(run.MessageText().utf8_string(), NotWrittenNote(run.ImagesWritten(), total, names));
    EXPECT_EQ(BatchRun::AnswerOfKey(run.MessageState(), run.RetryMayWork(), false), BatchRun::KeyAnswer::Acknowledge);
    EXPECT_EQ(run.Acknowledge(), BatchRun::Next::End) << "said once";
}

// The names of the regular files in `folder`, hidden ones too.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> files;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_type == DT_REG) files.insert(e->d_name);
        ::closedir(d);
    }
    return files;
}

// The picture the adapter makes of `original` in one piece, with the same parameters and
// the same prepare.
std::vector<uint8_t> Reference(const Pixels& original, const DynamicParameters& params) {
    return tlv::test::HeadlessRender(original, params).data;
}

TEST_F(BatchRunTest, RendersEveryImageInTilesAndWritesItInItsContainer) {
    BatchScene r;
    const Pixels rgb = Gradient(1100, 1030, 3, 1);  // 2 x 2 tiles
    const Pixels grey = Gradient(300, 20, 1, 2, 3);
    const std::string a = r.Add("a.png", Container::Png, rgb);
    const std::string b = r.Add("b.tif", Container::Tiff, grey);
    r.Choose("tlv3::ContrastOnly", 70);
    BatchRun run(r.Setup());
    run.Begin();
    EXPECT_EQ(run.ProgressText(), "Processing 2 images");
    // Start, open, four tiles, save; open, one tile, save: one unit of work per step.
    std::vector<double> progress;
    BatchRun::Next n = BatchRun::Next::Step;
    wxString firstText;
    while (n == BatchRun::Next::Step) {
        n = run.Step();
        if (firstText.empty() && run.ImageIndex() == 0 && run.Progress() > 0) firstText = run.ProgressText();
        progress.push_back(run.Progress());
    }
    ASSERT_EQ(n, BatchRun::Next::End);
    EXPECT_EQ(firstText, "Processing Image 1 of 2");
    EXPECT_EQ(progress.size(), 1u + 1u + 4u + 1u + 1u + 1u + 1u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(run.EndCode(), kBatchEndDone);
    EXPECT_EQ(run.ImagesWritten(), 2);
    EXPECT_EQ(run.ExitStatus(), 0);

    const Decoded da = DecodeAll(a, PixelFormat::Rgb24);
    EXPECT_EQ(da.decoder->GetContainer(), Container::Png);
    EXPECT_TRUE(da.pixels == Reference(rgb, r.params)) << "the written picture is the filter's";
    EXPECT_FALSE(da.pixels == rgb.data);
    const Decoded db = DecodeAll(b, PixelFormat::Gray16);
    EXPECT_EQ(db.decoder->GetContainer(), Container::Tiff);
    EXPECT_EQ(db.decoder->Compression(), 5);
    EXPECT_TRUE(db.pixels == Reference(grey, r.params)) << "grey: the three results averaged";
}

TEST_F(BatchRunTest, OneImageShowsTheSingleTexts) {
    BatchScene r;
    r.Add("one.png", Container::Png, Gradient(40, 30, 3, 1));
    r.Choose("tlv3::ContrastOnly", 60);
    BatchRun run(r.Setup());
    run.Begin();
    EXPECT_EQ(run.ProgressText(), "Processing image");
    run.Step();
    run.Step();
    EXPECT_EQ(run.ProgressText(), "Processing image");
    EXPECT_EQ(StepUntilStop(run), BatchRun::Next::End);
    EXPECT_EQ(run.ExitStatus(), 0);
}

// Images that fail leave their file exactly as it was, show the failure text and let the
// run go on after OK; the run's exit status then says not every image was written.
TEST_F(BatchRunTest, AFailedImageLeavesItsFileAndTheRunGoesOn) {
    const std::string kWriteFailed =
        "An error occurred while writing the file " + NamedUtf8("second.png") + ". The original file is unchanged.";
    const std::string kSecond = "The file " + NamedUtf8("second.png") + " could not be read: ";
    struct Case {
        const char* what;
        std::function<void(BatchScene&, const std::string& victim)> spoil;
        std::string message;  // a file that could not be read is never said to have failed a write
    };
    const Case cases[] = {
        {"file deleted before its turn", [](BatchScene&, const std::string& v) { ::unlink(v.c_str()); },
         kSecond + "it does not exist, or access to it was denied. It was left as it is."},
        {"file replaced by a larger picture",
         [](BatchScene&, const std::string& v) { Encode(v, Container::Png, Gradient(50, 40, 3, 1, 9)); }, kWriteFailed},
        {"file replaced by rubbish", [](BatchScene&, const std::string& v) { WriteBytes(v, std::vector<uint8_t>(100, 7)); },
         kSecond + "its file format is not supported. It was left as it is."},
        {"file cut short",
         [](BatchScene&, const std::string& v) {
             std::vector<uint8_t> b = ReadBytes(v);
             b.resize(b.size() / 2);
             WriteBytes(v, b);
         },
         kSecond + "the file is cut short. It was left as it is."},
        {"the write fails", [](BatchScene& r, const std::string&) { r.faults.failBeforeReplace = true; }, kWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchScene r;
        const std::string first = r.Add("first.png", Container::Png, Gradient(40, 30, 3, 1));
        const std::string victim = r.Add("second.png", Container::Png, Gradient(40, 30, 3, 1, 2));
        const std::string third = r.Add("third.png", Container::Png, Gradient(40, 30, 3, 1, 3));
        const std::vector<uint8_t> thirdBefore = ReadBytes(third);
        r.Choose("tlv3::ContrastOnly", 60);
        BatchRun run(r.Setup());
        run.Begin();
        // The first image is written before the second is spoilt.
        BatchRun::Next n = BatchRun::Next::Step;
        while (n == BatchRun::Next::Step && run.ImageIndex() < 1) n = run.Step();
        ASSERT_EQ(run.ImagesWritten(), 1);
        c.spoil(r, victim);
        const std::vector<uint8_t> before = ::access(victim.c_str(), F_OK) == 0 ? ReadBytes(victim) : std::vector<uint8_t>{};
        ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
        EXPECT_EQ(run.MessageState(), BatchRun::kImageFailed);
        EXPECT_EQ(run.MessageText().utf8_string(), c.message);
        if (before.empty())
            EXPECT_NE(::access(victim.c_str(), F_OK), 0) << "nothing was copied back";
        else
            EXPECT_EQ(ReadBytes(victim), before);
        EXPECT_EQ(run.Step(), BatchRun::Next::WaitUser) << "only the user's OK goes on";
        r.faults.failBeforeReplace = false;
        EXPECT_EQ(run.Acknowledge(), BatchRun::Next::Step);
        ExpectNotWrittenNoteThenEnd(run, StepUntilStop(run), 3, {"second.png"});
        EXPECT_EQ(run.EndCode(), kBatchEndDone);
        EXPECT_EQ(run.ImagesWritten(), 2);
        EXPECT_NE(ReadBytes(third), thirdBefore) << "the run went on to the next image";
        EXPECT_EQ(run.ExitStatus(), 1);
    }
}

TEST_F(BatchRunTest, WriteProtectedAsksRetryOrSkip) {
    BatchScene r;
    const std::string a = r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    const std::string b = r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
    r.Choose("tlv3::ContrastOnly", 60);
    const std::vector<uint8_t> aBefore = ReadBytes(a), bBefore = ReadBytes(b);
    r.faults.writeProtected = 2;  // a: refused, then written on Retry; b: refused, skipped
    BatchRun run(r.Setup());
    run.Begin();
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    EXPECT_EQ(run.MessageState(), BatchRun::kRetryOrSkip);
    EXPECT_EQ(run.MessageText().utf8_string(), MessageFor(kWriteProtectedKey, "a.png"));
    EXPECT_EQ(run.Acknowledge(), BatchRun::Next::WaitUser) << "OK is not this message's answer";
    EXPECT_EQ(ReadBytes(a), aBefore);
    r.faults.writeProtected = 0;
    EXPECT_EQ(run.Retry(), BatchRun::Next::Step);
    EXPECT_NE(ReadBytes(a), aBefore) << "Retry wrote the same result";
    EXPECT_EQ(run.ImagesWritten(), 1);
    r.faults.writeProtected = 1;
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    EXPECT_EQ(run.MessageState(), BatchRun::kRetryOrSkip);
    ExpectNotWrittenNoteThenEnd(run, run.Skip(), 2, {"b.png"});
    EXPECT_EQ(ReadBytes(b), bBefore) << "Skip leaves the file";
    EXPECT_EQ(run.ExitStatus(), 1);
}

// A write the system refuses, for each cause a photo's disk gives: the run names the photo, its
// folder and the cause in the user's words, and the terminal names them in the system's. Where
// the user can mend the cause (room on the disk or within the quota, the disk made writable)
// the run asks Retry or Skip, and Retry writes the result already rendered as soon as the cause
// is gone; otherwise it offers OK. Until then the photo is as it was, and no new file is left.
TEST_F(BatchRunTest, AWriteTheSystemRefusesNamesThePhotoAndItsCause) {
    for (const Cause& c : {kNoSpace, kQuota, kReadOnly, kTooLarge, kInputOutput, kStale}) {
        SCOPED_TRACE(std::strerror(c.error));
        BatchScene r;
        const Pixels original = Gradient(40, 30, 3, 1);
        const std::string a = r.Add("a.png", Container::Png, original);
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> before = ReadBytes(a);
        r.faults.writeError = c.error;
        BatchRun::Setup setup = r.Setup();
        BatchRun run(setup);
        run.Begin();
        ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
        const bool mendable = *c.remedy != '\0';
        EXPECT_EQ(run.MessageState(), mendable ? BatchRun::kRetryOrSkip : BatchRun::kImageFailed);
        if (!strstr(c.remedy, "%size")) {  // the room is checked once the photo is written
            EXPECT_EQ(run.MessageText().utf8_string(), RefusedMessage("a.png", r.dir.Path(), c));
        }
        EXPECT_EQ(r.terminal.str(), RefusedLine(a, c.error));
        EXPECT_EQ(ReadBytes(a), before);
        EXPECT_EQ(FilesIn(r.dir.Path()), (std::set<std::string>{"a.png"})) << "no new file left";
        if (!mendable) {
            ExpectNotWrittenNoteThenEnd(run, run.Acknowledge(), 1, {"a.png"});
            EXPECT_EQ(ReadBytes(a), before);
            continue;
        }
        EXPECT_TRUE(run.RetryMayWork());
        const std::string asked = run.MessageText().utf8_string();
        EXPECT_EQ(run.Retry(), BatchRun::Next::WaitUser) << "the cause is still there: asked again";
        EXPECT_EQ(run.MessageText().utf8_string(), asked);
        EXPECT_EQ(FilesIn(r.dir.Path()), (std::set<std::string>{"a.png"})) << "no new file left";
        r.faults.writeError = 0;
        // Written at the answer itself: no step renders it again.
        EXPECT_EQ(run.Retry(), BatchRun::Next::End) << run.MessageText();
        EXPECT_TRUE(DecodeAll(a, PixelFormat::Rgb24).pixels == Reference(original, r.params));
        EXPECT_EQ(run.ExitStatus(), 0);
        // The room the question named is what the photo took once written.
        EXPECT_EQ(asked, RefusedMessage("a.png", r.dir.Path(), c, SizeText(ReadBytes(a).size()).utf8_string()));
        EXPECT_EQ(r.terminal.str(), RefusedLine(a, c.error) + RefusedLine(a, c.error) + "talvane: wrote " + a +
                                        " after all, on Retry\n")
            << "the terminal's last word on the photo is that it was written";
    }
}

// The same on real faults: a disk that fills up (a small tmpfs in a mount namespace of the
// test's own, as root), and a file larger than the process may write (a file size limit,
// which the message names, a limit of 0 bytes too; without one the same error is the file
// system's largest file). The full disk asks, naming the room the photo takes; after too
// little room is made it asks the same again, and once enough is made Retry writes the photo.
// A disk too small to hold the photo beside its new copy says that no room made there helps,
// offers no Retry, and Return answers Skip.
TEST_F(BatchRunTest, AFullDiskAndAFileTooLargeAreNamedAsTheSystemSaidThem) {
    for (const auto& [bytes, cause] :
         {std::pair{rlim_t(4096), kPastTheLimit}, std::pair{rlim_t(0), kPastTheLimitOfNothing}}) {
        SCOPED_TRACE(bytes);
        const std::string tooLarge = InChild([bytes, cause] {
            ChildChecks c;
            BatchScene r;
            const std::string a = r.Add("a.jpg", Container::Jpeg, Smooth(300, 200, 3));
            r.Choose("tlv3::ContrastOnly", 60);
            const std::vector<uint8_t> before = ReadBytes(a);
            r.Show(0);  // its working copy is made before the limit
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{bytes, bytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            BatchRun::Setup setup = r.Setup();
            BatchRun run(setup);
            run.Begin();
            c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "the run stops at the photo");
            c.Expect(run.MessageState() == BatchRun::kImageFailed, "OK alone: " + run.MessageText().utf8_string());
            c.Expect(run.MessageText().utf8_string() == RefusedMessage("a.jpg", r.dir.Path(), cause),
                     "too large for the limit: " + run.MessageText().utf8_string());
            c.Expect(r.terminal.str() == RefusedLine(a, EFBIG), "the terminal: " + r.terminal.str());
            c.Expect(ReadBytes(a) == before, "the photo changed");
            c.Expect(FilesIn(r.dir.Path()) == std::set<std::string>{"a.jpg"}, "a new file was left");
            return c.failures;
        });
        EXPECT_EQ(tooLarge, "");
    }
    if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    const std::string fullDisk = InChild([] {
        ChildChecks c;
        BatchScene r;
        const std::string photos = r.dir.File("photos");
        ::mkdir(photos.c_str(), 0755);
        std::string why;
        if (!MountTinyDiskPrivately(photos, 256 * 1024, &why)) return why;
        const std::string a = r.Add("photos/a.jpg", Container::Jpeg, Smooth(300, 200, 3));
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> before = ReadBytes(a);
        // A page first, then the rest: freeing the page alone makes too little room.
        const std::string page = photos + "/page", filler = photos + "/filler";
        std::vector<uint8_t> block(4096, 0);
        WriteBytes(page, block);
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        BatchRun::Setup setup = r.Setup();
        BatchRun run(setup);
        run.Begin();
        c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "the full disk asks");
        c.Expect(run.MessageState() == BatchRun::kRetryOrSkip, "Retry or Skip: " + run.MessageText().utf8_string());
        const std::string asked = run.MessageText().utf8_string();
        c.Expect(r.terminal.str() == RefusedLine(a, ENOSPC), "the terminal: " + r.terminal.str());
        c.Expect(ReadBytes(a) == before, "the photo changed");
        c.Expect(FilesIn(photos) == std::set<std::string>{"a.jpg", "page", "filler"}, "a new file was left");
        ::unlink(page.c_str());
        c.Expect(run.Retry() == BatchRun::Next::WaitUser, "too little room: asked again");
        c.Expect(run.MessageText().utf8_string() == asked, "asked again: " + run.MessageText().utf8_string());
        c.Expect(run.RetryMayWork() && run.RetryOffered(), "room made may let it write");
        c.Expect(ReadBytes(a) == before, "the photo changed");
        ::unlink(filler.c_str());
        c.Expect(run.Retry() == BatchRun::Next::End, "Retry with room made writes: " + run.MessageText().utf8_string());
        c.Expect(ReadBytes(a) != before, "Retry wrote the photo");
        c.Expect(FilesIn(photos) == std::set<std::string>{"a.jpg"}, "a new file was left");
        const std::string room = SizeText(ReadBytes(a).size()).utf8_string();
        c.Expect(asked == RefusedMessage("a.jpg", photos, kNoSpace, room), "the room the photo took: " + asked);
        c.Expect(r.terminal.str() == RefusedLine(a, ENOSPC) + RefusedLine(a, ENOSPC) + "talvane: wrote " + a +
                                         " after all, on Retry\n",
                 "the terminal: " + r.terminal.str());
        return c.failures;
    });
    EXPECT_EQ(fullDisk, "");
    const std::string tooSmall = InChild([] {
        ChildChecks c;
        BatchScene r;
        const std::string photos = r.dir.File("photos");
        ::mkdir(photos.c_str(), 0755);
        const Pixels picture = Smooth(300, 200, 3);
        Encode(r.dir.File("probe.jpg"), Container::Jpeg, picture);
        // The photo and a page more: its new copy cannot go beside it.
        const size_t disk = (ReadBytes(r.dir.File("probe.jpg")).size() / 4096 + 2) * 4096;
        std::string why;
        if (!MountTinyDiskPrivately(photos, disk, &why)) return why;
        const std::string a = r.Add("photos/a.jpg", Container::Jpeg, picture);
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> before = ReadBytes(a);
        BatchRun::Setup setup = r.Setup();
        BatchRun run(setup);
        run.Begin();
        c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "the small disk asks");
        c.Expect(run.MessageState() == BatchRun::kRetryOrSkip, "Retry or Skip: " + run.MessageText().utf8_string());
        const std::string text = run.MessageText().utf8_string();
        const std::string asked = "The file " + NamedUtf8("a.jpg") + " could not be written in its folder " +
                                  NamedUtf8(photos) +
                                  ": there is no space left on the disk. The original file is unchanged. The photo "
                                  "and the new copy written beside it need about ";
        c.Expect(text.rfind(asked, 0) == 0, "the disk too small: " + text);
        c.Expect(text.find(", but that whole disk holds only " + SizeText(disk, Rounding::Down).utf8_string() +
                           ": making room there cannot help. Choose Skip to leave this photo as it is; to filter "
                           "it, copy it to a larger disk first.") != std::string::npos,
                 "no room made helps: " + text);
        c.Expect(!run.RetryMayWork(), "Retry cannot work");
        c.Expect(!run.RetryOffered(), "Retry is offered");
        c.Expect(BatchRun::AnswerOfKey(run.MessageState(), run.RetryMayWork(), false) == BatchRun::KeyAnswer::Skip,
                 "Return answers Skip");
        c.Expect(run.Retry() == BatchRun::Next::WaitUser && run.MessageText().utf8_string() == text,
                 "Retry, not offered, changes nothing: " + run.MessageText().utf8_string());
        c.Expect(r.terminal.str().find(RefusedLine(a, ENOSPC) + RefusedLine(a, ENOSPC)) == std::string::npos,
                 "Retry, not offered, tried again: " + r.terminal.str());
        c.Expect(run.Skip() == BatchRun::Next::WaitUser && run.MessageState() == BatchRun::kLeftBehind,
                 "the run ends naming the photo");
        c.Expect(ReadBytes(a) == before, "the photo changed");
        c.Expect(FilesIn(photos) == std::set<std::string>{"a.jpg"}, "a new file was left");
        return c.failures;
    });
    EXPECT_EQ(tooSmall, "");
}

TEST_F(BatchRunTest, ImagesWithoutAKnownFilterStayUntouchedWithoutAMessage) {
    BatchScene r;
    const std::string a = r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    const std::string b = r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
    r.Choose("tlv3::ContrastOnly", 60);
    r.params.SetString("SelectedFilter", "tlv3::Gone", false);
    StoreBlock(r.params, *r.images->List()[0]);
    const std::vector<uint8_t> aBefore = ReadBytes(a);
    BatchRun run(r.Setup());
    run.Begin();
    EXPECT_EQ(StepUntilStop(run), BatchRun::Next::End);
    EXPECT_EQ(ReadBytes(a), aBefore);
    EXPECT_EQ(run.ImagesWritten(), 1);
    EXPECT_EQ(run.ExitStatus(), 1);
}

// An image whose block was never stored renders with the previous image's parameters,
// but without that image's control points.
TEST_F(BatchRunTest, AnImageWithoutABlockTakesThePreviousParametersWithoutPoints) {
    BatchScene r;
    r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    const Pixels pb = Gradient(40, 30, 3, 1, 4);
    const std::string b = r.Add("b.png", Container::Png, pb);
    r.params.SetString("SelectedFilter", "tlv3::ContrastOnly", false);
    r.params.SetInt("tlv3::ContrastOnly.slider1val", 90, false);
    r.params.SetInt("tlv3::ContrastOnly.SliderBaseEffect", 0, false);
    r.params.SetInt("tlv3::ContrastOnly.ControlPointCount", 1, false);
    r.params.SetPoint("tlv3::ContrastOnly.ControlPoint[0].pos", wxPoint(5, 5), false);
    r.params.SetDouble("tlv3::ContrastOnly.ControlPoint[0].size", 0.3, false);
    r.params.SetInt("tlv3::ContrastOnly.ControlPoint[0].opacity", 100, false);
    StoreBlock(r.params, *r.images->List()[0]);
    BatchRun run(r.Setup());
    run.Begin();
    EXPECT_EQ(StepUntilStop(run), BatchRun::Next::End);
    DynamicParametersHostIPM expected;
    expected.SetString("SelectedFilter", "tlv3::ContrastOnly", false);
    expected.SetInt("tlv3::ContrastOnly.slider1val", 90, false);
    expected.SetInt("tlv3::ContrastOnly.SliderBaseEffect", 0, false);
    // Base effect 0 and no point: the picture stays as it was.
    EXPECT_TRUE(DecodeAll(b, PixelFormat::Rgb24).pixels == Reference(pb, expected));
    EXPECT_TRUE(DecodeAll(b, PixelFormat::Rgb24).pixels == pb.data);
}

TEST_F(BatchRunTest, WithoutFiltersTheRunEndsAtOnceWith16) {
    BatchScene r;
    const std::string a = r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    r.Choose("tlv3::ContrastOnly", 60);
    const std::vector<uint8_t> before = ReadBytes(a);
    BatchRun run(r.Setup(nullptr));
    run.Begin();
    EXPECT_EQ(run.Step(), BatchRun::Next::End);
    EXPECT_EQ(run.EndCode(), kBatchEndNoFilters);
    EXPECT_EQ(run.MessageText(), "The filters could not be loaded. No image was changed.");
    EXPECT_EQ(run.ExitStatus(), 1);
    EXPECT_EQ(ReadBytes(a), before);
}

TEST_F(BatchRunTest, AFileChangedOnDiskSinceItWasOpenedIsNotWrittenTheOthersAre) {
    BatchScene r;
    const std::string a = r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    const std::string b = r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 2));
    const std::string c = r.Add("c.png", Container::Png, Gradient(40, 30, 3, 1, 3));
    r.Choose("tlv3::ContrastOnly", 60);
    const BatchRun::Setup setup = r.Setup();
    r.Show(0);
    r.Show(1);  // c is first opened by the run itself
    // Another program saves b meanwhile (through a new file, as editors do).
    Encode(b + ".saved", Container::Png, Gradient(44, 30, 3, 1, 7));
    ASSERT_EQ(::rename((b + ".saved").c_str(), b.c_str()), 0);
    const std::vector<uint8_t> edited = ReadBytes(b), aBefore = ReadBytes(a), cBefore = ReadBytes(c);
    BatchRun run(setup);
    run.Begin();
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    EXPECT_EQ(run.MessageState(), BatchRun::kImageFailed);
    EXPECT_EQ(run.MessageText().utf8_string(), MessageFor("@IPMHost.WarningsErrors.FileChangedOnDisk", "b.png"));
    EXPECT_EQ(run.MessageText().utf8_string(),
              "The file " + NamedUtf8("b.png") +
                  " has changed on disk since it was opened. It was not written, so the changes made to it "
                  "elsewhere are kept.");
    EXPECT_EQ(ReadBytes(b), edited) << "the other program's version stays";
    EXPECT_NE(ReadBytes(a), aBefore) << "an untouched file is written";
    EXPECT_EQ(r.terminal.str(), "talvane: could not write " + b +
                                    ": it changed on disk since it was opened; the changes made to it elsewhere "
                                    "are kept\n")
        << "named once, as the other photos that are not written";
    EXPECT_EQ(run.Acknowledge(), BatchRun::Next::Step);
    ExpectNotWrittenNoteThenEnd(run, StepUntilStop(run), 3, {"b.png"});
    EXPECT_NE(ReadBytes(c), cBefore);
    EXPECT_EQ(ReadBytes(b), edited);
    EXPECT_EQ(run.ImagesWritten(), 2);
    EXPECT_EQ(run.ExitStatus(), 1);
}

// Photos whose files carry a colour profile that cannot go back with them (damaged, or for
// other colours than theirs) are written without it, and the run names each of them once, with
// why, in a note before it ends. A profile that goes back is not named. The same holds in
// every container.
TEST_F(BatchRunTest, PhotosWrittenWithoutTheirColourProfileAreNamedOnceAtTheEnd) {
    const auto rgb = RgbProfile();
    struct Photo {
        const char* name;
        int channels;
        std::vector<uint8_t> icc;
        bool kept;
        Container c = Container::Png;
    };
    struct Case {
        const char* what;
        std::vector<Photo> photos;
        std::string note;
    };
    const Case cases[] = {
        {"one damaged profile",
         {{"a.png", 3, TagPastTheEnd(rgb), false}},
         "The file " + NamedUtf8("a.png") +
             " was written without its color profile: the profile is damaged and could not be read."},
        {"a damaged and a mismatched profile beside one that goes back",
         {{"a.png", 3, CutShort(rgb), false}, {"b.png", 1, rgb, false}, {"c.png", 3, rgb, true}},
         "The following files were written without their color profile:\n" + NamedUtf8("a.png") +
             ": the profile is damaged and could not be read\n" + NamedUtf8("b.png") +
             ": the profile does not fit the picture's colors"},
        {"damaged profiles in a JPEG and a TIFF beside whole ones",
         {{"a.jpg", 3, DeclaredSize(rgb, uint32_t(rgb.size() * 3 / 4)), false, Container::Jpeg},
          {"b.tif", 3, TagRunningPastTheEnd(rgb), false, Container::Tiff},
          {"c.jpg", 3, rgb, true, Container::Jpeg},
          {"d.tif", 3, rgb, true, Container::Tiff}},
         "The following files were written without their color profile:\n" + NamedUtf8("a.jpg") +
             ": the profile is damaged and could not be read\n" + NamedUtf8("b.tif") +
             ": the profile is damaged and could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchScene r;
        std::vector<std::vector<uint8_t>> before;
        for (const Photo& p : c.photos) {
            if (p.c == Container::Png)
                WritePngWithProfileChunk(r.dir.File(p.name), Gradient(40, 30, p.channels, 1), p.icc);
            else
                WritePhotoWithProfile(r.dir.File(p.name), p.c, Gradient(40, 30, p.channels, 1), p.icc);
            ASSERT_EQ(r.images->AddImage(r.dir.File(p.name)), LoadAdded);
            before.push_back(ReadBytes(r.dir.File(p.name)));
        }
        r.Choose("tlv3::ContrastOnly", 60);
        BatchRun run(r.Setup());
        run.Begin();
        ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser) << "the run ends with its note";
        EXPECT_EQ(run.ImagesWritten(), int(c.photos.size())) << run.MessageText();
        EXPECT_EQ(run.MessageState(), BatchRun::kLeftBehind);
        EXPECT_EQ(BatchRun::AnswerOfKey(run.MessageState(), run.RetryMayWork(), false), BatchRun::KeyAnswer::Acknowledge);
        EXPECT_EQ(run.MessageText().utf8_string(), c.note);
        for (size_t i = 0; i < c.photos.size(); ++i) {
            const Photo& p = c.photos[i];
            SCOPED_TRACE(p.name);
            const std::string path = r.dir.File(p.name);
            EXPECT_NE(ReadBytes(path), before[i]) << "written";
            const Decoded d = DecodeAll(path, Gradient(1, 1, p.channels, 1).Format());
            ASSERT_EQ(d.status, imaging::Status::Ok);
            if (p.kept) {
                ASSERT_EQ(d.decoder->ColorContexts().size(), 1u);
                EXPECT_EQ(d.decoder->ColorContexts()[0], p.icc) << "its profile went back byte for byte";
            } else {
                EXPECT_TRUE(d.decoder->ColorContexts().empty()) << "written without the profile";
            }
        }
        EXPECT_EQ(run.Step(), BatchRun::Next::WaitUser) << "only the user's OK goes on";
        EXPECT_EQ(run.Acknowledge(), BatchRun::Next::End);
        EXPECT_EQ(run.ExitStatus(), 0);
    }
}

// A profile that libpng reads but will not write (a rendering intent past the ICC's four, a
// PCS illuminant other than D50) keeps its photo from being written: the failure names the
// profile as why, the photo stays as it was, and the run goes on.
TEST_F(BatchRunTest, AProfileTheWriterRefusesIsNamedAsWhyThePhotoWasNotWritten) {
    const auto rgb = RgbProfile();
    const std::pair<const char*, std::vector<uint8_t>> refused[] = {
        {"rendering intent 7", WithRenderingIntent(rgb, 7)},
        {"a D65 PCS illuminant", WithD65Illuminant(rgb)},
    };
    for (const auto& [what, icc] : refused) {
        SCOPED_TRACE(what);
        BatchScene r;
        const std::string a = r.dir.File("a.png");
        WritePngWithProfileChunk(a, Gradient(40, 30, 3, 1), icc);
        ASSERT_EQ(r.images->AddImage(a), LoadAdded);
        const std::string b = r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 2));
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> aBefore = ReadBytes(a), bBefore = ReadBytes(b);
        BatchRun run(r.Setup());
        run.Begin();
        ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
        EXPECT_EQ(run.MessageState(), BatchRun::kImageFailed);
        EXPECT_EQ(run.MessageText().utf8_string(),
                  "The file " + NamedUtf8("a.png") +
                      " was not written because its color profile cannot be written back into the file. The "
                      "original file is unchanged.");
        EXPECT_EQ(ReadBytes(a), aBefore);
        EXPECT_EQ(FilesIn(r.dir.Path()), (std::set<std::string>{"a.png", "b.png"})) << "no new file left beside it";
        EXPECT_EQ(run.Acknowledge(), BatchRun::Next::Step);
        ExpectNotWrittenNoteThenEnd(run, StepUntilStop(run), 2, {"a.png"});
        EXPECT_NE(ReadBytes(b), bBefore) << "the run went on";
        EXPECT_EQ(run.ImagesWritten(), 1);
        EXPECT_EQ(run.ExitStatus(), 1);
    }
}

// Names in Latin-1, which are no UTF-8: each file is written under its own bytes, checked for
// changes by them, and named in every message with U+FFFD for each such byte.
TEST_F(BatchRunTest, NamesThatAreNotUtf8AreWrittenUnderTheirBytesAndNamedInEveryMessage) {
    const std::string shown = "\xEF\xBF\xBD";  // U+FFFD
    BatchScene r;
    const std::string a = r.Add("caf\xe9.png", Container::Png, Gradient(40, 30, 3, 1));
    const std::string b = r.Add("\xe9t\xe9.png", Container::Png, Gradient(40, 30, 3, 1, 2));
    const std::string c = r.Add("na\xefve.png", Container::Png, Gradient(40, 30, 3, 1, 3));
    r.Choose("tlv3::ContrastOnly", 60);
    const BatchRun::Setup setup = r.Setup();
    r.Show(1);
    // Another program saves b after it was opened.
    Encode(b + ".saved", Container::Png, Gradient(44, 30, 3, 1, 7));
    ASSERT_EQ(::rename((b + ".saved").c_str(), b.c_str()), 0);
    const std::vector<uint8_t> aBefore = ReadBytes(a), edited = ReadBytes(b), cBefore = ReadBytes(c);
    r.faults.writeProtected = 1;
    BatchRun run(setup);
    run.Begin();

    // a: write-protected; Retry writes it.
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    EXPECT_EQ(run.MessageState(), BatchRun::kRetryOrSkip) << run.MessageText();
    EXPECT_EQ(run.MessageText().utf8_string(), MessageFor(kWriteProtectedKey, "caf" + shown + ".png"));
    EXPECT_EQ(run.Retry(), BatchRun::Next::Step);
    EXPECT_EQ(run.ImagesWritten(), 1) << run.MessageText();
    EXPECT_NE(ReadBytes(a), aBefore);

    // b: changed on disk, so kept.
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    EXPECT_EQ(run.MessageText().utf8_string(),
              MessageFor("@IPMHost.WarningsErrors.FileChangedOnDisk", shown + "t" + shown + ".png"));
    EXPECT_EQ(ReadBytes(b), edited);
    r.faults.failBeforeReplace = true;
    EXPECT_EQ(run.Acknowledge(), BatchRun::Next::Step);

    // c: its write fails.
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    EXPECT_EQ(run.MessageText().utf8_string(),
              MessageFor("@IPMHost.WarningsErrors.FileWriteFailed", "na" + shown + "ve.png"));
    EXPECT_EQ(ReadBytes(c), cBefore);
    ExpectNotWrittenNoteThenEnd(run, run.Acknowledge(), 3, {shown + "t" + shown + ".png", "na" + shown + "ve.png"});
    EXPECT_EQ(run.ImagesWritten(), 1);

    // Nothing was written beside them under another name.
    EXPECT_EQ(FilesIn(r.dir.Path()), (std::set<std::string>{"caf\xe9.png", "\xe9t\xe9.png", "na\xefve.png"}));
}

// On Linux only '/' separates a path: a backslash in a name, a Shift-JIS letter whose second
// byte is 0x5C (95 5C, the first letter of the Japanese word for "display") and a "%reason"
// in a name are all part of it. The write-protected question and the failure name the file
// whole, as the pane does.
TEST_F(BatchRunTest, ANameIsNamedWholeInTheQuestionAndInTheFailure) {
    const std::string shown = "\xEF\xBF\xBD";  // U+FFFD
    const struct {
        const char* file;
        std::string named;
    } cases[] = {
        {"old\\cut.png", "old\\cut.png"},
        {"\x95\x5c\x8e\xa6.png", shown + "\\" + shown + shown + ".png"},
        {"100%reasonable.png", "100%reasonable.png"},
    };
    BatchScene r;
    for (const auto& c : cases) r.Add(c.file, Container::Png, Gradient(40, 30, 3, 1));
    r.Choose("tlv3::ContrastOnly", 60);
    BatchRun run(r.Setup());
    run.Begin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        r.faults.writeProtected = 1;
        ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
        ASSERT_EQ(run.MessageState(), BatchRun::kRetryOrSkip) << run.MessageText();
        EXPECT_EQ(run.MessageText().utf8_string(), MessageFor(kWriteProtectedKey, c.named));
        r.faults.failBeforeReplace = true;
        ASSERT_EQ(run.Retry(), BatchRun::Next::WaitUser);
        ASSERT_EQ(run.MessageState(), BatchRun::kImageFailed) << run.MessageText();
        EXPECT_EQ(run.MessageText().utf8_string(), MessageFor(kWriteFailedKey, c.named));
        r.faults.failBeforeReplace = false;
        if (&c != &cases[2]) run.Acknowledge();
    }
    std::vector<std::string> named;
    for (const auto& c : cases) named.push_back(c.named);
    ExpectNotWrittenNoteThenEnd(run, run.Acknowledge(), 3, named);
}

// Photos in a folder made immutable (chattr +i, as root): each photo can be opened for
// writing, but no new file can be made beside it, so it cannot be replaced. The question
// says that of the folder, naming the photo and the folder, and keeps Retry and Skip: a
// skipped photo stays as it was, one retried once the folder is unlocked is written.
TEST_F(BatchRunTest, AnImmutableFolderIsNamedInTheQuestionAndRetryWritesOnceItIsUnlocked) {
    const std::string shown = "\xEF\xBF\xBD";  // U+FFFD
    BatchScene r;
    const std::string photos = r.dir.File("photos");
    ASSERT_EQ(::mkdir(photos.c_str(), 0755), 0);
    const std::string a = r.Add("photos/old\\cut.png", Container::Png, Gradient(40, 30, 3, 1));
    const std::string b = r.Add("photos/\x95\x5c\x8e\xa6.png", Container::Png, Gradient(40, 30, 3, 1, 4));
    r.Choose("tlv3::ContrastOnly", 60);
    const std::vector<uint8_t> aBefore = ReadBytes(a), bBefore = ReadBytes(b);
    Immutable locked(photos);
    if (!locked.Made()) GTEST_SKIP() << locked.Why();
    BatchRun run(r.Setup());
    run.Begin();
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    ASSERT_EQ(run.MessageState(), BatchRun::kRetryOrSkip) << run.MessageText();
    EXPECT_EQ(run.MessageText().utf8_string(), MessageFor(kFolderRefusesKey, "old\\cut.png", photos));
    EXPECT_EQ(run.Retry(), BatchRun::Next::WaitUser) << "still locked: asked again";
    EXPECT_EQ(run.MessageText().utf8_string(), MessageFor(kFolderRefusesKey, "old\\cut.png", photos));
    EXPECT_EQ(run.Skip(), BatchRun::Next::Step);
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    ASSERT_EQ(run.MessageState(), BatchRun::kRetryOrSkip) << run.MessageText();
    EXPECT_EQ(run.MessageText().utf8_string(),
              MessageFor(kFolderRefusesKey, shown + "\\" + shown + shown + ".png", photos));
    ASSERT_TRUE(locked.Clear()) << locked.Why();
    ExpectNotWrittenNoteThenEnd(run, run.Retry(), 2, {"old\\cut.png"});
    EXPECT_EQ(ReadBytes(a), aBefore) << "the skipped photo is as it was";
    EXPECT_NE(ReadBytes(b), bBefore) << "Retry wrote the photo";
    EXPECT_EQ(run.ImagesWritten(), 1);
    EXPECT_EQ(FilesIn(photos), (std::set<std::string>{"old\\cut.png", "\x95\x5c\x8e\xa6.png"})) << "no new file left";
}

// The photo's folder is locked while the new picture is written, after the new file was made
// in it: the rename over the photo and the removal of the new file are both refused. Whatever
// the answer, the run removes its own new file as soon as the folder lets it: at the Skip once
// the folder is unlocked; where the folder is still locked when the run would end, the run
// says where the file is and removes it at the OK once the folder allows it.
TEST_F(BatchRunTest, ANewFileTheFolderKeptIsRemovedAsSoonAsTheFolderLetsIt) {
    for (const bool unlockedBeforeSkip : {true, false}) {
        SCOPED_TRACE(unlockedBeforeSkip ? "unlocked, then Skip" : "Skip while still locked");
        BatchScene r;
        const std::string photos = r.dir.File("photos");
        ASSERT_EQ(::mkdir(photos.c_str(), 0755), 0);
        const std::string a = r.Add("photos/a.png", Container::Png, Gradient(40, 30, 3, 1));
        const std::string b = r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> aBefore = ReadBytes(a), bBefore = ReadBytes(b);
        std::optional<Immutable> locked;
        std::string newFile;
        r.faults.newFileMade = [&](const std::string& path) {  // on the saving thread, joined before it is read
            if (locked) return;
            newFile = path;
            locked.emplace(photos);
        };
        BatchRun run(r.Setup());
        run.Begin();
        ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
        ASSERT_TRUE(locked);
        if (!locked->Made()) GTEST_SKIP() << locked->Why();
        ASSERT_EQ(run.MessageState(), BatchRun::kRetryOrSkip) << run.MessageText();
        EXPECT_EQ(run.MessageText().utf8_string(), MessageFor(kFolderRefusesKey, "a.png", photos));
        const std::string newName = newFile.substr(newFile.rfind('/') + 1);
        EXPECT_EQ(newName.rfind(".a.png.tmp-", 0), 0u) << newName;
        EXPECT_EQ(FilesIn(photos), (std::set<std::string>{"a.png", newName})) << "the folder kept the new file";
        if (unlockedBeforeSkip) {
            ASSERT_TRUE(locked->Clear()) << locked->Why();
            EXPECT_EQ(run.Skip(), BatchRun::Next::Step);
            EXPECT_EQ(FilesIn(photos), (std::set<std::string>{"a.png"})) << "removed at the answer";
            ExpectNotWrittenNoteThenEnd(run, StepUntilStop(run), 2, {"a.png"});
        } else {
            EXPECT_EQ(run.Skip(), BatchRun::Next::Step);
            ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser) << "the run ends by saying where the file is";
            EXPECT_EQ(run.MessageState(), BatchRun::kLeftBehind);
            wxString said = Translate("@IPMHost.WarningsErrors.NewFileLeftBehind");
            said.Replace("%file", wxString::FromUTF8(NamedUtf8("a.png")));
            said.Replace("%folder", wxString::FromUTF8(NamedUtf8(photos)));
            said.Replace("%name", wxString::FromUTF8(NamedUtf8(newName)));
            EXPECT_EQ(run.MessageText(), said);
            EXPECT_EQ(BatchRun::AnswerOfKey(run.MessageState(), run.RetryMayWork(), false),
                      BatchRun::KeyAnswer::Acknowledge);
            EXPECT_NE(ReadBytes(b), bBefore) << "the next photo was written meanwhile";
            EXPECT_EQ(run.Step(), BatchRun::Next::WaitUser) << "only the user's OK goes on";
            ASSERT_TRUE(locked->Clear()) << locked->Why();
            ExpectNotWrittenNoteThenEnd(run, run.Acknowledge(), 2, {"a.png"});
        }
        EXPECT_EQ(FilesIn(photos), (std::set<std::string>{"a.png"})) << "no new file beside the photo";
        EXPECT_EQ(ReadBytes(a), aBefore) << "skipped";
        EXPECT_EQ(run.ImagesWritten(), 1);
    }
}

// Where the cache takes no note (its notes folder is a link to another folder), OK still writes
// every photo, and its end says once that a save stopped meanwhile would have left its hidden
// file beside its photo for good, naming where to look: each photo's folder, once.
TEST_F(BatchRunTest, ACacheThatTakesNoNoteIsSaidOnceAtTheEndNamingWhereToLook) {
    BatchScene r;
    const std::string cache = r.dir.File("cache"), elsewhere = r.dir.File("elsewhere");
    struct CacheScope {
        std::optional<std::string> old;
        explicit CacheScope(const std::string& cache) {
            if (const char* v = std::getenv("XDG_CACHE_HOME")) old = v;
            ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        }
        ~CacheScope() {
            if (old)
                ::setenv("XDG_CACHE_HOME", old->c_str(), 1);
            else
                ::unsetenv("XDG_CACHE_HOME");
        }
    } const scope(cache);
    ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((cache + "/talvane").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), (cache + "/talvane/new-files").c_str()), 0);
    const std::string photos = r.dir.File("photos"), more = r.dir.File("more");
    for (const std::string& folder : {photos, more}) ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    r.Add("photos/a.png", Container::Png, Gradient(40, 30, 3, 1));
    r.Add("more/b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
    r.Add("photos/c.png", Container::Png, Gradient(40, 30, 3, 1, 7));
    r.Choose("tlv3::ContrastOnly", 60);
    {
        BatchRun run(r.Setup());
        run.Begin();
        ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser) << "the end's note";
        EXPECT_EQ(run.ImagesWritten(), 3) << "every photo is written first";
        EXPECT_EQ(run.MessageState(), BatchRun::kLeftBehind);
        wxString said = Translate("@IPMHost.WarningsErrors.NewFilesNotNoted");
        said.Replace("%notes", wxString::FromUTF8(NamedUtf8(cache + "/talvane/new-files")));
        said.Replace("%reason", "it is not a folder of yours (a link, a file or another user's folder stands there)");
        said.Replace("%folder", wxString::FromUTF8(NamedUtf8(photos) + ", " + NamedUtf8(more)));
        EXPECT_EQ(run.MessageText(), said);
        EXPECT_EQ(BatchRun::AnswerOfKey(run.MessageState(), run.RetryMayWork(), false), BatchRun::KeyAnswer::Acknowledge);
        EXPECT_EQ(run.Acknowledge(), BatchRun::Next::End) << "said once: " << run.MessageText();
    }
    EXPECT_EQ(FilesIn(photos), (std::set<std::string>{"a.png", "c.png"}));
    EXPECT_EQ(FilesIn(elsewhere), std::set<std::string>()) << "no note went through the link";
}

// A run that left photos unwritten (skipped, or failed) ends with a note that says how many it
// wrote and names each it did not, on the screen and the terminal; the settings' note stays
// the very last. One photo written, and a run of one photo, are said as one.
TEST_F(BatchRunTest, ARunThatLeftPhotosUnwrittenSaysSoAtItsEndNamingThem) {
    struct Case {
        const char* what;
        int photos;
        int skipped;  // the first photos, skipped at their write-protected question
        std::string note;
        std::string line;  // the terminal's, with %a and %b for the photos' paths
        const char* a = "a.png";  // as the first photo was given
    };
    const Case cases[] = {
        {"both skipped", 2, 2,
         "No photo was written. Left unchanged:\n" + NamedUtf8("a.png") + "\n" + NamedUtf8("b.png"),
         "0 of 2 photos written; not written (each left as it was): %a, %b"},
        {"one skipped, one written", 2, 1,
         "1 of 2 photos was written. Not written (left unchanged):\n" + NamedUtf8("a.png"),
         "1 of 2 photos written; not written (left as it was): %a"},
        {"the one photo skipped", 1, 1, "No photo was written. Left unchanged:\n" + NamedUtf8("a.png"),
         "the photo was not written (left as it was): %a"},
        // Named by the path the system finds, not through the folders it was given by.
        {"a photo given through \"..\"", 2, 1,
         "1 of 2 photos was written. Not written (left unchanged):\n" + NamedUtf8("a.png"),
         "1 of 2 photos written; not written (left as it was): %a", "shoot/day/../../a.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchScene r;
        ASSERT_EQ(::mkdir(r.dir.File("shoot").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(r.dir.File("shoot/day").c_str(), 0755), 0);
        const std::string given = r.Add(c.a, Container::Png, Gradient(40, 30, 3, 1));
        const std::string a = given == r.dir.File("a.png") ? given : std::filesystem::canonical(given).string();
        const std::string b = c.photos > 1 ? r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 4)) : "";
        r.Choose("tlv3::ContrastOnly", 60);
        BatchRun::Setup setup = r.Setup();
        setup.lastNote = "The settings could not be saved.";
        BatchRun run(setup);
        run.Begin();
        r.faults.writeProtected = c.skipped;
        BatchRun::Next n = StepUntilStop(run);
        while (n == BatchRun::Next::WaitUser && run.MessageState() == BatchRun::kRetryOrSkip)
            if ((n = run.Skip()) == BatchRun::Next::Step) n = StepUntilStop(run);
        ASSERT_EQ(n, BatchRun::Next::WaitUser) << "the run ends with its notes";
        EXPECT_EQ(run.MessageState(), BatchRun::kLeftBehind);
        EXPECT_EQ(run.MessageText().utf8_string(), c.note);
        std::string line = c.line;
        line.replace(line.find("%a"), 2, a);
        if (const size_t at = line.find("%b"); at != std::string::npos) line.replace(at, 2, b);
        EXPECT_NE(r.terminal.str().find("talvane: " + line + "\n"), std::string::npos) << r.terminal.str();
        EXPECT_EQ(run.Acknowledge(), BatchRun::Next::WaitUser) << "the settings' note comes last";
        EXPECT_EQ(run.MessageText(), setup.lastNote);
        EXPECT_EQ(run.Acknowledge(), BatchRun::Next::End);
        EXPECT_EQ(run.ExitStatus(), 1);
    }
}

// The settings that OK could not save are the run's last word, once its photos are written.
TEST_F(BatchRunTest, ANoteFromTheWindowIsSaidLastOnceThePhotosAreWritten) {
    BatchScene r;
    r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
    r.Choose("tlv3::ContrastOnly", 60);
    BatchRun::Setup setup = r.Setup();
    setup.lastNote = "The settings could not be saved.";
    BatchRun run(setup);
    run.Begin();
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
    EXPECT_EQ(run.ImagesWritten(), 2);
    EXPECT_EQ(run.MessageState(), BatchRun::kLeftBehind);
    EXPECT_EQ(run.MessageText(), setup.lastNote);
    EXPECT_EQ(BatchRun::AnswerOfKey(run.MessageState(), run.RetryMayWork(), false), BatchRun::KeyAnswer::Acknowledge);
    EXPECT_EQ(run.Acknowledge(), BatchRun::Next::End) << "said once";
}

// A run of two photos whose first one's folder is locked once its new file exists (as a user
// might while the picture is written): the rename over the photo and the removal of the new
// file are refused, and the run asks Retry or Skip with that new file kept in the folder.
struct KeptNewFileRun {
    BatchScene r;
    std::string photos = r.dir.File("photos"), a, b, newFile, newName;
    std::vector<uint8_t> aBefore;
    std::optional<Immutable> locked;
    std::optional<BatchRun> run;

    // Runs to the question; false (with the test failed or Why() set) where it was not reached.
    bool Start() {
        EXPECT_EQ(::mkdir(photos.c_str(), 0755), 0);
        a = r.Add("photos/a.png", Container::Png, Gradient(40, 30, 3, 1));
        b = r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
        r.Choose("tlv3::ContrastOnly", 60);
        aBefore = ReadBytes(a);
        r.faults.newFileMade = [this](const std::string& path) {  // on the saving thread, joined before it is read
            if (locked) return;
            newFile = path;
            locked.emplace(photos);
        };
        run.emplace(r.Setup());
        run->Begin();
        if (StepUntilStop(*run) != BatchRun::Next::WaitUser || !locked) {
            ADD_FAILURE() << "the run did not stop at a locked folder: " << run->MessageText();
            return false;
        }
        if (!locked->Made()) return false;
        EXPECT_EQ(run->MessageState(), BatchRun::kRetryOrSkip) << run->MessageText();
        newName = newFile.substr(newFile.rfind('/') + 1);
        EXPECT_EQ(FilesIn(photos), (std::set<std::string>{"a.png", newName})) << "the folder kept the new file";
        return run->MessageState() == BatchRun::kRetryOrSkip;
    }
    std::string Why() const { return locked ? locked->Why() : std::string(); }
};

// Another file takes the kept new file's name (a file of the user's saved over it) before
// Retry: it is not the run's to remove, and it stays while the photo is written.
TEST_F(BatchRunTest, AFileThatTookAKeptNewFilesNameSurvivesRetry) {
    KeptNewFileRun k;
    if (!k.Start()) {
        if (!HasFailure()) GTEST_SKIP() << k.Why();
        return;
    }
    ASSERT_TRUE(k.locked->Clear()) << k.Why();
    WriteBytes(k.photos + "/other", {'x'});
    ASSERT_EQ(::rename((k.photos + "/other").c_str(), k.newFile.c_str()), 0);
    EXPECT_EQ(k.run->Retry(), BatchRun::Next::Step) << k.run->MessageText();
    EXPECT_EQ(StepUntilStop(*k.run), BatchRun::Next::End) << k.run->MessageText();
    EXPECT_EQ(ReadBytes(k.newFile), (std::vector<uint8_t>{'x'})) << "the file that took the name";
    EXPECT_EQ(FilesIn(k.photos), (std::set<std::string>{"a.png", k.newName}));
    EXPECT_NE(ReadBytes(k.a), k.aBefore) << "Retry wrote the photo";
    EXPECT_EQ(k.run->ImagesWritten(), 2);
}

// The kept new file's folder is moved, and a link to another folder put in its place, while
// the run asks: the note at the end names the folder where the file is now, and the OK removes
// it there once the folder lets it. A file renamed as well cannot be found: the note says so,
// naming where it was made, and the file stays.
TEST_F(BatchRunTest, AKeptNewFileWhoseFolderWasMovedIsNamedWhereItIsNow) {
    for (const bool renamedToo : {false, true}) {
        SCOPED_TRACE(renamedToo ? "the file was renamed as well" : "only the folder was moved");
        KeptNewFileRun k;
        if (!k.Start()) {
            if (!HasFailure()) GTEST_SKIP() << k.Why();
            return;
        }
        const std::string moved = k.r.dir.File("moved away"), elsewhere = k.r.dir.File("elsewhere");
        ASSERT_TRUE(k.locked->Clear()) << k.Why();
        ASSERT_EQ(::rename(k.photos.c_str(), moved.c_str()), 0);
        ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
        ASSERT_EQ(::symlink(elsewhere.c_str(), k.photos.c_str()), 0);
        if (renamedToo) {
            ASSERT_EQ(::rename((moved + "/" + k.newName).c_str(), (moved + "/by hand").c_str()), 0);
        }
        Immutable lockedThere(moved);
        ASSERT_TRUE(lockedThere.Made()) << lockedThere.Why();
        EXPECT_EQ(k.run->Skip(), BatchRun::Next::Step);
        ASSERT_EQ(StepUntilStop(*k.run), BatchRun::Next::WaitUser) << "the run ends by saying where the file is";
        EXPECT_EQ(k.run->MessageState(), BatchRun::kLeftBehind);
        wxString said = Translate(renamedToo ? "@IPMHost.WarningsErrors.NewFileLeftBehindNotFound"
                                             : "@IPMHost.WarningsErrors.NewFileLeftBehind");
        said.Replace("%file", tlv::test::Named("a.png"));
        said.Replace("%folder", tlv::test::Named(wxString::FromUTF8(renamedToo ? k.photos : moved)));
        said.Replace("%name", tlv::test::Named(wxString::FromUTF8(k.newName)));
        EXPECT_EQ(k.run->MessageText(), said);
        ASSERT_TRUE(lockedThere.Clear()) << lockedThere.Why();
        ExpectNotWrittenNoteThenEnd(*k.run, k.run->Acknowledge(), 2, {"a.png"});
        EXPECT_EQ(FilesIn(moved), renamedToo ? (std::set<std::string>{"a.png", "by hand"}) : (std::set<std::string>{"a.png"}))
            << "removed where it is now";
        EXPECT_EQ(ReadBytes(moved + "/a.png"), k.aBefore) << "skipped";
        EXPECT_TRUE(FilesIn(elsewhere).empty());
        EXPECT_EQ(k.run->ImagesWritten(), 1);
    }
}

// Another user's photo in a shared folder (mode 1777, as /tmp), writable by everyone (666):
// the user may write the photo and create files beside it, but the sticky rule lets only the
// photo's owner replace it there. The question says so, and that Retry cannot succeed until
// that changes, instead of asking for a right to create files the user has; nothing is
// written, and no new file is left in the folder.
TEST_F(BatchRunTest, AnotherUsersPhotoInASharedFolderIsSaidToBeItsOwnersToReplace) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's photo is made by root, then the run drops to nobody";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string photo = shared + "/a.png";
    Encode(photo, Container::Png, Gradient(40, 30, 3, 1));
    ASSERT_EQ(::chmod(photo.c_str(), 0666), 0);
    const std::vector<uint8_t> before = ReadBytes(photo);
    const std::string failures = AsUnprivileged([&] {
        ChildChecks c;
        BatchScene r;
        c.Expect(r.images->AddImage(photo) == LoadAdded, "the photo opens");
        r.Choose("tlv3::ContrastOnly", 60);
        BatchRun run(r.Setup());
        run.Begin();
        c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "the run asks");
        c.Expect(run.MessageState() == BatchRun::kRetryOrSkip, "Retry or Skip: " + run.MessageText().utf8_string());
        const std::string owners = MessageFor("@IPMHost.WarningsErrors.OnlyOwnerMayReplace", "a.png", shared);
        c.Expect(run.MessageText().utf8_string() == owners, "the owner's words: " + run.MessageText().utf8_string());
        c.Expect(!run.RetryMayWork(), "the words say Retry cannot succeed: the ring is on Skip");
        c.Expect(run.Retry() == BatchRun::Next::WaitUser, "Retry asks again");
        c.Expect(run.MessageText().utf8_string() == owners, "the same words: " + run.MessageText().utf8_string());
        c.Expect(run.Skip() == BatchRun::Next::WaitUser, "Skip ends the run with its note");
        c.Expect(run.MessageText().utf8_string() == NotWrittenNote(0, 1, {"a.png"}),
                 "the note: " + run.MessageText().utf8_string());
        c.Expect(run.Acknowledge() == BatchRun::Next::End, "its OK ends the run");
        c.Expect(run.ImagesWritten() == 0, "nothing written");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
    EXPECT_EQ(ReadBytes(photo), before);
    EXPECT_EQ(FilesIn(shared), (std::set<std::string>{"a.png"})) << "no new file in the shared folder";
}

TEST_F(BatchRunTest, OwnerModeAttributesAndAclOfAnOriginalAreKeptAfterOk) {
    for (const char* tool : {"setfattr", "getfattr", "setfacl", "getfacl"})
        ASSERT_TRUE(HaveTool(tool)) << tool << ": scripts/install-deps.sh installs it";
    BatchScene r;
    const std::string a = r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    r.Choose("tlv3::ContrastOnly", 60);
    ASSERT_EQ(std::system(("setfattr -n user.xdg.tags -v 'harbour,dawn' '" + a + "'").c_str()), 0);
    ASSERT_EQ(std::system(("setfacl -m u:nobody:r '" + a + "'").c_str()), 0);
    ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(a.c_str(), kNobody, kNogroup), 0);
    }
    auto attributes = [&] {
        return RunTool("getfattr --absolute-names -d -m 'user\\.' '" + a + "' 2>&1") +
               RunTool("getfacl --absolute-names -p '" + a + "' 2>&1") + RunTool("stat -c '%a %U %G' '" + a + "'");
    };
    const std::string before = attributes();
    ASSERT_NE(before.find("user.xdg.tags=\"harbour,dawn\""), std::string::npos) << before;
    ASSERT_NE(before.find("user:nobody:r--"), std::string::npos) << before;
    ASSERT_NE(before.find(root ? "640 nobody nogroup" : "640 "), std::string::npos) << before;
    const std::vector<uint8_t> pixels = ReadBytes(a);
    BatchRun run(r.Setup());
    run.Begin();
    ASSERT_EQ(StepUntilStop(run), BatchRun::Next::End) << run.MessageText();
    EXPECT_EQ(run.ImagesWritten(), 1);
    EXPECT_NE(ReadBytes(a), pixels);
    EXPECT_EQ(attributes(), before);
}

// A thread that cannot start (the system is out of them) ends its image with a message and
// the run goes on; only the thumbnail, made on the saving thread instead, needs none.
TEST_F(BatchRunTest, AThreadThatCannotStartEndsItsImageWithAMessage) {
    struct Case {
        const char* what;
        // Thread starts that succeed (three workers, then per image a saver and for the
        // JPEG a thumbnail), then how many fail (-1: all).
        int allowed, failing;
        bool aWritten, bWritten;
    };
    const Case cases[] = {
        {"no worker at all", 0, -1, false, false},
        {"one worker of three", 1, 1, true, true},
        {"no saving thread for the first image", 3, 1, false, true},
        {"no thumbnail thread", 4, 1, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BatchScene r;
        const std::string a = r.Add("a.jpg", Container::Jpeg, Smooth(200, 150, 3));
        const std::string b = r.Add("b.png", Container::Png, Gradient(40, 30, 3, 1));
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> aBefore = ReadBytes(a), bBefore = ReadBytes(b);
        ThreadStartFaults threads;
        threads.allowed = k.allowed;
        threads.failing = k.failing;
        r.faults.threads = &threads;
        BatchRun run(r.Setup());
        run.Begin();
        for (const auto& [name, written] : {std::pair{std::string("a.jpg"), k.aWritten}, {"b.png", k.bWritten}}) {
            const BatchRun::Next n = StepUntilStop(run);
            if (written) continue;
            ASSERT_EQ(n, BatchRun::Next::WaitUser) << name;
            EXPECT_EQ(run.MessageText().utf8_string(), MessageFor("@IPMHost.WarningsErrors.NoThreadForImage", name));
            run.Acknowledge();
        }
        std::vector<std::string> notWritten;
        if (!k.aWritten) notWritten.push_back("a.jpg");
        if (!k.bWritten) notWritten.push_back("b.png");
        if (notWritten.empty())
            EXPECT_EQ(StepUntilStop(run), BatchRun::Next::End);
        else
            ExpectNotWrittenNoteThenEnd(run, StepUntilStop(run), 2, notWritten);
        EXPECT_EQ(run.ImagesWritten(), int(k.aWritten) + int(k.bWritten));
        EXPECT_EQ(ReadBytes(a) != aBefore, k.aWritten);
        EXPECT_EQ(ReadBytes(b) != bBefore, k.bWritten);
        if (k.aWritten) {
            EXPECT_EQ(ExifThumbnailSize(a), std::make_pair(160, 120));
        }
    }
}

// A photo whose memory cannot be had at one step of the run (its decode beside the pool, its
// tiles, its save) is named with the memory reason and left as it is, and the run goes on
// to write the next photo, whose steps need less.
TEST_F(BatchRunTest, AnImageWhoseMemoryCannotBeHadIsNamedAndTheRunGoesOn) {
    const std::string kUnreadable =
        "The file " + NamedUtf8("big.jpg") +
        " could not be read: it is too big, or there is not enough memory. It was left as it is.";
    const std::string kNoMemory = MessageFor("@IPMHost.WarningsErrors.NoMemoryForImage", "big.jpg");
    struct Case {
        const char* what;
        std::size_t refuseAbove;
        bool atRetry;  // refused only when the save is tried again (after a write-protected answer)
        const std::string& message;
    };
    // big.jpg decodes into 1,200,000 bytes of planes beside the pool; its tiles take blocks of
    // 2 MiB; its save reads its file back through blocks of 256 KB.
    const Case cases[] = {
        {"its decode", 1000000, false, kUnreadable},
        {"its tiles", 1500000, false, kNoMemory},
        {"its save", 200000, true, kNoMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BatchScene r;
        const std::string big = r.Add("big.jpg", Container::Jpeg, Smooth(4000, 100, 3));
        const std::string small = r.Add("small.png", Container::Png, Gradient(40, 30, 3, 1));
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> bigBefore = ReadBytes(big), smallBefore = ReadBytes(small);
        r.faults.writeProtected = c.atRetry ? 1 : 0;
        BatchRun run(r.Setup());
        run.Begin();
        BatchRun::Next n = BatchRun::Next::Step;
        if (c.atRetry) {
            ASSERT_EQ(StepUntilStop(run), BatchRun::Next::WaitUser);
            ASSERT_EQ(run.MessageState(), BatchRun::kRetryOrSkip);
            const tlv::test::RefuseAllocationsAbove refuse(c.refuseAbove);
            n = run.Retry();
        } else {
            const tlv::test::RefuseAllocationsAbove refuse(c.refuseAbove);
            n = StepUntilStop(run);
        }
        ASSERT_EQ(n, BatchRun::Next::WaitUser);
        EXPECT_EQ(run.MessageState(), BatchRun::kImageFailed);
        EXPECT_EQ(run.MessageText().utf8_string(), c.message);
        EXPECT_EQ(ReadBytes(big), bigBefore);
        EXPECT_EQ(run.Acknowledge(), BatchRun::Next::Step);
        ExpectNotWrittenNoteThenEnd(run, StepUntilStop(run), 2, {"big.jpg"});
        EXPECT_NE(ReadBytes(small), smallBefore) << "the next photo is written";
        EXPECT_EQ(ReadBytes(big), bigBefore);
    }
}

// Retry and Skip on real refusals: a read-only file and folder for a user without root's
// rights (the run is a child process that becomes nobody when the tests run as root), and a
// folder on a read-only mount.
std::string RefusedByPermissions() {
    ChildChecks c;
    BatchScene r;
    // A cache of its own, where the new files' notes can be written: nobody may not write root's.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const std::optional<std::string> oldCache = cache ? std::optional<std::string>(cache) : std::nullopt;
    ::setenv("XDG_CACHE_HOME", r.dir.File("cache").c_str(), 1);
    ::mkdir(r.dir.File("locked").c_str(), 0755);
    const std::string a = r.Add("a.png", Container::Png, Gradient(40, 30, 3, 1));
    const std::string b = r.Add("locked/b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
    r.Choose("tlv3::ContrastOnly", 60);
    const std::vector<uint8_t> aBefore = ReadBytes(a), bBefore = ReadBytes(b);
    ::chmod(a.c_str(), 0444);
    ::chmod(r.dir.File("locked").c_str(), 0555);
    BatchRun run(r.Setup());
    run.Begin();
    c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "a read-only file asks");
    c.Expect(run.MessageState() == BatchRun::kRetryOrSkip, "write-protected: " + run.MessageText().utf8_string());
    c.Expect(run.MessageText().utf8_string() == MessageFor(kWriteProtectedKey, "a.png"),
             "the file's own words: " + run.MessageText().utf8_string());
    c.Expect(ReadBytes(a) == aBefore, "the read-only file changed");
    ::chmod(a.c_str(), 0644);
    c.Expect(run.Retry() == BatchRun::Next::Step, "Retry goes on");
    c.Expect(ReadBytes(a) != aBefore, "Retry wrote the file once it could be written");
    c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "a read-only folder asks");
    c.Expect(run.MessageState() == BatchRun::kRetryOrSkip, "write-protected: " + run.MessageText().utf8_string());
    c.Expect(run.MessageText().utf8_string() == MessageFor(kFolderRefusesKey, "b.png", r.dir.File("locked")),
             "the folder's words: " + run.MessageText().utf8_string());
    c.Expect(run.Skip() == BatchRun::Next::WaitUser, "Skip ends the run with its note");
    c.Expect(run.MessageText().utf8_string() == NotWrittenNote(1, 2, {"b.png"}),
             "the note: " + run.MessageText().utf8_string());
    c.Expect(run.Acknowledge() == BatchRun::Next::End, "its OK ends the run");
    c.Expect(ReadBytes(b) == bBefore, "the skipped file changed");
    c.Expect(run.ImagesWritten() == 1, "one image written");
    if (oldCache)
        ::setenv("XDG_CACHE_HOME", oldCache->c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    return c.failures;
}

TEST_F(BatchRunTest, AReadOnlyFileAndFolderAskRetryOrSkip) {
    EXPECT_EQ(AsUnprivileged(RefusedByPermissions), "");
}

TEST_F(BatchRunTest, AReadOnlyMountAsksRetryOrSkip) {
    if (!CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    const std::string failures = InChild([] {
        ChildChecks c;
        BatchScene r;
        const std::string photos = r.dir.File("photos");
        ::mkdir(photos.c_str(), 0755);
        const std::string a = r.Add("photos/a.png", Container::Png, Gradient(40, 30, 3, 1));
        const std::string b = r.Add("photos/b.png", Container::Png, Gradient(40, 30, 3, 1, 4));
        r.Choose("tlv3::ContrastOnly", 60);
        const std::vector<uint8_t> aBefore = ReadBytes(a), bBefore = ReadBytes(b);
        std::string why;
        if (!MountReadOnlyPrivately(photos, &why)) return why;
        BatchRun run(r.Setup());
        run.Begin();
        c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "a read-only mount asks");
        c.Expect(run.MessageState() == BatchRun::kRetryOrSkip, "write-protected: " + run.MessageText().utf8_string());
        c.Expect(run.MessageText().utf8_string() == RefusedMessage("a.png", photos, kReadOnly),
                 "the read-only disk named alone: " + run.MessageText().utf8_string());
        c.Expect(run.Skip() == BatchRun::Next::Step, "Skip goes on");
        c.Expect(ReadBytes(a) == aBefore, "the skipped file changed");
        c.Expect(StepUntilStop(run) == BatchRun::Next::WaitUser, "the next one asks too");
        c.Expect(RemountWritable(photos), "remount");
        c.Expect(run.Retry() == BatchRun::Next::WaitUser, "Retry on a writable mount writes, and the run ends");
        c.Expect(run.MessageText().utf8_string() == NotWrittenNote(1, 2, {"a.png"}),
                 "the note: " + run.MessageText().utf8_string());
        c.Expect(ReadBytes(b) != bBefore, "Retry wrote the file");
        c.Expect(run.ImagesWritten() == 1, "one image written");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
}

// Under a message with no button ringed, Return answers the button the ring starts on (Skip
// where Retry cannot succeed) and Escape the one that changes nothing; while the run flows
// neither interrupts it.
// A size in the user's words: whole kilobytes, then tenths, then whole units; rounded up for
// a room to make, down for what a disk or a limit holds, and then below a kilobyte in bytes;
// in the units of the user's language.
TEST_F(BatchRunTest, SizesAreSaidInKilobytesThenTenthsThenWholeUnits) {
    struct Case {
        uint64_t bytes;
        Rounding rounding;
        const char* text;
    };
    const Case cases[] = {
        {0, Rounding::Down, "0 bytes"},  // a limit of nothing at all
        {1, Rounding::Down, "1 byte"},
        {2, Rounding::Down, "2 bytes"},
        {1, Rounding::Up, "1 kB"},
        {999, Rounding::Down, "999 bytes"},
        {1000, Rounding::Up, "1 kB"},
        {1001, Rounding::Up, "2 kB"},
        {999000, Rounding::Up, "999 kB"},
        {999001, Rounding::Up, "1.0 MB"},
        {1000, Rounding::Down, "1 kB"},
        {999999, Rounding::Down, "999 kB"},
        {1000001, Rounding::Up, "1.1 MB"},
        {5250000, Rounding::Up, "5.3 MB"},
        {2097152, Rounding::Up, "2.1 MB"},
        {2097152, Rounding::Down, "2.0 MB"},
        {9900001, Rounding::Up, "10 MB"},
        {12000000, Rounding::Down, "12 MB"},
        {999000001, Rounding::Up, "1.0 GB"},
        {1234567890, Rounding::Up, "1.3 GB"},
        {123456789012, Rounding::Up, "124 GB"},
    };
    for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes, c.rounding), c.text) << c.bytes;
    FreeLocalization();
    InitLocalization("fr", "fr", true);
    LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
    EXPECT_EQ(SizeText(5250000), "5.3 Mo");
    EXPECT_EQ(SizeText(1001), "2 ko");
    // French counts none as one ("0 octet"), and more as many.
    EXPECT_EQ(SizeText(0, Rounding::Down), "0 octet");
    EXPECT_EQ(SizeText(1, Rounding::Down), "1 octet");
    EXPECT_EQ(SizeText(2, Rounding::Down), "2 octets");
    // The terminal's words are English whatever the window's language.
    EXPECT_EQ(SizeText(5250000, Rounding::Up, TerminalText), "5.3 MB");
    EXPECT_EQ(SizeText(0, Rounding::Down, TerminalText), "0 bytes");
    EXPECT_EQ(SizeText(1, Rounding::Down, TerminalText), "1 byte");
}

TEST(BatchRunKeys, ReturnAndEscapeUnderEachMessage) {
    using K = BatchRun::KeyAnswer;
    struct Case {
        int state;
        bool retryMayWork;
        K onReturn, onEscape;
    } cases[] = {
        {BatchRun::kNoMessage, true, K::None, K::None},
        {BatchRun::kImageFailed, true, K::Acknowledge, K::Acknowledge},
        {BatchRun::kRetryOrSkip, true, K::Retry, K::Skip},
        {BatchRun::kRetryOrSkip, false, K::Skip, K::Skip},
        {BatchRun::kLeftBehind, true, K::Acknowledge, K::Acknowledge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << (c.retryMayWork ? "" : ", Retry cannot succeed"));
        EXPECT_EQ(BatchRun::AnswerOfKey(c.state, c.retryMayWork, false), c.onReturn);
        EXPECT_EQ(BatchRun::AnswerOfKey(c.state, c.retryMayWork, true), c.onEscape);
    }
}

// The batch dialog's parts, laid out from the size it asks for.
TEST(ProgressDialogLayout, PartsSitWhereTheDesignPutsThemAndTheDialogHoldsThem) {
    namespace L = progresslayout;
    const L::Parts parts{150, wxSize(40, 22), wxSize(60, 22)};
    EXPECT_EQ(L::Width(parts), 330);
    EXPECT_EQ(L::Height(parts, 0), 102);
    // Without a message: the bar 42 above the bottom, the margins 23 each side.
    const L::Layout plain = L::Place(wxSize(330, 102), parts, false, 0);
    EXPECT_EQ(plain.bar, wxRect(23, 60, 284, 19));
    // With a two-line message of 26 pixels: 102 + 26 + 22 + 20 high; the bar stays put.
    const int H = L::Height(parts, 26);
    EXPECT_EQ(H, 170);
    const L::Layout m = L::Place(wxSize(330, H), parts, true, 26);
    EXPECT_EQ(m.retry, wxRect(247, 125, 60, 22));
    EXPECT_EQ(m.skip, wxRect(172, 125, 60, 22));
    EXPECT_EQ(m.ok, wxRect(267, 125, 40, 22));
    EXPECT_EQ(m.message, wxRect(23, 89, 284, 26));
    EXPECT_EQ(m.bar, wxRect(23, 60, 284, 19));
    EXPECT_EQ(m.wrap, 284);
    for (const wxRect& r : {m.retry, m.skip, m.ok, m.message, m.bar}) EXPECT_TRUE(wxRect(0, 0, 330, H).Contains(r));
    // A longer progress line or wider buttons widen the dialog; nothing narrows it.
    EXPECT_EQ(L::Width({400, wxSize(40, 22), wxSize(60, 22)}), 446);
    EXPECT_EQ(L::Width({150, wxSize(40, 22), wxSize(150, 22)}), 361);
    EXPECT_EQ(L::Width({0, wxSize(), wxSize()}), 330);
    // The highest message a screen holds: the dialog with it is the screen's height, and a
    // pixel more would not fit; a screen too low for any message holds none.
    EXPECT_EQ(L::MessageRoom(parts, 768), 768 - 144);
    EXPECT_EQ(L::Height(parts, L::MessageRoom(parts, 768)), 768);
    EXPECT_EQ(L::MessageRoom(parts, 100), 0);
}

}  // namespace
