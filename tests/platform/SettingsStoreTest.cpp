#include "platform/AppFolders.h"
#include "platform/MemoryStatus.h"
#include "platform/SettingsStore.h"
#include "platform/ImageFixtures.h"
#include "platform/ChildProcess.h"
#include "platform/KilledSave.h"
#include "platform/PlantedFiles.h"

#include <gtest/gtest.h>
#include <wx/fileconf.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using fixtures::TempDir;

namespace {

// Sets environment variables for one scope and puts the old values back.
class EnvScope {
public:
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(AppFolders, FollowTheBaseDirectoryVariables) {
    EnvScope env;
    env.Set("HOME", "/home/ana");
    env.Set("XDG_CONFIG_HOME", "/cfg");
    env.Set("XDG_DATA_HOME", "relative/ignored");
    env.Set("XDG_CACHE_HOME", "/var/cache/ana");
    env.Set("XDG_CONFIG_DIRS", "/etc/site:/etc/xdg");
    EXPECT_EQ(platform::UserConfigFolder(), "/cfg/talvane");
    EXPECT_EQ(platform::UserDataFolder(), "/home/ana/.local/share/talvane");
    EXPECT_EQ(platform::UserCacheFolder(), "/var/cache/ana/talvane");
    EXPECT_EQ(platform::MachineConfigFolder(), "/etc/site/talvane");
    env.Set("XDG_CONFIG_HOME", nullptr);
    env.Set("XDG_CONFIG_DIRS", nullptr);
    env.Set("XDG_CACHE_HOME", "");
    EXPECT_EQ(platform::UserConfigFolder(), "/home/ana/.config/talvane");
    EXPECT_EQ(platform::UserCacheFolder(), "/home/ana/.cache/talvane");
    EXPECT_EQ(platform::MachineConfigFolder(), "/etc/xdg/talvane");
}

TEST(AppFolders, ProgramFolderPrefersTheInstalledShareFolder) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolders(dir.File("bin"), 0755, nullptr));
    EXPECT_EQ(platform::ProgramFolder(dir.File("bin/talvane")), dir.File("bin"));
    ASSERT_TRUE(platform::MakeFolders(dir.File("share/talvane"), 0755, nullptr));
    EXPECT_EQ(platform::ProgramFolder(dir.File("bin/talvane")),
              std::filesystem::canonical(dir.File("share/talvane")).string())
        << "named without bin/.., as Help shows it";
}

// The folders under `parent` whose names start with "samples-".
std::vector<std::string> SampleFolders(const std::string& parent) {
    std::vector<std::string> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().rfind("samples-", 0) == 0) found.push_back(it->path().string());
    return found;
}

