// The image list, the pool and the decode of the current image, driven as the main
// window, the loader thread and the preview's readers drive them.
#include "IPMHost/HostImages.h"
#include "IPMHost/MainWindowTexts.h"
#include "controls/Localization.h"
#include "platform/ChildProcess.h"
#include "platform/ImageFixtures.h"
#include "support/HangGuard.h"
#include "support/RefuseAllocations.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using imaging::Container;
using namespace fixtures;

namespace {

bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

platform::MemoryStatus Plenty() { return {uint64_t(1) << 40, UINT64_MAX}; }

struct Fixture {
    TempDir dir;
    imaging::ImagingFactory factory;
    HostImages::Options Options() {
        HostImages::Options o;
        o.factory = &factory;
        o.memoryStatus = Plenty;
        o.tempRoot = dir.Path();
        o.pid = 4242;
        return o;
    }
    std::string Rgb(const char* name, int w, int h, int seed = 0) {
        Encode(dir.File(name), Container::Png, Gradient(w, h, 3, 1, seed));
        return dir.File(name);
    }
};

// Asks the record for a rectangle and fetches it, as a reader does.
int16_t Fetch(HostImages& images, int left, int top, int right, int bottom, int plane = 0) {
    HostFilterRecord& r = images.Record();
    r.inRect = {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    r.inLoPlane = r.inHiPlane = int16_t(plane);
    r.setFetchState(&r, 1);
    const int16_t status = r.advanceState(&r);
    r.setFetchState(&r, 0);
    return status;
}

uint8_t SampleAt(const HostFilterRecord& r, int x, int y, int plane = 0) {
    return static_cast<const uint8_t*>(r.inData)[size_t(plane) * size_t(r.inPlaneBytes) + size_t(y) * size_t(r.inRowBytes) + size_t(x)];
}

TEST(AddImage, AnswersEachLoadResult) {
    Fixture f;
    const std::string ok = f.Rgb("ok.png", 4, 3);
    WriteBytes(f.dir.File("text.jpg"), std::vector<uint8_t>(64, 'x'));
    WriteBytes(f.dir.File("anim.gif"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0});
    std::vector<uint8_t> rgba(4 * 2 * 4, 200);
    WritePng(f.dir.File("alpha.png"), 4, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    Encode(f.dir.File("wide.png"), Container::Png, Gradient(2, 1, 3, 1));
    PatchPngSize(f.dir.File("wide.png"), 32768, 1);  // a header too wide for the record's coordinates
    WriteBytes(f.dir.File("empty.jpg"), {});
    ASSERT_EQ(::mkfifo(f.dir.File("pipe.jpg").c_str(), 0600), 0);

    HostImages images(f.Options());
    struct Case {
        std::string path;
        LoadResult expected;
    };
    const Case cases[] = {
        {ok, LoadAdded},
        {f.dir.File("missing.jpg"), LoadAccess},
        {f.dir.Path(), LoadFolder},
        {f.dir.File("pipe.jpg"), LoadNotRegular},  // read, it would block the start
        {"/dev/null", LoadNotRegular},
        {f.dir.File("empty.jpg"), LoadEmpty},
        {f.dir.File("anim.gif"), LoadFileFormat},
        {f.dir.File("text.jpg"), LoadFileFormat},
        {f.dir.File("wide.png"), LoadMemory},
        {f.dir.File("alpha.png"), LoadTransparency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(images.AddImage(c.path), c.expected);
    }
    EXPECT_EQ(images.ImageCount(), 1);
    // Refused images leave no working copy behind.
    size_t files = 0;
    for (const auto& e : {"_0.png", "_1.png", "_1.gif", "_1.jpg"}) files += Exists(images.WorkingCopyFolderPath() + "/QelSoftTLV4242" + e);
    EXPECT_EQ(files, 1u);

    HostImages::Options noFactory = f.Options();
    noFactory.factory = nullptr;
    EXPECT_EQ(HostImages(noFactory).AddImage(ok), LoadNoImagingComponent);
    HostImages::Options noFolder = f.Options();
    noFolder.tempRoot = f.dir.File("no/such/folder");
    HostImages withoutFolder(noFolder);
    EXPECT_EQ(withoutFolder.AddImage(ok), LoadNoWorkingFolder);  // no working copy can be made
    EXPECT_EQ(withoutFolder.WorkingCopyRoot(), noFolder.tempRoot) << "the folder the message names";
}

TEST(AddImage, PoolTakesTheLargestNeedAndNamesSkipLeftovers) {
    Fixture f;
    Encode(f.dir.File("grey16.png"), Container::Png, Gradient(10, 10, 1, 2));
    const std::string wide = f.Rgb("wide.png", 1001, 100);
    HostImages images(f.Options());
    // A leftover file holds the name the next add would take.
    WriteBytes(images.WorkingCopyFolderPath() + "/QelSoftTLV4242_0.png", {1});
    ASSERT_EQ(images.AddImage(f.dir.File("grey16.png")), LoadAdded);
    EXPECT_EQ(images.List()[0]->memoryNeed, 335u);  // rows of 32 bytes
    EXPECT_EQ(images.List()[0]->workingCopyPath, images.WorkingCopyFolderPath() + "/QelSoftTLV4242_1.png");
    ASSERT_EQ(images.AddImage(wide), LoadAdded);
    EXPECT_EQ(images.List()[1]->memoryNeed, 302415u);  // 1008-byte rows, 100,800-byte planes
    EXPECT_EQ(images.List()[1]->workingCopyPath, images.WorkingCopyFolderPath() + "/QelSoftTLV4242_2.png");
    EXPECT_EQ(images.ImageCount(), 2);
    ASSERT_TRUE(images.AllocatePool(50000000));
    EXPECT_EQ(images.PoolSize(), 302415u);
    // The same file under another name is not listed twice.
    ASSERT_EQ(::symlink(wide.c_str(), f.dir.File("again.png").c_str()), 0);
    bool listed = false;
    EXPECT_EQ(images.AddImage(f.dir.File("again.png"), &listed), LoadAdded);
    EXPECT_TRUE(listed);
    EXPECT_EQ(images.ImageCount(), 2);
}

TEST(AddImage, WithoutImagesThePoolHasTheDefaultSize) {
    Fixture f;
    HostImages images(f.Options());
    ASSERT_TRUE(images.AllocatePool(50000000));
    EXPECT_EQ(images.PoolSize(), 50000000u);
}

// The memory a process may have can hold some photos and not others: those whose need
// cannot be had leave the list, the largest first, and the rest open.
TEST(AddImage, APoolThatCannotBeHadDropsTheLargestImagesUntilOneCan) {
    Fixture f;
    uint64_t limit = 0;  // allocations above it fail
    HostImages::Options o = f.Options();
    o.allocate = [&](uint64_t n) -> std::unique_ptr<uint8_t[]> {
        return n > limit ? nullptr : std::unique_ptr<uint8_t[]>(new uint8_t[n]);
    };
    struct Case {
        const char* name;
        uint64_t limit;
        std::vector<std::string> dropped, kept;
        uint64_t pool;  // 0: no pool at all
    };
    // Needs: small.png 4,815 bytes, mid.png 33,615, big.png 302,415; the default pool 1,000.
    const Case cases[] = {
        {"all fit", 1 << 20, {}, {"small.png", "big.png", "mid.png"}, 302415},
        {"the largest is dropped", 100000, {"big.png"}, {"small.png", "mid.png"}, 33615},
        {"two are dropped", 10000, {"big.png", "mid.png"}, {"small.png"}, 4815},
        {"none fits: the default pool, no image", 2000, {"big.png", "mid.png", "small.png"}, {}, 1000},
        {"not even the default pool", 500, {"big.png", "mid.png", "small.png"}, {}, 0},
    };
    const std::string small = f.Rgb("small.png", 10, 100), big = f.Rgb("big.png", 1001, 100),
                      mid = f.Rgb("mid.png", 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        limit = c.limit;
        HostImages images(o);
        for (const std::string& p : {small, big, mid}) ASSERT_EQ(images.AddImage(p), LoadAdded);
        std::vector<std::string> dropped;
        EXPECT_EQ(images.AllocatePoolDroppingLargest(1000, &dropped), c.pool != 0);
        std::vector<std::string> expectDropped, kept;
        for (const std::string& name : c.dropped) expectDropped.push_back(f.dir.File(name));
        EXPECT_EQ(dropped, expectDropped);
        for (const auto& e : images.List()) kept.push_back(e->sourcePath.substr(e->sourcePath.rfind('/') + 1));
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(images.ImageCount(), int(c.kept.size()));
        EXPECT_EQ(images.HasPool(), c.pool != 0);
        if (c.pool) {
            EXPECT_EQ(images.PoolSize(), c.pool);
        }
        // A dropped image leaves no working copy behind (the folder's hidden mark aside).
        size_t copies = 0;
        for (const auto& e : std::filesystem::directory_iterator(images.WorkingCopyFolderPath()))
            copies += e.is_regular_file() && e.path().filename().string()[0] != '.';
        EXPECT_EQ(copies, c.kept.size());
        // The first image left is the current one.
        if (!c.kept.empty()) {
            EXPECT_TRUE(images.SelectFirstImage());
        }
    }
}

// The program needs room beside the pool (its threads, the preview's buffers, the OK run's):
// a photo whose pool can be had but not that room is dropped as one too big for the pool
// is, the largest first, and a photo added later is refused for it. The allocator and the
// probe take from one budget, as an address-space limit does; the room here is 1,000 bytes
// and an eighth of the pool.
TEST(AddImage, APoolThatLeavesNoRoomBesideItDropsTheLargestImages) {
    Fixture f;
    uint64_t budget = 0, held = 0;
    HostImages::Options o = f.Options();
    o.allocate = [&](uint64_t n) -> std::unique_ptr<uint8_t[]> {
        if (n > budget) return nullptr;
        held = n;
        return std::unique_ptr<uint8_t[]>(new uint8_t[n]);
    };
    o.room = [](uint64_t pool) { return 1000 + pool / 8; };
    o.reserve = [&](uint64_t n) { return held + n <= budget; };
    struct Case {
        const char* name;
        uint64_t budget;
        std::vector<std::string> dropped, kept;
        uint64_t pool;
    };
    // Pool and room: small.png 4,815 + 1,601, mid.png 33,615 + 5,201, big.png 302,415 + 38,801.
    const Case cases[] = {
        {"pool and room fit", 400000, {}, {"small.png", "big.png", "mid.png"}, 302415},
        {"the largest fits the pool, not its room", 320000, {"big.png"}, {"small.png", "mid.png"}, 33615},
        {"the next fits its pool, not its room", 36000, {"big.png", "mid.png"}, {"small.png"}, 4815},
        {"no room for any: with none left the pool alone decides", 6000, {"big.png", "mid.png", "small.png"}, {}, 1000},
    };
    const std::string small = f.Rgb("small.png", 10, 100), big = f.Rgb("big.png", 1001, 100),
                      mid = f.Rgb("mid.png", 100, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        budget = c.budget;
        HostImages images(o);
        for (const std::string& p : {small, big, mid}) ASSERT_EQ(images.AddImage(p), LoadAdded);
        std::vector<std::string> dropped;
        EXPECT_TRUE(images.AllocatePoolDroppingLargest(1000, &dropped));
        std::vector<std::string> expectDropped, kept;
        for (const std::string& name : c.dropped) expectDropped.push_back(f.dir.File(name));
        EXPECT_EQ(dropped, expectDropped);
        for (const auto& e : images.List()) kept.push_back(e->sourcePath.substr(e->sourcePath.rfind('/') + 1));
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(images.PoolSize(), c.pool);
        EXPECT_TRUE(images.HasPool());
    }
    // Added later, a photo whose pool would leave no room is refused; the pool keeps its size.
    budget = 36000;
    HostImages images(o);
    ASSERT_EQ(images.AddImage(small), LoadAdded);
    ASSERT_TRUE(images.AllocatePoolDroppingLargest(1000, nullptr));
    EXPECT_EQ(images.AddImage(mid), LoadMemory);
    EXPECT_EQ(images.PoolSize(), 4815u);
    EXPECT_TRUE(images.HasPool());
    EXPECT_EQ(images.ImageCount(), 1);
    budget = 40000;
    EXPECT_EQ(images.AddImage(mid), LoadAdded) << "with the room there, it is added";
    EXPECT_EQ(images.PoolSize(), 33615u);
}

TEST(EnsureImageMemory, AnswersByFreeMemoryAndAllocation) {
    Fixture f;
    uint64_t free = uint64_t(1) << 40;
    int failFrom = 0;  // allocations of this size and more fail; 0: none fail
    bool failAll = false;
    HostImages::Options o = f.Options();
    o.memoryStatus = [&] { return platform::MemoryStatus{free, UINT64_MAX}; };
    o.allocate = [&](uint64_t n) -> std::unique_ptr<uint8_t[]> {
        if (failAll || (failFrom && n >= uint64_t(failFrom))) return nullptr;
        return std::unique_ptr<uint8_t[]>(new uint8_t[n]);
    };
    HostImages images(o);
    EXPECT_EQ(images.EnsureImageMemory(1000), 0);  // no pool yet: the need is recorded
    ASSERT_TRUE(images.AllocatePool(50000000));
    EXPECT_EQ(images.PoolSize(), 1000u);
    EXPECT_EQ(images.EnsureImageMemory(800), 0);
    free = 500;
    EXPECT_EQ(images.EnsureImageMemory(2000), 1);  // 1000 more do not fit in 500
    EXPECT_EQ(images.PoolSize(), 1000u);
    free = uint64_t(1) << 40;
    EXPECT_EQ(images.EnsureImageMemory(2000), 0);
    EXPECT_EQ(images.PoolSize(), 2000u);
    failFrom = 3000;
    EXPECT_EQ(images.EnsureImageMemory(4000), 2);  // back at the old size
    EXPECT_EQ(images.PoolSize(), 2000u);
    EXPECT_TRUE(images.HasPool());
    failAll = true;
    EXPECT_EQ(images.EnsureImageMemory(4000), 3);
    EXPECT_FALSE(images.HasPool());
    // Without a pool nothing more is added or fetched.
    failAll = false;
    EXPECT_EQ(images.EnsureImageMemory(10), 3);
    EXPECT_EQ(images.AddImage(f.Rgb("late.png", 2, 2)), LoadMemory);
}

TEST(EnsureImageMemory, ALentPoolIsNeverReplaced) {
    Fixture f;
    HostImages images(f.Options());
    ASSERT_TRUE(images.AllocatePool(1000));
    uint8_t* pool = images.LockPool();
    EXPECT_EQ(images.EnsureImageMemory(5000), 2);
    EXPECT_EQ(images.LockPool(), pool);
    EXPECT_EQ(images.AddImage(f.Rgb("big.png", 100, 100)), LoadMemory);
}

// Whether thread `tid` of this process is asleep in the kernel's timed sleep (the syscall
// it is blocked in, as the kernel reports it).
bool InTimedSleep(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    return (in >> call) && (call == SYS_clock_nanosleep || call == SYS_nanosleep);
}

TEST(EnsureImageMemory, WaitsWhileAReaderHoldsTheStateBits) {
    Fixture f;
    HostImages::Options o = f.Options();
    // The pool is replaced where it is allocated: the allocator notes a reader holding it then.
    const HostImages* watched = nullptr;
    std::atomic<int> replacedUnderReader{0};
    o.allocate = [&](uint64_t n) {
        if (watched && (watched->ImageState() & ImageStateFetching)) ++replacedUnderReader;
        return std::unique_ptr<uint8_t[]>(new uint8_t[n]);
    };
    HostImages images(o);
    watched = &images;
    ASSERT_TRUE(images.AllocatePool(1000));
    HostFilterRecord& r = images.Record();
    r.setFetchState(&r, 1);
    EXPECT_EQ(images.ImageState(), unsigned(ImageStateFetching));
    std::atomic<bool> done{false};
    std::atomic<pid_t> grower{0};
    std::thread grow([&] {
        grower = ::gettid();
        EXPECT_EQ(images.EnsureImageMemory(5000), 0);
        done = true;
    });
    // The reader lets go only once the grower is at its wait: asleep between its looks at the
    // state bits. One that did not wait has replaced the pool under the reader by then.
    const auto guard = std::chrono::steady_clock::now() + tlv::test::kHangGuard;
    while (!done && !(grower != 0 && InTimedSleep(grower)) && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(done.load()) << "the grower went on under the reader";
    EXPECT_EQ(replacedUnderReader.load(), 0) << "the pool was replaced under a reader";
    EXPECT_TRUE(images.ImageState() & ImageStateReplacing) << "new readers are kept out meanwhile";
    r.setFetchState(&r, 0);
    grow.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(replacedUnderReader.load(), 0);
    EXPECT_EQ(images.PoolSize(), 5000u);
    EXPECT_EQ(images.ImageState(), 0u);
}

TEST(LoadProgress, CopyFillsSeventyPercentThenTheDecode) {
    Fixture f;
    HostImages images(f.Options());
    double p = -1;
    EXPECT_FALSE(images.GetLoadProgress(&p));  // no image
    EXPECT_EQ(p, -1);
    const std::string path = f.Rgb("a.png", 40, 30);
    ASSERT_EQ(images.AddImage(path), LoadAdded);
    ASSERT_TRUE(images.AllocatePool(0));
    ASSERT_TRUE(images.SelectImage(0));
    EXPECT_TRUE(images.GetLoadProgress(&p));
    EXPECT_EQ(p, 0.0);
    EXPECT_EQ(images.GetBackupPath(), "");  // the working copy is still empty
    images.SetPreviewActive(true);
    ASSERT_EQ(Fetch(images, 0, 0, 0, 0), 0);
    EXPECT_FALSE(images.GetLoadProgress(&p));
    EXPECT_EQ(p, 1.0);
    EXPECT_EQ(images.GetBackupPath(), images.List()[0]->workingCopyPath);
    // The arithmetic of the bar for the states in between.
    struct Case {
        bool needCopy;
        double copy, decode, expected;
        bool answer;
    };
    const Case cases[] = {{true, 0.5, 0.0, 0.35, true}, {true, 1.0, 0.25, 0.775, true},
                          {false, 1.0, 0.5, 0.5, true}, {false, 1.0, 1.0, 1.0, false}};
    for (const Case& c : cases) {
        double q = -1;
        EXPECT_EQ(HostImages::LoadProgress(c.needCopy, c.copy, c.decode, &q), c.answer);
        EXPECT_DOUBLE_EQ(q, c.expected);
    }
}

TEST(SelectImage, AnIndexPastTheEndChangesNothing) {
    Fixture f;
    HostImages images(f.Options());
    ASSERT_EQ(images.AddImage(f.Rgb("a.png", 5, 4)), LoadAdded);
    ASSERT_TRUE(images.AllocatePool(0));
    ASSERT_TRUE(images.SelectImage(0));
    EXPECT_FALSE(images.SelectImage(1));
    std::string name;
    int w = 0, h = 0;
    images.GetImageInfo(&name, nullptr, nullptr, &w, &h);
    EXPECT_EQ(name, "a.png");
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);
}

TEST(RemoveImage, ClearsTheCurrentImageAndDeletesWorkingCopies) {
    Fixture f;
    std::string folder, copy0;
    {
        HostImages images(f.Options());
        folder = images.WorkingCopyFolderPath();
        ASSERT_EQ(images.AddImage(f.Rgb("a.png", 5, 4)), LoadAdded);
        ASSERT_EQ(images.AddImage(f.Rgb("b.png", 5, 4, 1)), LoadAdded);
        ASSERT_TRUE(images.AllocatePool(0));
        images.SetPreviewActive(true);
        ASSERT_TRUE(images.SelectImage(0));
        ASSERT_EQ(Fetch(images, 0, 0, 5, 4), 0);
        copy0 = images.List()[0]->workingCopyPath;
        EXPECT_FALSE(images.GetBackupPath().empty());
        EXPECT_FALSE(images.RemoveImage(2));
        ASSERT_TRUE(images.RemoveImage(0));  // the current one
        EXPECT_FALSE(Exists(copy0));
        EXPECT_EQ(images.GetBackupPath(), "");  // no flag of a removed entry is read
        double p = 0;
        EXPECT_FALSE(images.GetLoadProgress(&p));
        ASSERT_TRUE(images.RemoveImage(0));
        EXPECT_EQ(images.ImageCount(), 0);
        EXPECT_EQ(images.GetSourcePath(), "");
        EXPECT_EQ(images.Record().imageSize.h, 0);
        ASSERT_EQ(images.AddImage(f.Rgb("c.png", 5, 4, 2)), LoadAdded);
    }
    EXPECT_FALSE(Exists(folder));  // nothing of the run is left
}

// One image added and selected, with decoding switched on.
struct Loaded : Fixture {
    std::unique_ptr<HostImages> images;
    explicit Loaded(const std::string& path) {
        images = std::make_unique<HostImages>(Options());
        EXPECT_EQ(images->AddImage(path), LoadAdded);
        EXPECT_TRUE(images->AllocatePool(0));
        EXPECT_TRUE(images->SelectImage(0));
        images->SetPreviewActive(true);
    }
};

TEST(LoadImagePixels, DeliversPlanesAndModes) {
    TempDir src;
    Encode(src.File("rgb.png"), Container::Png, Gradient(7, 5, 3, 1));
    Encode(src.File("grey16.png"), Container::Png, Gradient(10, 10, 1, 2));
    TiffLayout s;
    s.width = 5, s.height = 3, s.spp = 4, s.photometric = PHOTOMETRIC_SEPARATED, s.compression = COMPRESSION_LZW;
    std::vector<uint8_t> cmyk(5 * 3 * 4);
    for (size_t i = 0; i < cmyk.size(); ++i) cmyk[i] = uint8_t(i * 13);
    WriteTiff(src.File("cmyk.tif"), s, cmyk);
    struct Case {
        std::string file;
        int width, height, mode, planes, depth;
        imaging::PixelFormat reference;
    };
    const Case cases[] = {
        {"rgb.png", 7, 5, 3, 3, 8, imaging::PixelFormat::Rgb24},
        {"grey16.png", 10, 10, 10, 1, 16, imaging::PixelFormat::Gray16},
        {"cmyk.tif", 5, 3, 3, 3, 8, imaging::PixelFormat::Rgb24},  // LZW CMYK through the converter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Loaded l(src.File(c.file));
        ASSERT_EQ(Fetch(*l.images, 1, 1, c.width, c.height), 0);
        const HostFilterRecord& r = l.images->Record();
        EXPECT_EQ(r.imageMode, c.mode);
        EXPECT_EQ(r.planes, c.planes);
        EXPECT_EQ(r.channels, c.planes);
        EXPECT_EQ(r.depth, c.depth);
        EXPECT_EQ(r.imageSize.h, c.width);
        EXPECT_EQ(r.imageSize.v, c.height);
        EXPECT_EQ(r.filterRect.right, c.width);
        EXPECT_EQ(r.wholeSize.v, c.height);
        EXPECT_EQ(r.hasTransparency, 0);
        EXPECT_EQ(r.inRowBytes % 16, 0);
        ASSERT_NE(r.inData, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(r.inData) - size_t(r.inColumnBytes) - size_t(r.inRowBytes), 
                  reinterpret_cast<uintptr_t>(r.inData) - size_t(r.inColumnBytes) - size_t(r.inRowBytes));
        // Every sample of the rectangle against the imaging layer's own decode.
        const Decoded ref = DecodeAll(src.File(c.file), c.reference);
        ASSERT_EQ(ref.status, imaging::Status::Ok);
        const int n = c.planes, b = c.depth / 8;
        for (int y = 1; y < c.height; ++y)
            for (int x = 1; x < c.width; ++x)
                for (int p = 0; p < n; ++p) {
                    const uint8_t* got = static_cast<const uint8_t*>(r.inData) + size_t(p) * size_t(r.inPlaneBytes) +
                                         size_t(y - 1) * size_t(r.inRowBytes) + size_t(x - 1) * size_t(b);
                    const uint8_t* want = ref.pixels.data() + ((size_t(y) * size_t(c.width) + size_t(x)) * size_t(n) + size_t(p)) * size_t(b);
                    ASSERT_EQ(std::memcmp(got, want, size_t(b)), 0) << x << "," << y << " plane " << p;
                }
    }
}

TEST(LoadImagePixels, TheTransparencyPlaneIsThePlaneAfterTheColours) {
    TempDir src;
    const std::string path = src.File("photo.png");
    Encode(path, Container::Png, Gradient(4, 2, 3, 1));
    Encode(src.File("big.png"), Container::Png, Gradient(40, 20, 3, 1));
    Fixture f;
    Loaded l(path);
    ASSERT_EQ(l.images->AddImage(src.File("big.png")), LoadAdded);  // the pool grows: room for a fourth plane
    // The file changes between the add and the first decode: now it has an alpha channel.
    std::vector<uint8_t> rgba(4 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i % 4 == 3 ? 100 + i : i);
    WritePng(path, 4, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    ASSERT_EQ(Fetch(*l.images, 0, 0, 4, 2, 3), 0);
    const HostFilterRecord& r = l.images->Record();
    EXPECT_EQ(r.planes, 4);
    EXPECT_EQ(r.hasTransparency, 1);
    EXPECT_EQ(r.transparencyKind, kTransparencyPlane);
    ASSERT_NE(r.inData, nullptr);
    EXPECT_EQ(SampleAt(r, 1, 1), 100 + 4 * 5 + 3);
    EXPECT_EQ(SampleAt(r, 0, 0), 103);

    TempDir other;
    Encode(other.File("rgb.png"), Container::Png, Gradient(4, 2, 3, 1));
    Loaded plain(other.File("rgb.png"));
    ASSERT_EQ(Fetch(*plain.images, 0, 0, 4, 2, 3), 0);
    EXPECT_EQ(plain.images->Record().inData, nullptr);  // there is no such plane to point at
}

TEST(LoadImagePixels, AForcedDecodeReadsTheWorkingCopyAgain) {
    TempDir src;
    Encode(src.File("a.png"), Container::Png, Gradient(6, 4, 3, 1, 0));
    Encode(src.File("b.png"), Container::Png, Gradient(6, 4, 3, 1, 5));
    Loaded l(src.File("a.png"));
    ASSERT_EQ(Fetch(*l.images, 0, 0, 6, 4), 0);
    const uint8_t before = SampleAt(l.images->Record(), 2, 2);
    WriteBytes(l.images->List()[0]->workingCopyPath, ReadBytes(src.File("b.png")));
    ASSERT_EQ(Fetch(*l.images, 0, 0, 6, 4), 0);
    EXPECT_EQ(SampleAt(l.images->Record(), 2, 2), before);  // a full decode serves every rectangle
    ASSERT_EQ(Fetch(*l.images, 0, 0, -1, 0), 0);             // left 0, right below 0: decode again
    EXPECT_EQ(l.images->Record().inData, nullptr);            // the clamped rectangle is empty
    ASSERT_EQ(Fetch(*l.images, 0, 0, 6, 4), 0);
    EXPECT_NE(SampleAt(l.images->Record(), 2, 2), before);
}

TEST(LoadImagePixels, FailuresLeaveNothingLoaded) {
    TempDir src;
    const std::string path = src.File("photo.jpg");
    Encode(path, Container::Jpeg, Smooth(64, 64, 3));
    Loaded l(path);
    auto bytes = ReadBytes(path);
    bytes.resize(bytes.size() / 2);  // cut off before the working copy is made
    WriteBytes(path, bytes);
    EXPECT_EQ(l.images->ReadFailure(), LoadAdded);
    EXPECT_NE(Fetch(*l.images, 0, 0, 64, 64), 0);
    EXPECT_EQ(l.images->Record().inData, nullptr);
    EXPECT_FALSE(l.images->Loaded());
    EXPECT_EQ(l.images->ReadFailure(), LoadCutShort) << "the reason goes with the failure";

    ::unlink(path.c_str());  // nothing to copy from (on a fresh image)
    Encode(src.File("b.png"), Container::Png, Gradient(3, 3, 3, 1));
    Loaded gone(src.File("b.png"));
    ::unlink(src.File("b.png").c_str());
    EXPECT_EQ(Fetch(*gone.images, 0, 0, 3, 3), kFetchFailed);
    EXPECT_EQ(gone.images->ReadFailure(), LoadAccess);
    EXPECT_TRUE(gone.images->GetBackupPath().empty());  // the copy is tried again next time
    // Selected again, the image's facts cannot be read either: the reason is the select's.
    EXPECT_FALSE(gone.images->SelectImage(0));
    EXPECT_EQ(gone.images->ReadFailure(), LoadAccess);
    Encode(src.File("b.png"), Container::Png, Gradient(3, 3, 3, 1));
    EXPECT_TRUE(gone.images->SelectImage(0));
    EXPECT_EQ(gone.images->ReadFailure(), LoadAdded);
}

// A fetch whose memory cannot be had (the working copy's buffer, a row of the decode, whose
// size the photo's width decides) fails with the memory reason and leaves nothing loaded; no
// exception leaves it, on the loader's thread as anywhere. With the memory there again, the
// same fetch works.
TEST(LoadImagePixels, AFetchWithoutItsMemoryFailsWithTheMemoryReason) {
    TempDir src;
    Encode(src.File("wide.png"), Container::Png, Gradient(20000, 4, 1, 1));
    Loaded l(src.File("wide.png"));  // its pool of 80,015 bytes is made before any refusal
    struct Step {
        const char* what;
        int right;  // of the rectangle fetched; -1 with left 0: decode again
    };
    // Both refused at 16,000 bytes: the copy's buffer of 32 KB, a row of 20,000 samples.
    for (const Step& step : {Step{"the working copy", 100}, Step{"a decoded row", -1}}) {
        SCOPED_TRACE(step.what);
        {
            const tlv::test::RefuseAllocationsAbove refuse(16000);
            EXPECT_EQ(Fetch(*l.images, 0, 0, step.right, 4), kFetchFailed);
            EXPECT_GT(refuse.Refused(), 0u);
        }
        EXPECT_EQ(l.images->ReadFailure(), LoadMemory);
        EXPECT_FALSE(l.images->Loaded());
        EXPECT_EQ(l.images->Record().inData, nullptr);
        ASSERT_EQ(Fetch(*l.images, 0, 0, 100, 4), 0);
        EXPECT_TRUE(l.images->Loaded());
        EXPECT_NE(l.images->Record().inData, nullptr);
    }
}

// A working copy that finds its disk full: the image is not read, and the reason says so.
// Run for real in a private mount namespace over a small memory file system (as root).
TEST(LoadImagePixels, NoRoomForTheWorkingCopyIsItsOwnReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TempDir src, small;
    Pixels noise = Gradient(400, 400, 3, 1);
    uint32_t state = 1;
    for (uint8_t& v : noise.data) v = uint8_t((state = state * 214013u + 2531011u) >> 16);
    Encode(src.File("big.png"), Container::Png, noise);  // does not compress: ~480 KB
    ASSERT_GT(ReadBytes(src.File("big.png")).size(), 200000u);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only this process sees the mount; it goes with the process.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.Path().c_str(), "tmpfs", 0, "size=128k") != 0)
            ::_exit(2);
        imaging::ImagingFactory factory;
        HostImages::Options o;
        o.factory = &factory;
        o.memoryStatus = Plenty;
        o.tempRoot = small.Path();
        HostImages images(o);
        if (images.AddImage(src.File("big.png")) != LoadAdded || !images.AllocatePool(0) || !images.SelectImage(0))
            ::_exit(3);
        images.SetPreviewActive(true);
        if (images.FetchPixels() != kFetchFailed) ::_exit(4);
        ::_exit(images.ReadFailure() == LoadNoRoom ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1..5: which step failed";
}

// A file size limit the program runs under (set in a child, so that the test runner keeps its
// own): one below the photo refuses its working copy, which the fetch tells as that limit and
// the terminal names once, however often the photo is fetched again; one of 0 bytes refuses
// even the folder of the working copies, and the start's message names it.
TEST(LoadImagePixels, AFileSizeLimitIsToldAsThatLimitAndTheTerminalNamesThePhotoOnce) {
    const std::string failures = InChild([] {
        ChildChecks c;
        std::signal(SIGXFSZ, SIG_IGN);
        InitLocalization("en", "us", true);
        LoadLocalizationBuffer(GetBuiltInHostLocalization(), "@IPMHost");
        Fixture f;
        Pixels noise = Gradient(100, 100, 3, 1);
        uint32_t state = 1;
        for (uint8_t& v : noise.data) v = uint8_t((state = state * 214013u + 2531011u) >> 16);
        const std::string photo = f.dir.File("photo.png");
        Encode(photo, Container::Png, noise);  // does not compress: some 30 kB
        std::ostringstream terminal;
        HostImages::Options o = f.Options();
        o.terminal = &terminal;
        {
            HostImages images(o);  // its folder and mark made before the limit
            const rlimit limit{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            c.Expect(images.AddImage(photo) == LoadAdded && images.AllocatePool(0) && images.SelectImage(0), "added");
            images.SetPreviewActive(true);
            for (int fetch = 0; fetch < 3; ++fetch) {
                c.Expect(images.FetchPixels() == kFetchFailed, "the copy past the limit is read");
                c.Expect(images.ReadFailure() == LoadSizeLimit,
                         "the limit the reason: " + std::to_string(images.ReadFailure()));
            }
            c.Expect(terminal.str() == LoadFailureLine(photo, LoadSizeLimit), "the terminal, once: " + terminal.str());
            c.Expect(terminal.str().find("at most 4 kB (ulimit -f)") != std::string::npos,
                     "the limit named: " + terminal.str());
        }
        const rlimit nothing{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &nothing);
        HostImages images(o);
        const LoadResult r = images.AddImage(photo);
        c.Expect(r == LoadNoWorkingFolderUnderLimit, "no folder for the limit: " + std::to_string(r));
        const std::string told =
            LoadFailedMessage({{"photo.png", r}}, wxString::FromUTF8(images.WorkingCopyRoot())).utf8_string();
        c.Expect(told.find("lets it write files of at most 0 bytes (ulimit -f)") != std::string::npos &&
                     told.find(f.dir.Path()) != std::string::npos,
                 "the start's message: " + told);
        FreeLocalization();
        return c.failures;
    });
    EXPECT_EQ(failures, "");
}

TEST(LoadImagePixels, WithDecodingOffReadersGetAZeroedScratchPlane) {
    TempDir src;
    Encode(src.File("a.png"), Container::Png, Gradient(6, 4, 3, 1));
    Loaded l(src.File("a.png"));
    l.images->SetPreviewActive(false);
    HostFilterRecord& r = l.images->Record();
    r.maskRect = {0, 0, 5, 9};
    r.outRect = {-4, -4, 2, 3};  // negative edges become 0
    ASSERT_EQ(Fetch(*l.images, -2, -3, 3, 2), 0);
    EXPECT_FALSE(l.images->Loaded());
    EXPECT_EQ(r.inRect.left, 0);
    EXPECT_EQ(r.inRect.top, 0);
    EXPECT_EQ(r.imageMode, 1);
    EXPECT_EQ(r.planes, 1);
    ASSERT_NE(r.inData, nullptr);
    EXPECT_EQ(r.maskData, r.inData);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(static_cast<const uint8_t*>(r.inData)[y * r.inRowBytes + x], 0);
    ASSERT_NE(r.outData, nullptr);
    EXPECT_EQ(r.outColumnBytes, 1);
    EXPECT_GE(r.outRowBytes, 3);
}

TEST(LoadImagePixels, RectanglesPastTheImageAreCutAtItsEdge) {
    TempDir src;
    Encode(src.File("a.png"), Container::Png, Gradient(6, 4, 3, 1));
    Loaded l(src.File("a.png"));
    ASSERT_EQ(Fetch(*l.images, 5, 3, 300, 200), 0);
    const HostFilterRecord& r = l.images->Record();
    EXPECT_EQ(r.inRect.right, 6);
    EXPECT_EQ(r.inRect.bottom, 4);
    ASSERT_NE(r.inData, nullptr);
    ASSERT_EQ(Fetch(*l.images, 9, 0, 12, 4), 0);
    EXPECT_EQ(l.images->Record().inData, nullptr);  // wholly outside: nothing to point at
}

// The loader decodes again and again while the list grows and the pool is replaced;
// run under ASan and TSan.
TEST(LoadImagePixels, ALoaderThreadAndAGrowingPool) {
    Fixture f;
    HostImages images(f.Options());
    ASSERT_EQ(images.AddImage(f.Rgb("small.png", 20, 20)), LoadAdded);
    ASSERT_TRUE(images.AllocatePool(0));
    ASSERT_TRUE(images.SelectImage(0));
    images.SetPreviewActive(true);
    std::atomic<bool> stop{false};
    std::atomic<int> fetches{0};
    std::thread loader([&] {
        while (!stop) {
            HostFilterRecord& r = images.Record();
            r.inRect = {0, 0, -1, -1};
            r.inRect.left = 0;
            r.inRect.right = -1;  // forced: every call decodes into the pool
            EXPECT_EQ(images.FetchPixels(), 0);
            ++fetches;
        }
    });
    for (int i = 1; i <= 6; ++i) {
        while (fetches.load() < i) std::this_thread::yield();
        ASSERT_EQ(images.AddImage(f.Rgb(("big" + std::to_string(i) + ".png").c_str(), 20 + 30 * i, 20)), LoadAdded);
    }
    stop = true;
    loader.join();
    EXPECT_EQ(images.PoolSize(), MemoryNeed(200, 20, 1, 3));
    EXPECT_EQ(images.ImageState(), 0u);
}

}  // namespace
