// Full-size rendering for the OK run: the tiles of one image rendered on a pool of
// workers, every worker with a filter instance of its own, prepared on the image, and the
// finished tiles handed back to the caller in grid order. The bytes of a tile never
// depend on the number of workers or on which worker rendered it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/ControlPointMask.h"
#include "core/DynamicParameters.h"
#include "core/ImageBuffer.h"
#include "core/WorkMemoryPool.h"
#include "filter_host/IPMFilterObject.h"
#include "filter_host/IPMHost.h"
#include "preview/PreviewBufferPS.h"

class ColourConverter;
class ImageBufferSet;
struct ThreadStartFaults;
struct FilterInterface;
struct HostFilterRecord;
struct ModuleTable;

// The whole image as planes, read-only while a render runs.
struct RenderSource {
    const uint8_t* data = nullptr;  // 16-byte aligned, rows padded to 16 bytes
    size_t rowBytes = 0;
    size_t planeBytes = 0;  // 0: one grey plane, read as red, green and blue alike
    int width = 0, height = 0;
    int bytesPerSample = 1;  // 1 or 2
};

// One tile of a finished render: three planes (R, G, B) of the tile's rectangle.
struct FinishedTile {
    int index = -1;
    TileRect rect;
    int status = 0;  // the filter's or the mask engine's first failure; 0 rendered
    const uint8_t* data = nullptr;
    size_t rowBytes = 0, planeBytes = 0;
};

// One interleaved picture the workers write finished tiles into, each its own rectangle:
// rows of grey or R, G, B samples of the source's depth (native order). A grey picture
// takes the three planes' average. With it the caller copies nothing itself.
struct InterleavedTarget {
    uint8_t* pixels = nullptr;
    size_t stride = 0;  // bytes per row
    int channels = 3;   // 1 or 3
};

// Interleaves `n` samples of `bytes` (1 or 2) bytes each from three planes. `plain` asks
// for the reference loop; the SSSE3 form, used where the processor has it, gives the
// same bytes.
void MergeRgb(const uint8_t* r, const uint8_t* g, const uint8_t* b, int bytes, int n, uint8_t* out, bool plain = false);

// Writes `rect.h` rows of three planes (R, G, B) into `target` at `rect`'s place.
void WriteInterleaved(const uint8_t* planes, size_t rowBytes, size_t planeBytes, int bytesPerSample,
                      const TileRect& rect, const InterleavedTarget& target);

// The tile grid of the OK run: tiles of at most 1024 x 1024, the width a multiple of 16.
struct TileGrid {
    int columns = 0, rows = 0;
    int tileWidth = 0, tileHeight = 0;
    int Count() const { return columns * rows; }
    // Tile `index` (row by row) cut to the image.
    TileRect Tile(int index, int imageWidth, int imageHeight) const;
};
TileGrid MakeTileGrid(int width, int height);

// A source rectangle moved to start on a multiple of 16 pixels (towards zero), its right
// edge kept: x 37 becomes 32 with 5 more pixels, x -5 becomes 0 with 5 fewer.
TileRect AlignSourceRect(TileRect source);

// One worker's filter: its own instance and adapter over its own copy of the filter's
// parameters (creating an instance writes the defaults, so the copy is applied afterwards).
// One thread at a time uses it: the service makes and prepares it on the calling thread or
// on its worker before that worker renders with it.
class FilterTileRenderer {
public:
    // `parameters` is read here only. `imageMode` is the host record's (1, 3, 10, 11).
    FilterTileRenderer(const ModuleTable* module, const std::string& classId, const DynamicParameters& parameters,
                       const wxSize& imageSize, int imageMode);
    ~FilterTileRenderer();
    FilterTileRenderer(const FilterTileRenderer&) = delete;
    FilterTileRenderer& operator=(const FilterTileRenderer&) = delete;