TEST(AppFolders, CopyIntoNewFolderCopiesEachFileWritableIntoAFreshFolder) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolders(dir.File("samples/nested"), 0755, nullptr));
    fixtures::WriteBytes(dir.File("samples/b.tif"), {1, 2, 3});
    fixtures::WriteBytes(dir.File("samples/a.jpg"), {4, 5});
    fixtures::WriteBytes(dir.File("samples/nested/c.png"), {6});
    ASSERT_EQ(::chmod(dir.File("samples/b.tif").c_str(), 0444), 0);  // as a package may install it
    const std::string parent = dir.File("home/.cache/talvane");  // made on the way

    const platform::FolderCopy made = platform::CopyIntoNewFolder(dir.File("samples"), parent, "samples-");
    const std::string& folder = made.folder;
    ASSERT_EQ(made.files, (std::vector<std::string>{folder + "/a.jpg", folder + "/b.tif"})) << made.message;
    EXPECT_EQ(made.error, 0);
    EXPECT_TRUE(made.lock.Held());
    EXPECT_EQ(SampleFolders(parent), std::vector<std::string>{folder});
    EXPECT_EQ(fixtures::ReadBytes(made.files[0]), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(fixtures::ReadBytes(made.files[1]), (std::vector<uint8_t>{1, 2, 3}));
    struct stat st;
    ASSERT_EQ(::stat(made.files[1].c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IWUSR) << "OK writes over the copy of a read-only sample";
    ASSERT_EQ(::stat(dir.File("samples/b.tif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << "the sample itself stays as it was";

    // Each start gets a folder of its own: an earlier start's copies may hold its results.
    const platform::FolderCopy second = platform::CopyIntoNewFolder(dir.File("samples"), parent, "samples-");
    EXPECT_EQ(second.files.size(), 2u);
    EXPECT_NE(second.folder, folder);
    EXPECT_EQ(fixtures::ReadBytes(folder + "/a.jpg"), (std::vector<uint8_t>{4, 5}));
}

TEST(AppFolders, CopyIntoNewFolderSaysWhyAndLeavesNoFolderWhenItCannot) {
    const auto samples = [](const TempDir& d, const std::vector<std::string>& names) {
        ASSERT_TRUE(platform::MakeFolders(d.File("samples"), 0755, nullptr));
        for (const std::string& name : names) fixtures::WriteBytes(d.File("samples/" + name), {1});
    };
    // A cache folder so deep that a long name no longer fits beneath it: the copies made
    // before that one go with the folder.
    std::string deep = "cache";
    while (deep.size() < 3900) deep += "/" + std::string(200, 'd');
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;
        std::string parent;  // under the test's folder
        int error;
        const char* reason;
    };
    const Case cases[] = {
        {"no samples folder", [](const TempDir&) {}, "cache/talvane", ENOENT, "cannot read"},
        {"a folder without files",
         [](const TempDir& d) { ASSERT_TRUE(platform::MakeFolders(d.File("samples/nested"), 0755, nullptr)); },
         "cache/talvane", ENOENT, "holds no file"},
        {"a file where the cache folder belongs",
         [&](const TempDir& d) {
             samples(d, {"a.jpg"});
             ASSERT_TRUE(platform::MakeFolders(d.File("cache"), 0755, nullptr));
             fixtures::WriteBytes(d.File("cache/talvane"), {0});
         },
         "cache/talvane", ENOTDIR, "cache/talvane is not a folder"},
        {"a copy that fails after another was made",
         [&](const TempDir& d) { samples(d, {"a.jpg", std::string(250, 'b') + ".jpg"}); }, deep + "/talvane",
         ENAMETOOLONG, "cannot copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        const platform::FolderCopy made = platform::CopyIntoNewFolder(dir.File("samples"), dir.File(c.parent), "samples-");
        EXPECT_TRUE(made.files.empty());
        EXPECT_EQ(made.error, c.error) << std::strerror(made.error);
        EXPECT_NE(made.message.find(c.reason), std::string::npos) << made.message;
        EXPECT_EQ(made.folder, "");
        EXPECT_FALSE(made.lock.Held());
        EXPECT_TRUE(SampleFolders(dir.File(c.parent)).empty());
    }
}

// A full disk is named as the system names it (a short write became "Input/output error").
TEST(AppFolders, CopyIntoNewFolderOnAFullDiskSaysNoSpaceIsLeft) {
    if (!fixtures::CanMountPrivately()) GTEST_SKIP() << "no mount namespace may be made here (not root)";
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolders(dir.File("samples"), 0755, nullptr));
    ASSERT_TRUE(platform::MakeFolders(dir.File("cache"), 0755, nullptr));
    fixtures::WriteBytes(dir.File("samples/a.jpg"), std::vector<uint8_t>(64 * 1024, 7));
    fixtures::WriteBytes(dir.File("samples/b.jpg"), std::vector<uint8_t>(512 * 1024, 9));  // past the disk's end
    const std::string failures = fixtures::InChild([&] {
        fixtures::ChildChecks c;
        std::string why;
        if (!fixtures::MountTinyDiskPrivately(dir.File("cache"), 256 * 1024, &why)) return why;
        const platform::FolderCopy made =
            platform::CopyIntoNewFolder(dir.File("samples"), dir.File("cache/talvane"), "samples-");
        c.Expect(made.files.empty(), "copies on a full disk");
        c.Expect(made.error == ENOSPC, "the error is " + std::string(std::strerror(made.error)));
        c.Expect(made.message.find("No space left on device") != std::string::npos, "the message: " + made.message);
        c.Expect(SampleFolders(dir.File("cache/talvane")).empty(), "a folder of copies is left");
        return c.failures;
    });
    EXPECT_EQ(failures, "");
}

// The copy folders of earlier starts go unless a running window holds them; other names in
// the cache, links and files stay.
TEST(AppFolders, RemoveUnusedFoldersLeavesTheHeldOnesAndEveryOtherName) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolders(dir.File("samples"), 0755, nullptr));
    fixtures::WriteBytes(dir.File("samples/a.jpg"), {1});
    const std::string cache = dir.File("cache");
    const auto copy = [&] { return platform::CopyIntoNewFolder(dir.File("samples"), cache, "samples-"); };
    // Held by another process, as by a window that runs there; forked before this process
    // holds any other folder, whose lock the child would share.
    platform::FolderCopy other = copy();
    ASSERT_TRUE(other.lock.Held());
    other.lock = platform::FolderLock();
    int ready[2], go[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const platform::FolderLock lock(other.folder);
        char c = lock.Held() ? 'h' : 'n';
        ::_exit(::write(ready[1], &c, 1) == 1 && ::read(go[0], &c, 1) == 1 ? 0 : 1);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'h');

    platform::FolderCopy left = copy(), held = copy(), closed = copy();
    left.lock = platform::FolderLock();
    closed.lock = platform::FolderLock();  // its window has ended
    ASSERT_TRUE(held.lock.Held());
    ASSERT_TRUE(platform::MakeFolders(cache + "/samples-mine", 0755, nullptr));
    ASSERT_TRUE(platform::MakeFolders(dir.File("elsewhere"), 0755, nullptr));
    ASSERT_EQ(::symlink(dir.File("elsewhere").c_str(), (cache + "/samples-linked").c_str()), 0);
    fixtures::WriteBytes(cache + "/samples-aFile0", {2});

    EXPECT_EQ(platform::RemoveUnusedFolders(cache, "samples-"), 2);
    EXPECT_FALSE(std::filesystem::exists(left.folder));
    EXPECT_FALSE(std::filesystem::exists(closed.folder));
    EXPECT_EQ(fixtures::ReadBytes(held.files[0]), (std::vector<uint8_t>{1})) << "held by this process";
    EXPECT_TRUE(std::filesystem::exists(other.files[0])) << "held by another process";
    EXPECT_TRUE(std::filesystem::is_directory(cache + "/samples-mine"));
    EXPECT_TRUE(std::filesystem::is_symlink(cache + "/samples-linked"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("elsewhere")));
    EXPECT_TRUE(std::filesystem::is_regular_file(cache + "/samples-aFile0"));

    // Once the other process has ended, its folder goes too.
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_EQ(status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    EXPECT_EQ(platform::RemoveUnusedFolders(cache, "samples-"), 1);
    EXPECT_FALSE(std::filesystem::exists(other.folder));
    EXPECT_TRUE(std::filesystem::exists(held.folder));
}

// A start without images clears the copy folders of earlier starts as the program does it (in
// the cache folder, before it makes its own copies): only folders it made, and in them only its
// copies, OK's results over them, and what a killed save of a copy left. A user's folder of a
// like name with a photo in it, a copy of one of ours, one of ours the user renamed to keep,
// and a photo put into one of ours, stay.
TEST(AppFolders, AStartWithoutImagesRemovesOnlyTheFoldersAndCopiesItMade) {
    namespace fs = std::filesystem;
    TempDir dir;
    EnvScope env;
    env.Set("XDG_CACHE_HOME", dir.File("cache").c_str());
    ASSERT_TRUE(platform::MakeFolders(dir.File("samples"), 0755, nullptr));
    fixtures::WriteBytes(dir.File("samples/a.jpg"), {1});
    fixtures::WriteBytes(dir.File("samples/b.jpg"), {2});
    const std::string cache = platform::UserCacheFolder();
    const auto start = [&] {
        platform::RemoveUnusedFolders(cache, "samples-");
        return platform::CopyIntoNewFolder(dir.File("samples"), cache, "samples-");
    };
    ASSERT_TRUE(platform::MakeFolders(cache + "/samples-backup", 0700, nullptr));
    fixtures::WriteBytes(cache + "/samples-backup/a.jpg", {9});
    platform::FolderCopy written = start(), crashed = start(), copied = start(), renamed = start(), added = start();
    for (const platform::FolderCopy* made : {&written, &crashed, &copied, &renamed, &added})
        ASSERT_EQ(made->files.size(), 2u) << made->message;
    fixtures::WriteBytes(written.folder + "/result", {5});  // OK's result, renamed over a copy
    ASSERT_EQ(::rename((written.folder + "/result").c_str(), written.files[0].c_str()), 0);
    ASSERT_FALSE(fixtures::KilledSaveLeftover(crashed.files[1]).empty());
    fs::copy(copied.folder, cache + "/samples-cpcopy", fs::copy_options::recursive);
    ASSERT_EQ(::rename(renamed.folder.c_str(), (cache + "/samples-kept01").c_str()), 0);
    fixtures::WriteBytes(added.folder + "/mine.jpg", {7});
    for (platform::FolderCopy* made : {&written, &crashed, &copied, &renamed, &added})
        made->lock = platform::FolderLock();  // their windows have closed

    const platform::FolderCopy now = start();
    ASSERT_EQ(now.files.size(), 2u) << now.message;
    EXPECT_EQ(fixtures::ReadBytes(cache + "/samples-backup/a.jpg"), (std::vector<uint8_t>{9})) << "the user's folder";
    EXPECT_EQ(fixtures::ReadBytes(cache + "/samples-cpcopy/a.jpg"), (std::vector<uint8_t>{1})) << "a copy of ours";
    EXPECT_EQ(fixtures::ReadBytes(cache + "/samples-kept01/b.jpg"), (std::vector<uint8_t>{2})) << "renamed to keep";
    EXPECT_FALSE(fs::exists(added.files[0]));
    EXPECT_EQ(fixtures::ReadBytes(added.folder + "/mine.jpg"), (std::vector<uint8_t>{7})) << "the user's photo";
    std::vector<std::string> left = SampleFolders(cache);
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = {cache + "/samples-backup", cache + "/samples-cpcopy", cache + "/samples-kept01",
                                         added.folder, now.folder};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected) << "ours went, with OK's result and a killed save's new file in them";
}

TEST(AppFolders, AbsolutePathKeepsTheBytesAndDropsDots) {
    EXPECT_EQ(platform::AbsolutePath("/a/b.jpg"), "/a/b.jpg");
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(platform::AbsolutePath("./x/./Été.jpg"), std::string(cwd) + "/x/Été.jpg");
    EXPECT_EQ(platform::AbsolutePath("../y.png"), std::string(cwd) + "/../y.png");  // the kernel resolves ".."
}

TEST(SettingsStore, UserValuesWinAndTheMachineFileIsTheFallback) {
    TempDir dir;
    ASSERT_TRUE(platform::MakeFolders(dir.File("etc"), 0755, nullptr));
    std::ofstream(dir.File("etc/settings.conf")) << "language=de\nregion=at\nZoomDefault=2\n";
    const std::string user = dir.File("home/cfg/talvane");
    {
        auto store = platform::OpenSettingsFile(platform::kSettingsFileName, user, dir.File("etc"));
        EXPECT_EQ(store->Read("language", "en"), "de");
        EXPECT_EQ(store->ReadLong("ZoomDefault", 0), 2);
        store->Write("language", "ja");
        store->Write("Note", wxString::FromUTF8("Größe 写真"));
    }  // written on close
    struct stat st;
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((user + "/settings.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    auto store = platform::OpenSettingsFile(platform::kSettingsFileName, user, dir.File("etc"));
    EXPECT_EQ(store->Read("language", "en"), "ja");
    EXPECT_EQ(store->Read("region", "us"), "at");  // still from the machine file
    EXPECT_EQ(store->Read("Note", "").utf8_string(), "Größe 写真");
    // The machine file is never written.
    std::ifstream machine(dir.File("etc/settings.conf"));
    std::string text((std::istreambuf_iterator<char>(machine)), {});
    EXPECT_EQ(text, "language=de\nregion=at\nZoomDefault=2\n");
}

// Only settings files of the program's are read and written. In the user's folder anything but
// a small regular file (a named pipe, a socket, a link to a file elsewhere, a folder, 100 MB) is
// left out of the store, and left as it is when the store writes what changed. The machine-wide
// file is the administrator's: a link there is followed, to a regular file only.
TEST(SettingsStore, AFileThatIsNoSettingsFileIsPassedOverAndLeftAsItIs) {
    for (const fixtures::Planted kind : fixtures::kEveryPlanted) {
        SCOPED_TRACE(fixtures::NameOf(kind));
        TempDir dir;
        const std::string user = dir.File("cfg"), machine = dir.File("etc");
        ASSERT_TRUE(platform::MakeFolders(user, 0700, nullptr));
        ASSERT_TRUE(platform::MakeFolders(machine, 0755, nullptr));
        std::ofstream(machine + "/settings.conf") << "ZoomDefault=2\n";
        {
            const fixtures::PlantedThing planted(kind, user + "/settings.conf", dir.File("elsewhere"));
            ASSERT_TRUE(planted.Made()) << planted.Why();
            {
                auto store = platform::OpenSettingsFile(platform::kSettingsFileName, user, machine);
                EXPECT_EQ(store->Read("language", "en"), "en");
                EXPECT_EQ(store->ReadLong("ZoomDefault", 0), 2) << "the machine's file is still read";
                store->Write("language", "ja");
            }  // writes what changed, if it may
            EXPECT_EQ(planted.Changed(), "");
        }
        ASSERT_TRUE(platform::MakeFolders(dir.File("etc2"), 0755, nullptr));
        const fixtures::PlantedThing machineFile(kind, dir.File("etc2/settings.conf"), dir.File("elsewhere2"));
        ASSERT_TRUE(machineFile.Made()) << machineFile.Why();
        auto store = platform::OpenSettingsFile(platform::kSettingsFileName, dir.File("cfg2"), dir.File("etc2"));
        EXPECT_EQ(store->Read("language", "en"), kind == fixtures::Planted::Link ? "de" : "en");
    }
}

TEST(SettingsStore, NoFilesGiveTheDefaults) {
    TempDir dir;
    auto store = platform::OpenSettingsFile(platform::kFavoritesFileName, dir.File("u"), dir.File("none"));
    EXPECT_EQ(store->Read("FavoriteFilters", "empty"), "empty");
}

TEST(SettingsStore, LocaleGivesLanguageAndRegion) {
    struct Case {
        const char *lcAll, *lcMessages, *lang, *language, *region;
        bool found;
    };
    const Case cases[] = {
        {nullptr, nullptr, "de_AT.UTF-8", "de", "at", true},
        {nullptr, nullptr, "pt_BR", "pt", "br", true},
        {nullptr, nullptr, "ja_JP.eucJP@mod", "ja", "jp", true},
        {nullptr, nullptr, "fr", "fr", "", true},
        {nullptr, "it_IT.UTF-8", "de_DE.UTF-8", "it", "it", true},  // LC_MESSAGES before LANG
        {"ko_KR.UTF-8", "it_IT.UTF-8", "de_DE", "ko", "kr", true},  // LC_ALL before both
        {nullptr, nullptr, "C.UTF-8", "", "", false},
        {nullptr, nullptr, "POSIX", "", "", false},
        {nullptr, nullptr, nullptr, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang ? c.lang : "(none)");
        EnvScope env;
        env.Set("LC_ALL", c.lcAll);
        env.Set("LC_MESSAGES", c.lcMessages);
        env.Set("LANG", c.lang);
        std::string language, region;
        EXPECT_EQ(platform::LocaleLanguageRegion(&language, &region), c.found);
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(region, c.region);
    }
}

TEST(MemoryStatus, ReadsAvailableMemoryAndTheAddressSpaceLimit) {
    EXPECT_EQ(platform::ParseMemAvailable("MemTotal: 100 kB\nMemFree: 5 kB\nMemAvailable:    2048 kB\n"),
              2048u * 1024u);
    EXPECT_EQ(platform::ParseMemAvailable("MemTotal: 100 kB\n"), 0u);
    EXPECT_EQ(platform::AddressSpaceRoom(uint64_t(RLIM_INFINITY), 1000), UINT64_MAX);
    EXPECT_EQ(platform::AddressSpaceRoom(5000, 1000), 4000u);
    EXPECT_EQ(platform::AddressSpaceRoom(500, 1000), 0u);  // already over a lowered limit
    const platform::MemoryStatus s = platform::QueryMemoryStatus();
    EXPECT_GT(s.availablePhysical, 0u);
    EXPECT_EQ(s.Free(), std::min(s.availablePhysical, s.availableAddressSpace));
}

// The size /proc/self/status gives a field ("VmSize", "VmData") in bytes; 0 when absent.
uint64_t StatusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoull(line.substr(field.size() + 1)) * 1024u;
    return 0;
}

// The probe is answered as the allocations it stands for would be: under an address-space
// limit or a data limit 256 MiB above what the process holds, 64 MiB can be had and 512
// MiB cannot, and a refused probe takes nothing.
TEST(MemoryStatus, AReservationIsAnsweredByTheAddressSpaceAndDataLimits) {
    const struct {
        int resource;
        const char* field;
    } limits[] = {{RLIMIT_AS, "VmSize"}, {RLIMIT_DATA, "VmData"}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.field);
        const std::string failures = fixtures::InChild([&l] {
            fixtures::ChildChecks c;
            const uint64_t held = StatusBytes(l.field);
            c.Expect(held > 0, "the process's size is known");
            const rlim_t limit = rlim_t(held + (uint64_t(256) << 20));
            const rlimit r{limit, limit};
            c.Expect(::setrlimit(l.resource, &r) == 0, "the limit is set");
            c.Expect(platform::CanReserve(uint64_t(64) << 20), "64 MiB fit");
            c.Expect(!platform::CanReserve(uint64_t(512) << 20), "512 MiB do not");
            c.Expect(platform::CanReserve(uint64_t(64) << 20), "the refused probe took nothing");
            return c.failures;
        });
        EXPECT_EQ(failures, "");
    }
    EXPECT_TRUE(platform::CanReserve(uint64_t(64) << 20)) << "no limit of ours here";
}

}  // namespace
