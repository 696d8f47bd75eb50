// The real program where the disk refuses the photos OK writes: a full disk (a 2 MB tmpfs,
// filled after the photo, in a mount namespace of the program's own) asks Retry or Skip and
// names the full disk and the room the photo takes; after too little room is made it asks
// again, and Retry writes the photo once enough is made; a disk too small for the photo beside
// its new copy says that no room made there helps and offers Skip alone; photos on a read-only
// disk (a read-only bind mount, likewise) that are skipped are named at the run's end as not
// written. Root only (CI runs as root): elsewhere the tests say why they are skipped.
#include "IPMHost/OwnFileMessages.h"
#include "SampleImages.h"
#include "Starts.h"
#include "controls/Localization.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

using namespace e2e_starts;

// The batch dialog's OK (the main window's shares its id) and Retry. Escape answers Skip.
constexpr char kOk[] = "#5100";
constexpr char kRetry[] = "#5116";

// Mounts a tmpfs of $4 bytes over $1, copies the photo $2 onto it, with $5 "fill" fills it (a
// page first, then the rest) and runs the program (the rest); then copies the photo from the
// small disk to $3 and lists the disk into $3.listing, so the test sees both once the disk has
// gone with the namespace. 125: no disk could be made.
constexpr char kSmallDisk[] =
    "mount -t tmpfs -o size=$4,mode=0755 tmpfs \"$1\" || exit 125; cp \"$2\" \"$1/\" || exit 125; "
    "if [ \"$5\" = fill ]; then head -c 4096 /dev/zero > \"$1/page\"; cat /dev/zero > \"$1/filler\" 2>/dev/null; fi; "
    "disk=$1; out=$3; shift 5; \"$@\"; status=$?; "
    "cp \"$disk\"/*.jpg \"$out\"; ls -A \"$disk\" > \"$out.listing\"; exit $status";

// Makes $1 a read-only bind mount of itself and becomes the program (the rest). 125: no mount.
constexpr char kReadOnly[] =
    "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" \"$1\" || exit 125; shift; exec \"$@\"";

class WriteFailures : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        InitLocalization("en", "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        if (!fixtures::CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
        MakeFolders(dir_);
    }
    void TearDown() override { FreeLocalization(); }

    // The program's environment: its log, and a step limit the size of the test's guard.
    std::vector<std::string> Environment(const std::string& script) const {
        return {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + dir_.File("driver.log"),
                "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())};
    }
    std::string Log(const Started& s) const { return s.Output() + "\ndriver log:\n" + Text(dir_.File("driver.log")); }

    fixtures::TempDir dir_;
};

// The run's question for `file` in `folder` that the disk refused for `error`, as it reads
// (its names without the marks that set them apart, as the driver logs a label); `room` for
// the room the remedy names.
std::string Question(const std::string& file, const std::string& folder, const char* reason, const char* remedy,
                     const wxString& room = wxString()) {
    return FillPlaceholders(Translate("@IPMHost.WarningsErrors.FileNotWrittenRetry"),
                            {{"%file", wxString::FromUTF8(file)},
                             {"%folder", wxString::FromUTF8(folder)},
                             {"%reason", Translate(reason)},
                             {"%remedy", FillPlaceholders(Translate(remedy), {{"%size", room}})}})
        .utf8_string();
}

// What the driver's waittext step can wait for: the text up to its first ';' (the script's
// separator).
std::string Waitable(const std::string& text) { return text.substr(0, text.find(';')); }

