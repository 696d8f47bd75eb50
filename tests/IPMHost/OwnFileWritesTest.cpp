// The program's own files meet a disk that takes no write: the settings (the choices and the
// favourites), the window's geometry in them, and a quick-save slot file, each on a full disk,
// a read-only disk, under an immutable file, in a folder this user may not write, and where a
// file stands in the folder's place. The file that was there stays as it was, nothing is left
// beside it, the toolkit logs nothing (in the program its log would be a box of its own), the
// failure comes with its cause, and the values stay in the store: once the disk takes the
// write again, the same store writes them.
#include "IPMHost/OwnFileMessages.h"
#include "IPMHost/QuickSaveSlots.h"
#include "core/DynamicParameters.h"
#include "dialogs/WindowGeometry.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "platform/Immutable.h"
#include "platform/SettingsStore.h"
#include "support/EnglishTexts.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

using fixtures::ChildChecks;

enum class Store { Settings, Geometry, Slot };
enum class Fault { FullDisk, ReadOnlyDisk, ImmutableFile, ReadOnlyFolder, FolderIsAFile };

const char* NameOf(Store s) {
    switch (s) {
    case Store::Settings: return "Settings";
    case Store::Geometry: return "Geometry";
    case Store::Slot: return "Slot";
    }
    return "?";
}

const char* NameOf(Fault f) {
    switch (f) {
    case Fault::FullDisk: return "FullDisk";
    case Fault::ReadOnlyDisk: return "ReadOnlyDisk";
    case Fault::ImmutableFile: return "ImmutableFile";
    case Fault::ReadOnlyFolder: return "ReadOnlyFolder";
    case Fault::FolderIsAFile: return "FolderIsAFile";
    }
    return "?";
}

// The errno each fault gives, and the words the user reads for it.
int ErrorOf(Fault f) {
    switch (f) {
    case Fault::FullDisk: return ENOSPC;
    case Fault::ReadOnlyDisk: return EROFS;
    case Fault::ImmutableFile: return EPERM;
    case Fault::ReadOnlyFolder: return EACCES;
    case Fault::FolderIsAFile: return ENOTDIR;
    }
    return 0;
}

const char* ReasonOf(Fault f) {
    switch (f) {
    case Fault::FullDisk: return "there is no space left on the disk";
    case Fault::ReadOnlyDisk: return "the disk is read-only";
    case Fault::ImmutableFile:
    case Fault::ReadOnlyFolder: return "permission to write there was denied";
    case Fault::FolderIsAFile: return "a file is in the place of a folder";
    }
    return "";
}

NotKept NotKeptOf(Store s) {
    switch (s) {
    case Store::Settings: return NotKept::ViewAndFavorites;
    case Store::Geometry: return NotKept::WindowPlace;
    case Store::Slot: return NotKept::QuickSaveSlot;
    }
    return NotKept::ViewAndFavorites;
}

// Counts what the toolkit logs.
class CountingLog : public wxLog {
public:
    int records = 0;
    std::string last;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override {
        ++records;
        last = message.utf8_string();
    }
};