    bool Valid() const { return adapter_ != nullptr; }
    IPMFilterObject* Adapter() const { return adapter_.get(); }
    // Lets the filter prepare on the image as the preview would (the image at 1/8, fetched
    // through the record; a grey image through `converter`) and reads its control points.
    // With `shared`, the buffers another worker's filter was prepared on serve again when
    // the filter asks for nothing else (the image is not fetched once per worker).
    // False when the filter refused.
    bool Prepare(HostFilterRecord* record, ColourConverter* converter, ImageBufferSet* shared = nullptr);
    // The two halves of Prepare with `shared`. The first reads only the shared buffers, so
    // workers can run it side by side; a filter that asks for other regions than the shared
    // set's needs a set of its own, fetched through the record (on one thread at a time,
    // which may average the image down in `bands`).
    enum class SharedPrepare { kPrepared, kRefused, kNeedsOwnSet };
    SharedPrepare PrepareOnShared(ImageBufferSet* shared);
    bool PrepareOwnSet(HostFilterRecord* record, ColourConverter* converter, const FetchBands& bands = {});
    void SetSource(const RenderSource& source) { source_ = source; }
    // The source rectangle the filter and the mask need for `tile`, aligned for the source memory.
    TileRect SourceRectFor(const TileRect& tile);
    // Filters, masks and blends `tile` into three planes of caller memory (16-byte aligned rows).
    int Render(const TileRect& tile, uint8_t* out, size_t rowBytes, size_t planeBytes);

private:
    std::string classId_;
    DynamicParametersHostIPM parameters_;
    IPMHost host_;
    FilterInterface* record_ = nullptr;
    std::unique_ptr<IPMFilterObject> adapter_;
    std::unique_ptr<FilterData> data_;
    RenderSource source_;
};

class FullSizeRenderService {
public:
    // 0 workers: one per core the process may run on. `threadFaults`: the test seam of the workers' thread starts.
    explicit FullSizeRenderService(int workers = 0, ThreadStartFaults* threadFaults = nullptr);
    ~FullSizeRenderService();
    FullSizeRenderService(const FullSizeRenderService&) = delete;
    FullSizeRenderService& operator=(const FullSizeRenderService&) = delete;

    // Fewer than asked for when the system could not start them all; 0 when it started none
    // (Start then answers false).
    int Workers() const { return workers_; }
    // The last Start refused for want of memory: a worker's filter, the image at 1/8 it is
    // prepared on, or the filter's own preparation could not have theirs. (A tile that
    // cannot have its memory is handed back with IPM_NO_MEMORY.)
    bool LackedMemory() const { return lackedMemory_; }