// The text as a label's line in the driver's log: line breaks read as blanks.
std::string AsLogged(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

TEST_F(WriteFailures, AFullDiskAsksRetryOrSkipAndRetryWritesThePhotoOnceThereIsRoom) {
    const samples::Sample sample = samples::SmallSet()[0];  // harbour.jpg, a camera's JPEG
    ASSERT_EQ(samples::Write(sample, dir_.File("tmp")), "");
    const std::string original = dir_.File("tmp/" + sample.name), disk = dir_.File("photos");
    const std::string photo = disk + "/" + sample.name, out = dir_.File("written.jpg");
    // Up to the room it names, which the test knows once the photo is written.
    const std::string asking = Waitable(Question(sample.name, disk, "@IPMHost.WarningsErrors.WriteReason.NoSpace",
                                                 "@IPMHost.WarningsErrors.WriteRemedy.NoSpaceNeeds"));
    const std::string askedFirst = asking.substr(0, asking.find("Writing the photo"));
    const std::string asked = dir_.File("asked"), tooLittle = dir_.File("too-little"), roomMade = dir_.File("room-made");
    // The second Retry is pressed a little to the left of the first: a press at the same spot
    // this soon after is the toolkit's double click, which the program's buttons ignore.
    const std::string script = "wait IPMHostDialog; waitshown; filter tlv3::ContrastOnly; enabled " + std::string(kOk) +
                               "; click " + kOk + "; waittext Progress " + askedFirst +
                               "; shot Progress write-failed-full-disk; touch " + asked + "; waitfile " + tooLittle +
                               "; click " + kRetry + "; waitfile " + roomMade + "; waittext Progress " + askedFirst +
                               "; shot Progress asked-again; click " + kRetry + " 0.3 0.5";
    Started started(dir_, "/usr/bin/unshare",
                    {"-m", "--", "/bin/sh", "-c", kSmallDisk, "sh", disk, original, out, "2m", "fill", TLV_DRIVEN, photo},
                    dir_.File("output.txt"), Environment(script));
    ASSERT_TRUE(Until([&] { return fs::exists(asked) || started.Ended(); })) << Log(started);
    if (started.Ended() && started.status() == 125) GTEST_SKIP() << "no tmpfs could be mounted: " << started.Output();
    ASSERT_FALSE(started.Ended()) << "the run did not ask\n" << Log(started);
    const std::string failed = "talvane: could not write " + photo + ": " + std::strerror(ENOSPC) + "; it is left as it was\n";
    EXPECT_NE(started.Output().find(failed), std::string::npos) << started.Output();
    // Too little room is made (a page), as the program sees it: Retry asks again.
    const std::string root = "/proc/" + std::to_string(started.pid()) + "/root" + disk;
    ASSERT_EQ(::unlink((root + "/page").c_str()), 0) << root << ": " << std::strerror(errno);
    fixtures::WriteBytes(tooLittle, {'\n'});
    ASSERT_TRUE(Until([&] { return started.Output().find(failed + failed) != std::string::npos || started.Ended(); }))
        << Log(started);
    ASSERT_FALSE(started.Ended()) << "the run did not ask again\n" << Log(started);
    // Then enough.
    ASSERT_EQ(::unlink((root + "/filler").c_str()), 0) << root << ": " << std::strerror(errno);
    fixtures::WriteBytes(roomMade, {'\n'});
    ASSERT_TRUE(Until([&] { return started.Ended(); })) << "the run did not end\n" << Log(started);
    EXPECT_EQ(started.status(), 0) << "every photo written\n" << Log(started);
    EXPECT_NE(fixtures::ReadBytes(out), fixtures::ReadBytes(original)) << "Retry wrote the photo";
    EXPECT_NE(fixtures::RunTool("identify -format '%w %h' '" + out + "'"), "") << "it reads as a picture";
    EXPECT_EQ(Text(out + ".listing"), sample.name + "\n") << "no new file left on the disk";
    // The question named the room the photo took, whole, with Retry and Skip, both times.
    const std::string question = Question(sample.name, disk, "@IPMHost.WarningsErrors.WriteReason.NoSpace",
                                          "@IPMHost.WarningsErrors.WriteRemedy.NoSpaceNeeds",
                                          SizeText(fixtures::ReadBytes(out).size()));
    const std::string log = Text(dir_.File("driver.log"));
    const size_t first = log.find(question);
    EXPECT_NE(first, std::string::npos) << "the whole question\n" << question << "\n" << log;
    EXPECT_NE(log.find(question, first + 1), std::string::npos) << "asked again\n" << log;
    EXPECT_NE(started.Output().find(failed + failed + "talvane: wrote " + photo + " after all, on Retry\n"),
              std::string::npos)
        << "the terminal's last word on the photo\n"
        << started.Output();
}

// A disk that cannot hold the photo beside its new copy (its tmpfs a page larger than the
// photo) says so, and that no room made there helps, and offers no Retry; Return answers
// Skip, and the run ends naming the photo as not written, which the terminal says too.
TEST_F(WriteFailures, ADiskTooSmallForThePhotoBesideItsCopySaysThatNoRoomMadeHelps) {
    const samples::Sample sample = samples::SmallSet()[0];
    ASSERT_EQ(samples::Write(sample, dir_.File("tmp")), "");
    const std::string original = dir_.File("tmp/" + sample.name), disk = dir_.File("photos");
    const std::string photo = disk + "/" + sample.name, out = dir_.File("written.jpg");
    const std::vector<uint8_t> before = fixtures::ReadBytes(original);
    const size_t size = (before.size() / 4096 + 2) * 4096;
    const std::string question = Question(sample.name, disk, "@IPMHost.WarningsErrors.WriteReason.NoSpace",
                                          "@IPMHost.WarningsErrors.WriteRemedy.DiskTooSmall");
    const std::string asking = question.substr(0, question.find("The photo and"));
    const std::string holds = ", but that whole disk holds only " + SizeText(size, Rounding::Down).utf8_string() +
                              ": making room there cannot help. Choose Skip to leave this photo as it is; to filter "
                              "it, copy it to a larger disk first.";
    const std::string note = "No photo was written. Left unchanged: " + sample.name;
    const std::string script = "wait IPMHostDialog; waitshown; filter tlv3::ContrastOnly; enabled " + std::string(kOk) +
                               "; click " + kOk + "; waittext Progress " + asking + "; gone " + kRetry +
                               "; shot Progress disk-too-small; key Return; waittext Progress " + note + "; click " + kOk;
    Started started(dir_, "/usr/bin/unshare",
                    {"-m", "--", "/bin/sh", "-c", kSmallDisk, "sh", disk, original, out, std::to_string(size), "no",
                     TLV_DRIVEN, photo},
                    dir_.File("output.txt"), Environment(script));
    ASSERT_TRUE(Until([&] { return started.Ended(); })) << "the run did not end\n" << Log(started);
    if (started.status() == 125) GTEST_SKIP() << "no tmpfs could be mounted: " << started.Output();
    EXPECT_EQ(started.status(), 1) << "the photo was not written\n" << Log(started);
    const std::string log = Text(dir_.File("driver.log"));
    const size_t at = log.find(asking + "The photo and the new copy written beside it need about ");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find(holds, at), std::string::npos) << "no room made helps\n" << log;
    EXPECT_EQ(fixtures::ReadBytes(out), before) << "the photo is as it was";
    EXPECT_EQ(Text(out + ".listing"), sample.name + "\n") << "no new file left on the disk";
    EXPECT_NE(started.Output().find("talvane: could not write " + photo + ": " + std::strerror(ENOSPC) +
                                    "; it is left as it was\ntalvane: the photo was not written (left as it was): " +
                                    photo + "\n"),
              std::string::npos)
        << started.Output();
}