std::string ReadText(const std::string& path) {
    const auto b = fixtures::ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// A file the program wrote earlier, of a few kilobytes: a new text of the same store is larger
// than the one page a full disk is left with, so that its write stops halfway.
std::string OldText(Store s) {
    std::string text = s == Store::Slot ? "__SLOTNAME1=Earlier\n" : "ShowQSS=0\n";
    for (int i = 0; i < 100; ++i) text += "Kept" + std::to_string(i) + "=" + std::string(50, 'k') + "\n";
    return text;
}

std::unique_ptr<platform::SettingsFile> OpenStore(Store s, const std::string& folder) {
    if (s == Store::Slot) return OpenQuickSaveSlotFile("tlv3::Sunshine", folder);
    return platform::OpenSettingsFile(platform::kSettingsFileName, folder, folder + "-machine");
}

// What the program writes into the store at OK, at a close, at a slot's Save.
void Change(Store s, platform::SettingsFile& store) {
    switch (s) {
    case Store::Settings:
        store.Write("ShowQSS", 1L);
        store.Write("FavoriteFilters", "tlv3::Sunshine|tlv3::Fog");
        break;
    case Store::Geometry: geometry::Write(store, wxString(), wxRect(10, 20, 1000, 700), wxSize(1920, 1080)); break;
    case Store::Slot: {
        DynamicParametersHostIPM params;
        params.SetInt("tlv3::Sunshine.slider1val", 30, false);
        StoreSlot(store, params, "tlv3::Sunshine", 2, "Warm");
        break;
    }
    }
}

// Whether the file holds what Change wrote.
bool HoldsTheChange(Store s, const std::string& folder) {
    auto store = OpenStore(s, folder);
    if (!store) return false;
    switch (s) {
    case Store::Settings: return store->Read("FavoriteFilters", "") == "tlv3::Sunshine|tlv3::Fog";
    case Store::Geometry: return store->ReadLong("DialogWidth", 0) == 1000;
    case Store::Slot: return store->Read(SlotNameKey(2), "") == "Warm";
    }
    return false;
}

// Frees `pages` pages of a full disk, its filler cut by that much.
bool FreePages(const std::string& filler, int pages) {
    struct stat st;
    return ::stat(filler.c_str(), &st) == 0 && ::truncate(filler.c_str(), st.st_size - off_t(pages) * 4096) == 0;
}

// Fills the disk that holds `filler` to the last byte.
void Fill(const std::string& filler) {
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(4096, 'f');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

class OwnFileWrites : public tlv::test::EnglishTexts, public testing::WithParamInterface<std::tuple<Store, Fault>> {};

TEST_P(OwnFileWrites, KeepTheFileAsItWasAndSayWhy) {
    const auto [store, fault] = GetParam();
    const bool mounts = fault == Fault::FullDisk || fault == Fault::ReadOnlyDisk;
    if (mounts && !fixtures::CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    fixtures::TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);  // for the unprivileged row
    const std::string disk = dir.File("disk");
    ASSERT_TRUE(platform::MakeFolders(disk, 0755, nullptr));
    const std::string folder = disk + (store == Store::Slot ? "/quicksave" : "/talvane");
    const std::string file = folder + (store == Store::Slot ? "/Sunshine.qss" : "/settings.conf");
    // The user's thing at the path: the program's earlier file, or a file where its folder goes.
    const std::string kept = fault == Fault::FolderIsAFile ? folder : file;
    const std::string keptText = fault == Fault::FolderIsAFile ? "a file of the user's\n" : OldText(store);

    const std::string failures = fixtures::InChild([&] {
        ChildChecks c;
        std::string why;
        if (fault == Fault::FullDisk && !fixtures::MountTinyDiskPrivately(disk, 64 * 1024, &why)) return why;
        if (fault != Fault::FolderIsAFile && !platform::MakeFolders(folder, 0755, &why)) return why;
        fixtures::WriteBytes(kept, std::vector<uint8_t>(keptText.begin(), keptText.end()));
        if (fault == Fault::FullDisk) {
            Fill(disk + "/filler");
            if (!FreePages(disk + "/filler", 1)) return std::string("cannot free a page");
        }
        if (fault == Fault::ReadOnlyDisk && !fixtures::MountReadOnlyPrivately(disk, &why)) return why;
        std::unique_ptr<fixtures::Immutable> immutable;
        if (fault == Fault::ImmutableFile) {
            immutable = std::make_unique<fixtures::Immutable>(file);
            if (!immutable->Made()) return "skip: " + immutable->Why();
        }
        if (fault == Fault::ReadOnlyFolder) {
            if (::chmod(folder.c_str(), 0555) != 0) return std::string("chmod: ") + std::strerror(errno);
            if (::geteuid() == 0 && !fixtures::BecomeNobody(&why)) return why;
        }
        const std::set<std::string> before = fixtures::NamesIn(folder), beside = fixtures::NamesIn(disk);
        auto* log = new CountingLog;
        delete wxLog::SetActiveTarget(log);

        auto written = OpenStore(store, folder);
        if (!written) return std::string("the store did not open");
        Change(store, *written);
        c.Expect(!written->Flush(), "the write reported success");
        c.Expect(written->WriteError() == ErrorOf(fault),
                 std::string("the cause: ") + std::strerror(written->WriteError()));
        c.Expect(ReadText(kept) == keptText, "the file that was there changed");
        c.Expect(fixtures::NamesIn(folder) == before && fixtures::NamesIn(disk) == beside,
                 "something was left beside it");
        // Told once for each thing it loses: another thing the same failure loses (the settings
        // dialog's choices) is told once too.
        const int lost = int(NotKeptOf(store)), other = int(NotKept::SettingsChoices);
        c.Expect(written->FailureToTell(lost) && !written->FailureToTell(lost), "the loss is told once");
        c.Expect(written->FailureToTell(other) && !written->FailureToTell(other), "another loss is told, once");
        const std::string line = OwnFileNotWrittenLine(file, written->WriteError(), NotKeptOf(store), "Warm");
        c.Expect(line.find(file) != std::string::npos &&
                     line.find(OwnFileWriteReason(ErrorOf(fault), TerminalText).utf8_string()) != std::string::npos,
                 "the terminal's line: " + line);
        // The message on the screen: after OK, a slot's Save, and as a closing window goes.
        const wxString text = OwnFileNotWrittenText(file, written->WriteError(), NotKeptOf(store), "Warm");
        c.Expect(text.Contains(wxString::FromUTF8(file)) && text.Contains(ReasonOf(fault)),
                 "the message: " + text.utf8_string());

        // Once the disk takes it again, the store still holds what was to be written.
        bool lifted = true;
        if (fault == Fault::FullDisk) lifted = ::unlink((disk + "/filler").c_str()) == 0;
        if (fault == Fault::ReadOnlyDisk) lifted = fixtures::RemountWritable(disk);
        if (fault == Fault::ImmutableFile) lifted = immutable->Clear();
        if (fault == Fault::FolderIsAFile) lifted = ::unlink(folder.c_str()) == 0;
        if (fault == Fault::ReadOnlyFolder) lifted = false;  // nobody may not give the folder back
        if (lifted) {
            c.Expect(written->Flush() && written->WriteError() == 0, "the write after the fault was lifted");
            written.reset();
            c.Expect(HoldsTheChange(store, folder), "the values the failed write had");
        }
        written.reset();
        c.Expect(log->records == 0, "the toolkit logged: " + log->last);
        return c.failures;
    });
    if (failures.rfind("skip: ", 0) == 0) GTEST_SKIP() << failures;
    EXPECT_EQ(failures, "");
}

INSTANTIATE_TEST_SUITE_P(EveryStoreAndFault, OwnFileWrites,
                         testing::Combine(testing::Values(Store::Settings, Store::Geometry, Store::Slot),
                                          testing::Values(Fault::FullDisk, Fault::ReadOnlyDisk, Fault::ImmutableFile,
                                                          Fault::ReadOnlyFolder, Fault::FolderIsAFile)),
                         [](const testing::TestParamInfo<std::tuple<Store, Fault>>& info) {
                             return std::string(NameOf(std::get<0>(info.param))) + NameOf(std::get<1>(info.param));
                         });

}  // namespace