    // Starts rendering every tile of the grid of `source` with the filter `classId` and
    // the parameters as they are now. Every worker's filter is made and prepared before
    // this returns: the first on the calling thread through `record` (the image's host
    // record; only this thread uses it), the others on their workers at the same time, on
    // the first one's buffers; those prepared begin rendering at once. A filter the module
    // does not know, or one that refuses to prepare, answers false and hands back no tile
    // (a worker may have written some into `target` before the refusal was known).
    // With `target`, every rendered tile goes into it on its worker, and the tiles handed
    // back carry no planes (data null); workers then run ahead as far as they can.
    bool Start(const ModuleTable* module, const std::string& classId, const DynamicParameters& parameters,
               const RenderSource& source, HostFilterRecord* record, ColourConverter* converter,
               const InterleavedTarget* target = nullptr);
    int TileCount() const { return int(tiles_.size()); }
    // Waits for the next tile in grid order; false once every tile was handed back. The
    // tile's memory stays valid until the next call of Next, Start or Finish.
    bool Next(FinishedTile* out);
    // Waits, from any thread, until every tile that holds one of the first `rows` rows of
    // the image is rendered (into the target, when there is one), and answers how many
    // rows from the top are whole then (at least `rows`). -1 when one of those tiles
    // failed, or the render was abandoned first: those rows will never be whole.
    int WaitRows(int rows);
    // Abandons the tiles not handed back yet and waits for the workers.
    void Finish();

private:
    // Tile memory in whole 2 MB pages (where the system has them): a tile's first
    // writes then fault once per 2 MB, not once per 4 KB.
    struct TileBlockDeleter {
        void operator()(uint8_t* block) const;
    };
    using TileBlock = std::unique_ptr<uint8_t[], TileBlockDeleter>;
    static TileBlock NewTileBlock(size_t bytes);
    struct Slot {
        TileRect rect;
        int status = 0;
        bool done = false;
        TileBlock memory;
        uint8_t* data = nullptr;
        size_t rowBytes = 0, planeBytes = 0;
    };
    // A worker thread's life, from the first Start to the destructor: it takes its part in
    // every Start after `seen` and runs the bands of a fetch that asks for them.
    void Loop(int worker, std::uint64_t seen);
    // Start without its guard against memory that cannot be had.
    bool StartSteps(const ModuleTable* module, const std::string& classId, const DynamicParameters& parameters,
                    const RenderSource& source, HostFilterRecord* record, ColourConverter* converter,
                    const InterleavedTarget* target);
    // Its part in one Start (the lock held on entry and on return): worker 0's filter is
    // made and prepared by Start; the others make theirs and prepare them on the shared
    // buffers. Then it renders tiles, unless the start is abandoned.
    void Work(int worker, std::unique_lock<std::mutex>& lock);
    void RenderTiles(int worker, std::unique_lock<std::mutex>& lock);
    // Waits until `done` holds, running the bands of a fetch meanwhile.
    template <class Done>
    void WaitServing(std::unique_lock<std::mutex>& lock, Done&& done);
    // Runs one band that waits for a thread; false when none does.
    bool TakeBand(std::unique_lock<std::mutex>& lock);
    bool BandWaiting() const { return bandWork_ != nullptr && bandNext_ < bandCount_; }
    // The fetch's band runner: the calling thread and idle workers run the bands.
    void RunBands(int count, const std::function<void(int)>& work);
    TileBlock TakeTileMemory();

    int workers_;
    bool lackedMemory_ = false;  // written by Start and, under the lock, by the workers it waits for
    ThreadStartFaults* threadFaults_ = nullptr;
    RenderSource source_;
    InterleavedTarget target_;  // pixels null: tiles are handed back as planes
    std::vector<std::unique_ptr<FilterTileRenderer>> renderers_;
    std::vector<std::thread> threads_;
    // One per worker, kept from one Start to the next: a filter's work buffers, blur rings
    // and masks of one tile serve the next tiles without page faults.
    std::vector<std::unique_ptr<WorkMemoryPool>> pools_;
    std::vector<Slot> tiles_;
    // Tile memory handed back, for the next tiles: fresh memory costs a page fault per page.
    std::vector<TileBlock> spare_;
    size_t spareBytes_ = 0;  // the size of every spare block
    std::mutex mutex_;
    std::condition_variable changed_;
    // Setting up a Start: workers make their filters, then prepare them on the shared
    // buffers, then render, unless the start is abandoned.
    enum class Phase { kMaking, kPreparing, kRendering, kAbandoned };
    enum class Setup { kPending, kPrepared, kNeedsOwnSet, kFailed };
    Phase phase_ = Phase::kAbandoned;
    ImageBufferSet* shared_ = nullptr;  // while preparing
    std::vector<Setup> setup_;           // per worker
    int readyCount_ = 0;                 // workers past their preparing
    std::function<std::unique_ptr<FilterTileRenderer>()> make_;  // while workers make their filters
    std::uint64_t job_ = 0;  // Starts that reached the workers
    int active_ = 0;         // workers that take part in the current Start
    int working_ = 0;        // of those, the ones not done with it yet
    bool quit_ = false;
    // Bands of a fetch, while one runs.
    const std::function<void(int)>* bandWork_ = nullptr;
    int bandCount_ = 0, bandNext_ = 0, bandDone_ = 0;
    int nextToTake_ = 0;     // the next tile a worker takes
    int nextToHand_ = 0;     // the next tile Next hands back
    bool stop_ = false;
};