// Two photos on a read-only disk, both skipped: the run's last note names both as not written,
// and the terminal says so too. With one of them on a writable disk instead, the note names the
// skipped one alone. Either way the program ends with status 1.
TEST_F(WriteFailures, PhotosSkippedOnAReadOnlyDiskAreNamedAtTheRunsEndAsNotWritten) {
    for (const bool oneWritable : {false, true}) {
        SCOPED_TRACE(oneWritable ? "one written, one skipped" : "both skipped");
        fixtures::TempDir dir;
        for (const char* d : {"card", "home", "config", "data", "cache", "runtime", "tmp", "photos"})
            fs::create_directories(dir.File(d));
        ::chmod(dir.File("runtime").c_str(), 0700);
        const std::vector<samples::Sample> set = samples::SmallSet();
        const std::string card = dir.File("card");
        const std::string first = (oneWritable ? dir.File("photos") : card) + "/" + set[0].name;
        const std::string second = card + "/" + set[2].name;
        ASSERT_EQ(samples::Write(set[0], oneWritable ? dir.File("photos") : card), "");
        ASSERT_EQ(samples::Write(set[2], card), "");
        const std::vector<uint8_t> firstBefore = fixtures::ReadBytes(first), secondBefore = fixtures::ReadBytes(second);

        const auto question = [&](const std::string& name) {
            return Question(name, card, "@IPMHost.WarningsErrors.WriteReason.ReadOnly",
                            "@IPMHost.WarningsErrors.WriteRemedy.ReadOnly");
        };
        const std::string note =
            oneWritable ? "1 of 2 photos was written. Not written (left unchanged):\n" + set[2].name
                        : "No photo was written. Left unchanged:\n" + set[0].name + "\n" + set[2].name;
        std::string script = "wait IPMHostDialog; waitshown; filter tlv3::ContrastOnly; enabled " + std::string(kOk) +
                             "; click " + kOk + "; ";
        if (!oneWritable) script += "waittext Progress " + Waitable(question(set[0].name)) + "; key Escape; ";
        script += "waittext Progress " + Waitable(question(set[2].name)) + "; key Escape" +
                  "; waittext Progress " + AsLogged(note) + "; shot Progress not-written-" +
                  (oneWritable ? "one" : "both") + "; click " + kOk;
        const std::vector<std::string> env = {"TLV_DRIVE=" + script, "TLV_DRIVE_LOG=" + dir.File("driver.log"),
                                              "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())};
        Started started(dir, "/usr/bin/unshare", {"-m", "--", "/bin/sh", "-c", kReadOnly, "sh", card, TLV_DRIVEN, first, second},
                        dir.File("output.txt"), env);
        const auto log = [&] { return started.Output() + "\ndriver log:\n" + Text(dir.File("driver.log")); };
        ASSERT_TRUE(Until([&] { return started.Ended(); })) << "the run did not end\n" << log();
        if (started.status() == 125) GTEST_SKIP() << "no read-only mount could be made: " << started.Output();
        EXPECT_EQ(started.status(), 1) << "not every photo was written\n" << log();
        EXPECT_NE(Text(dir.File("driver.log")).find(AsLogged(note)), std::string::npos) << "the note\n" << log();
        const std::string line = oneWritable
                                     ? "talvane: 1 of 2 photos written; not written (left as it was): " + second + "\n"
                                     : "talvane: 0 of 2 photos written; not written (each left as it was): " + first +
                                           ", " + second + "\n";
        EXPECT_NE(started.Output().find(line), std::string::npos) << started.Output();
        EXPECT_EQ(fixtures::ReadBytes(second), secondBefore);
        if (oneWritable) {
            EXPECT_NE(fixtures::ReadBytes(first), firstBefore) << "the photo on the writable disk was written";
        } else {
            EXPECT_EQ(fixtures::ReadBytes(first), firstBefore);
        }
    }
}

// The largest file the program may write (an administrator's `ulimit -f`, a service's
// LimitFSIZE), set by prlimit just before the program starts: the program, not the test,
// must see to it that a write past it fails, and is told as that limit, instead of ending
// the program. None of these cases needs root.
class FileSizeLimit : public WriteFailures {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_TRUE(fixtures::HaveTool("prlimit"));
        InitLocalization("en", "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        MakeFolders(dir_);
        const std::vector<samples::Sample> set = samples::SmallSet();
        ASSERT_EQ(samples::Write(set[0], dir_.File("photos")), "");  // harbour.jpg, the larger
        ASSERT_EQ(samples::Write(set[2], dir_.File("photos")), "");  // lake.png
        harbour_ = dir_.File("photos/" + set[0].name);
        lake_ = dir_.File("photos/" + set[2].name);
        harbourBefore_ = fixtures::ReadBytes(harbour_);
        lakeBefore_ = fixtures::ReadBytes(lake_);
    }

    // The program on both photos, its files limited to `limit` bytes, until it ends.
    int Run(rlim_t limit, const std::string& script, std::string* log) {
        Started started(dir_, "/usr/bin/prlimit",
                        {"--fsize=" + std::to_string(limit), "--", TLV_DRIVEN, harbour_, lake_},
                        dir_.File("output.txt"), Environment(script));
        const bool ended = Until([&] { return started.Ended(); });
        *log = Log(started);
        return ended ? started.status() : -1;
    }

    // Harbour left as it was and lake written, with nothing else beside them; the run's end
    // says so on the terminal too.
    void ExpectHarbourLeftAndLakeWritten(const std::string& log) {
        EXPECT_EQ(fixtures::ReadBytes(harbour_), harbourBefore_);
        EXPECT_NE(fixtures::ReadBytes(lake_), lakeBefore_) << "the photo within the limit was written";
        EXPECT_EQ(fixtures::NamesIn(dir_.File("photos")), (std::set<std::string>{"harbour.jpg", "lake.png"}))
            << "nothing left beside the photos";
        EXPECT_NE(log.find("talvane: 1 of 2 photos written; not written (left as it was): " + harbour_ + "\n"),
                  std::string::npos)
            << log;
    }

    std::string harbour_, lake_;
    std::vector<uint8_t> harbourBefore_, lakeBefore_;
};

// The cause a write past a file size limit of `limit` bytes is told with: the limit, named.
wxString PastTheLimit(rlim_t limit) {
    return FillPlaceholders(Translate("@IPMHost.WarningsErrors.WriteReason.SizeLimit"),
                            {{"%size", SizeText(limit, Rounding::Down)}});
}

// The run's last note when harbour.jpg alone was not written.
const std::string kHarbourNotWritten = "1 of 2 photos was written. Not written (left unchanged): harbour.jpg";

// A limit a little above the photo's size: its working copy is made, the picture OK writes at
// the highest quality is larger. The run names the photo and the file too large, as the
// terminal does, leaves it and no new file beside it, and goes on to the next photo.
TEST_F(FileSizeLimit, AWritePastItIsToldAsAFileTooLargeAndTheRunGoesOn) {
    const rlim_t limit = harbourBefore_.size() + 4096;
    const std::string told = FillPlaceholders(Translate("@IPMHost.WarningsErrors.FileNotWritten"),
                                              {{"%file", "harbour.jpg"},
                                               {"%folder", wxString::FromUTF8(dir_.File("photos"))},
                                               {"%reason", PastTheLimit(limit)}})
                                 .utf8_string();
    std::string log;
    const int status = Run(limit,
                           "wait IPMHostDialog; waitshown; filter tlv3::ContrastOnly; enabled " + std::string(kOk) +
                               "; click " + kOk + "; waittext Progress " + Waitable(told) +
                               "; key Return; waittext Progress " + kHarbourNotWritten + "; key Return",
                           &log);
    EXPECT_EQ(status, 1) << "a photo was not written\n" << log;
    EXPECT_NE(told.find("too large"), std::string::npos) << told;
    EXPECT_NE(log.find(told), std::string::npos) << "the photo and the cause named\n" << log;
    EXPECT_NE(log.find("talvane: could not write " + harbour_ + ": " + std::strerror(EFBIG) +
                       "; it is left as it was\n"),
              std::string::npos)
        << log;
    ExpectHarbourLeftAndLakeWritten(log);
}

// A limit below the photo's size: its working copy cannot be made. Its preview pane, the run
// and the terminal say so, naming the limit (not a full disk, which no room made would mend);
// the other photo is shown and written, and the run leaves the first as it is.
TEST_F(FileSizeLimit, AWorkingCopyPastItIsToldInThePreviewPaneAndTheOtherPhotoIsWritten) {
    const rlim_t limit = harbourBefore_.size() - 4096;
    const wxString reason = FillPlaceholders(Translate("@IPMHost.WarningsErrors.Reason.SizeLimit"),
                                             {{"%size", SizeText(limit, Rounding::Down)}});
    EXPECT_NE(reason.find("ulimit -f"), wxString::npos) << reason;
    const std::string inPane = FillPlaceholders(Translate("@IPMHost.WarningsErrors.ReadFailed.Pane"),
                                                {{"%fileName", "harbour.jpg"}, {"%reason", reason}})
                                   .utf8_string();
    const std::string inRun = FillPlaceholders(Translate("@IPMHost.WarningsErrors.ReadFailed.Batch"),
                                               {{"%file", "harbour.jpg"}, {"%reason", reason}})
                                  .utf8_string();
    std::string log;
    const int status = Run(limit,
                           "wait IPMHostDialog; waitshown; waittext #1001 " + Waitable(inPane) +
                               "; click #2033; waitshown; caption #1001 lake.png; filter tlv3::ContrastOnly; enabled " +
                               kOk + "; click " + kOk + "; waittext Progress " + Waitable(inRun) +
                               "; key Return; waittext Progress " + kHarbourNotWritten + "; key Return",
                           &log);
    EXPECT_EQ(status, 1) << "a photo was not written\n" << log;
    EXPECT_NE(log.find(inPane), std::string::npos) << log;
    EXPECT_NE(log.find(inRun), std::string::npos) << log;
    // The terminal says why too, once, though the run tried the photo again.
    const std::string refused = "talvane: could not open " + harbour_ + ": " + reason.utf8_string() + "\n";
    const size_t told = log.find(refused);
    EXPECT_NE(told, std::string::npos) << refused << log;
    EXPECT_EQ(log.find(refused, told + 1), std::string::npos) << "told again\n" << log;
    ExpectHarbourLeftAndLakeWritten(log);
}

// Runs the program (the rest) with its files limited to $1 bytes. Its terminal and its driver's
// log (on the standard error without TLV_DRIVE_LOG) pass through a pipe, which no file size
// limit holds, into the file the test reads: under a limit of 0 it could write neither itself.
constexpr char kUnderLimit[] = "limit=$1; shift; set -o pipefail; prlimit --fsize=\"$limit\" -- \"$@\" 2>&1 | cat";

// A start past the limit before its first photo: without photos, the sample photographs cannot
// be copied, and it is told why; with a photo under a limit of 0 not even the folder of the
// working copies can be marked, and the start's message says that no photo could be opened and
// names the limit, as the terminal does. A limit of 0 is named as one, never as a file too large
// for the disk, and a limit of one byte as "1 byte"; so is the settings file the window's close
// cannot write under such a limit, on the screen and on the terminal. Each window opens on no
// photo, which Cancel closes.
TEST_F(FileSizeLimit, AStartPastItBeforeItsFirstPhotoNamesIt) {
    const auto copyFailed = [&](rlim_t limit) {
        return FillPlaceholders(
                   Translate("@IPMHost.StartNote.CopyFailed"),
                   {{"%folder", wxString::FromUTF8(dir_.File("cache/talvane"))}, {"%reason", PastTheLimit(limit)}})
            .utf8_string();
    };
    const std::string noPhoto =
        FillPlaceholders(Translate("@IPMHost.WarningsErrors.LoadFailed.NoWorkingFolderUnderLimit"),
                         {{"%folder", wxString::FromUTF8(dir_.File("tmp"))}, {"%size", "0 bytes"}})
            .utf8_string();
    const std::string settings = dir_.File("config/talvane/settings.conf");
    const auto settingsNotSaved = [&](rlim_t limit) {
        return FillPlaceholders(Translate("@IPMHost.WarningsErrors.WindowPlaceNotSaved"),
                                {{"%file", wxString::FromUTF8(settings)}, {"%reason", PastTheLimit(limit)}})
            .utf8_string();
    };
    // The terminal names the limit too, in English, where the system would say "File too large".
    const auto tooLarge = [](const std::string& size) {
        return "the file is too large for the limit this program runs under: it may write files of at most " + size +
               " (ulimit -f)";
    };
    const struct Case {
        rlim_t limit;
        const char* size;  // as the texts name the limit
        bool photo;
        std::string told;      // the start's message
        std::string terminal;  // a line of the terminal's
    } cases[] = {
        {65536, "65 kB", false, copyFailed(65536), ""},
        {0, "0 bytes", false, copyFailed(0), ""},
        {1, "1 byte", false, copyFailed(1), ""},
        {0, "0 bytes", true, noPhoto,
         "talvane: could not open " + harbour_ +
             ": no working copy can be written in the temporary folder: the limit this program runs under lets it "
             "write files of at most 0 bytes (ulimit -f)\n"},
    };
    EXPECT_NE(copyFailed(0).find("at most 0 bytes (ulimit -f)"), std::string::npos) << copyFailed(0);
    EXPECT_NE(copyFailed(1).find("at most 1 byte (ulimit -f)"), std::string::npos) << copyFailed(1);
    EXPECT_NE(noPhoto.find("at most 0 bytes (ulimit -f)"), std::string::npos) << noPhoto;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.size) + (c.photo ? ", a photo" : ", no photo"));
        fs::remove_all(dir_.File("config"));  // each close has its settings to write
        fs::create_directories(dir_.File("config"));
        std::string script = "wait dialog; waittext dialog " + AsLogged(Waitable(c.told)) + "; click " + kOk +
                             "; gone dialog; wait IPMHostDialog; click #5101";
        // Under a limit of a byte or none the window's place cannot be kept either, and the close
        // says why.
        const bool tiny = c.limit <= 1;
        if (tiny)
            script += "; wait dialog; waittext dialog " + AsLogged(Waitable(settingsNotSaved(c.limit))) + "; click " + kOk;
        std::vector<std::string> args = {"-c", kUnderLimit, "sh", std::to_string(c.limit), TLV_DRIVEN};
        if (c.photo) args.push_back(harbour_);
        Started started(
            dir_, "/bin/bash", args, dir_.File("output.txt"),
            {"TLV_DRIVE=" + script, "TLV_DRIVE_STEP_LIMIT=" + std::to_string(tlv::test::kHangGuard.count())});
        ASSERT_TRUE(Until([&] { return started.Ended(); })) << started.Output();
        EXPECT_EQ(started.status(), 0) << started.Output();
        const std::string output = started.Output();
        EXPECT_NE(output.find(AsLogged(c.told)), std::string::npos) << c.told << "\n" << output;
        const std::string terminal =
            c.photo ? c.terminal
                    : "talvane: the sample photographs could not be copied into " + dir_.File("cache/talvane") + ": " +
                          tooLarge(c.size) + "\n";
        EXPECT_NE(output.find(terminal), std::string::npos) << terminal << "\n" << output;
        if (tiny) {
            EXPECT_NE(output.find(AsLogged(settingsNotSaved(c.limit))), std::string::npos)
                << settingsNotSaved(c.limit) << "\n" << output;
            // The terminal names the limit and its size, as the warning over the window does.
            const std::string notSaved = "talvane: the settings could not be saved in " + settings + ": " +
                                         tooLarge(c.size) + ". The window's place and size are not kept for the "
                                         "next start.\n";
            EXPECT_NE(output.find(notSaved), std::string::npos) << notSaved << output;
            // Not even the lock file takes its few bytes.
            EXPECT_NE(output.find("lets it write files of at most " + std::string(c.size) +
                                  " (ulimit -f); this window takes no images from later starts"),
                      std::string::npos)
                << output;
        }
        if (HasFailure()) break;  // the next case would wait out its guard the same way
    }
    EXPECT_EQ(fixtures::ReadBytes(harbour_), harbourBefore_);
}

}  // namespace
