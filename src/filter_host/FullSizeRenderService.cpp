#include "filter_host/FullSizeRenderService.h"

#include "core/ThreadStart.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <sys/mman.h>
#include <tmmintrin.h>

#include "preview/ImageBufferSet.h"
#include "core/HostFilterRecord.h"
#include "core/ParameterBlock.h"
#include "filter_interface/FilterInterface.h"
#include "filter_interface/FilterRegistry.h"

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

bool Knows(const ModuleTable* module, const std::string& classId) {
    for (const FilterRegistryNode* n = module->getinfo()->head; n != nullptr; n = n->next)
        if (classId == n->classId) return true;
    return false;
}

// Planes of one tile: rows padded to 16 bytes, the block 16-byte aligned.
size_t PaddedRow(int width, int bytesPerSample) { return (size_t(width) * size_t(bytesPerSample) + 15) / 16 * 16; }

// Interleaves `n` samples of `bytes` (1 or 2) bytes from three planes: the reference.
void MergeRgbPlain(const uint8_t* __restrict r, const uint8_t* __restrict g, const uint8_t* __restrict b, int bytes,
                   int n, uint8_t* __restrict out) {
    if (bytes == 1) {
        for (int x = 0; x < n; ++x) {
            out[3 * x] = r[x];
            out[3 * x + 1] = g[x];
            out[3 * x + 2] = b[x];
        }
        return;
    }
    for (int x = 0; x < n; ++x) {
        std::memcpy(out + 6 * x, r + 2 * x, 2);
        std::memcpy(out + 6 * x + 2, g + 2 * x, 2);
        std::memcpy(out + 6 * x + 4, b + 2 * x, 2);
    }
}

// Shuffle masks that place plane c's bytes into output vector v of a 48-byte block of
// e-byte samples; 0x80 leaves a byte for another plane.
struct MergeMasks {
    alignas(16) uint8_t m[2][3][3][16];  // [e - 1][output vector][plane][byte]
    constexpr MergeMasks() : m{} {
        for (int e = 1; e <= 2; ++e)
            for (int v = 0; v < 3; ++v)
                for (int c = 0; c < 3; ++c)
                    for (int j = 0; j < 16; ++j) {
                        const int pos = v * 16 + j, pixel = pos / (3 * e);
                        m[e - 1][v][c][j] = uint8_t((pos / e) % 3 == c ? pixel * e + pos % e : 0x80);
                    }
    }
};
constexpr MergeMasks kMergeMasks;

__attribute__((target("ssse3"))) void MergeRgbSsse3(const uint8_t* r, const uint8_t* g, const uint8_t* b, int bytes,
                                                    int n, uint8_t* out) {
    const int perBlock = 16 / bytes;  // pixels in one 48-byte block
    const auto& m = kMergeMasks.m[bytes - 1];
    __m128i mask[3][3];
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c) mask[v][c] = _mm_load_si128(reinterpret_cast<const __m128i*>(m[v][c]));
    int x = 0;
    for (; x + perBlock <= n; x += perBlock) {
        const size_t at = size_t(x) * size_t(bytes);
        const __m128i in[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + at)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + at)),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at))};
        uint8_t* o = out + 3 * at;
        for (int v = 0; v < 3; ++v) {
            const __m128i w = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(in[0], mask[v][0]),
                                                        _mm_shuffle_epi8(in[1], mask[v][1])),
                                           _mm_shuffle_epi8(in[2], mask[v][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * v), w);
        }
    }
    const size_t done = size_t(x) * size_t(bytes);
    MergeRgbPlain(r + done, g + done, b + done, bytes, n - x, out + 3 * done);
}

// The image at 1/8 is read in the host's tiles, 256 x 256 where the host states no size of
// its own: rows of 256 bytes each, too short for the processor to read ahead, so the fetch
// waits on memory. Where the host states no tile size, the prepare's fetch asks for the
// whole image as one tile instead (the render has it decoded whole already), which the
// fetch can then average in bands on several threads; the blocks averaged are the same.
// The host's record is its own again afterwards.
class WholeImageFetch {
public:
    explicit WholeImageFetch(HostFilterRecord* record)
        : record_(record), width_(record ? record->inTileWidth : 0), height_(record ? record->inTileHeight : 0) {
        if (record_ == nullptr || width_ != 0 || height_ != 0) return;
        const wxRect r = HostFilterRecord::GetFilterRect(record_);
        record_->inTileWidth = std::int16_t(std::clamp((r.width + 15) / 16 * 16, 0, 32752));
        record_->inTileHeight = std::int16_t(std::clamp((r.height + 15) / 16 * 16, 0, 32752));
    }
    ~WholeImageFetch() {
        if (record_ == nullptr) return;
        record_->inTileWidth = width_;
        record_->inTileHeight = height_;
    }
    WholeImageFetch(const WholeImageFetch&) = delete;
    WholeImageFetch& operator=(const WholeImageFetch&) = delete;

private:
    HostFilterRecord* record_;
    std::int16_t width_, height_;
};

}  // namespace

void MergeRgb(const uint8_t* r, const uint8_t* g, const uint8_t* b, int bytes, int n, uint8_t* out, bool plain) {
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    (ssse3 && !plain ? MergeRgbSsse3 : MergeRgbPlain)(r, g, b, bytes, n, out);
}

void WriteInterleaved(const uint8_t* planes, size_t rowBytes, size_t planeBytes, int bytesPerSample,
                      const TileRect& rect, const InterleavedTarget& target) {
    const size_t bps = size_t(bytesPerSample), channels = size_t(target.channels);
    for (int y = 0; y < rect.h; ++y) {
        const uint8_t* p0 = planes + size_t(y) * rowBytes;
        const uint8_t* p1 = p0 + planeBytes;
        const uint8_t* p2 = p1 + planeBytes;
        uint8_t* out = target.pixels + size_t(rect.y + y) * target.stride + size_t(rect.x) * channels * bps;
        if (channels == 3) {
            MergeRgb(p0, p1, p2, bytesPerSample, rect.w, out);
        } else if (bps == 1) {  // grey: the three results averaged back into one plane
            for (int x = 0; x < rect.w; ++x) out[x] = uint8_t((p0[x] + p1[x] + p2[x]) / 3);
        } else {
            const auto* a = reinterpret_cast<const uint16_t*>(p0);
            const auto* b = reinterpret_cast<const uint16_t*>(p1);
            const auto* c = reinterpret_cast<const uint16_t*>(p2);
            for (int x = 0; x < rect.w; ++x) {
                const uint16_t v = uint16_t((unsigned(a[x]) + b[x] + c[x]) / 3);
                std::memcpy(out + 2 * size_t(x), &v, 2);
            }
        }
    }
}

// ---------------------------------------------------------------- grid

TileRect TileGrid::Tile(int index, int imageWidth, int imageHeight) const {
    if (columns <= 0 || rows <= 0) return {};
    const int column = index % columns, row = index / columns;
    TileRect t{column * tileWidth, row * tileHeight, tileWidth, tileHeight};
    IntersectRect(t, TileRect{0, 0, imageWidth, imageHeight});
    return t;
}

TileGrid MakeTileGrid(int width, int height) {
    TileGrid g;
    if (width <= 0 || height <= 0) return g;
    g.columns = CeilDiv(width, 1024);
    g.rows = CeilDiv(height, 1024);
    g.tileWidth = (CeilDiv(width, g.columns) + 15) / 16 * 16;
    g.tileHeight = CeilDiv(height, g.rows);
    return g;
}

TileRect AlignSourceRect(TileRect source) {
    const int x = source.x / 16 * 16;  // truncating: -5 becomes 0
    source.w += source.x - x;
    source.x = x;
    return source;
}

// ---------------------------------------------------------------- one worker's filter

FilterTileRenderer::FilterTileRenderer(const ModuleTable* module, const std::string& classId,
                                       const DynamicParameters& parameters, const wxSize& imageSize, int imageMode)
    : classId_(classId), host_(nullptr, wxString::FromUTF8(classId), &parameters_) {
    if (module == nullptr || classId.empty()) return;
    record_ = module->createfilter(host_.GetInterface(), classId.c_str());
    if (record_ == nullptr) return;
    // The filter's own parameters (its control points and base effect among them) over the defaults.
    ParameterBlock* block = nullptr;
    parameters.WriteBlock(wxString::FromUTF8(classId) + ".", &block);
    if (block != nullptr) {
        parameters_.ReadBlock(block, false);
        ReleaseParameterBlock(block);
    }
    adapter_ = std::make_unique<IPMFilterObject>(record_, &parameters_, imageSize,
                                                 wxRect(0, 0, imageSize.x, imageSize.y), SupportedPixelType(imageMode),
                                                 wxString::FromUTF8(classId));
    data_.reset(adapter_->CreateFilterData(1));
}

FilterTileRenderer::~FilterTileRenderer() {
    data_.reset();
    adapter_.reset();
    if (record_ != nullptr) record_->destroy(record_, nullptr);
}

FilterTileRenderer::SharedPrepare FilterTileRenderer::PrepareOnShared(ImageBufferSet* shared) {
    if (!adapter_ || shared == nullptr) return SharedPrepare::kRefused;
    // As a set of its own would: the filter prepares on the 1/8 source, and only a filter
    // that asks for other regions needs buffers of its own.
    wxRect* regions = nullptr;
    int regionScale = shared->GetScale(), count = 1;
    bool tileable = false;
    const int status = adapter_->GetRequiredRegions(shared->GetScale(), 1, &regions, &regionScale, &count, &tileable);
    delete[] regions;
    const bool plain = regionScale == shared->GetScale() && count == 1;
    if (status != 0 || count == 0 || plain) {
        adapter_->PrepareImage(shared->GetSourceBuffer(), 0);
        if (status == 0 && count == 0) adapter_->PrepareRegion(nullptr, 0, 0, 1);  // what the set would ask
        return adapter_->GetPrepareGeneration() > 0 ? SharedPrepare::kPrepared : SharedPrepare::kRefused;
    }
    return SharedPrepare::kNeedsOwnSet;
}

bool FilterTileRenderer::PrepareOwnSet(HostFilterRecord* record, ColourConverter* converter,
                                       const FetchBands& bands) {
    if (!adapter_ || record == nullptr) return false;
    const WholeImageFetch whole(record);
    ImageBufferSet set(record, converter, adapter_.get(), 8, nullptr, nullptr, ImageBufferSet::Use::PrepareOnly,
                       bands);
    set.PrepareFilter();
    return adapter_->GetPrepareGeneration() > 0;
}

bool FilterTileRenderer::Prepare(HostFilterRecord* record, ColourConverter* converter, ImageBufferSet* shared) {
    if (!adapter_ || record == nullptr) return false;
    if (shared != nullptr) {
        const SharedPrepare done = PrepareOnShared(shared);
        if (done != SharedPrepare::kNeedsOwnSet) return done == SharedPrepare::kPrepared;
    }
    return PrepareOwnSet(record, converter);
}

TileRect FilterTileRenderer::SourceRectFor(const TileRect& tile) {
    wxRect out(tile.x, tile.y, tile.w, tile.h);
    if (adapter_) adapter_->GetSourceRect(out, wxRect(tile.x, tile.y, tile.w, tile.h), 1);
    TileRect r{out.x, out.y, out.width, out.height};
    ClipRectToSize(r, source_.width, source_.height);
    return AlignSourceRect(r);
}

int FilterTileRenderer::Render(const TileRect& tile, uint8_t* out, size_t rowBytes, size_t planeBytes) {
    if (!adapter_) return IPM_NO_HOST;
    const TileRect s = SourceRectFor(tile);
    const uint8_t* first = source_.data + size_t(s.y) * source_.rowBytes + size_t(s.x) * size_t(source_.bytesPerSample);
    return adapter_->ProcessRect(1, wxRect(s.x, s.y, s.w, s.h), source_.bytesPerSample, int(source_.rowBytes),
                                 int(source_.planeBytes), first, wxRect(tile.x, tile.y, tile.w, tile.h),
                                 source_.bytesPerSample, int(rowBytes), int(planeBytes), out, data_.get());
}

// ---------------------------------------------------------------- the pool

FullSizeRenderService::FullSizeRenderService(int workers, ThreadStartFaults* threadFaults)
    : workers_(workers > 0 ? workers : UsableCores()),
      threadFaults_(threadFaults) {
    for (int i = 0; i < workers_; ++i) pools_.push_back(std::make_unique<WorkMemoryPool>());
}

FullSizeRenderService::~FullSizeRenderService() {
    Finish();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

bool FullSizeRenderService::Start(const ModuleTable* module, const std::string& classId,
                                  const DynamicParameters& parameters, const RenderSource& source,
                                  HostFilterRecord* record, ColourConverter* converter,
                                  const InterleavedTarget* target) {
    try {
        return StartSteps(module, classId, parameters, source, record, converter, target);
    } catch (const std::bad_alloc&) {
        // Workers told to start are stopped and waited for; the image is not rendered.
        Finish();
        lackedMemory_ = true;
        return false;
    }
}

bool FullSizeRenderService::StartSteps(const ModuleTable* module, const std::string& classId,
                                       const DynamicParameters& parameters, const RenderSource& source,
                                       HostFilterRecord* record, ColourConverter* converter,
                                       const InterleavedTarget* target) {
    Finish();  // the workers are idle from here: none writes the flag
    lackedMemory_ = false;
    const TileGrid grid = MakeTileGrid(source.width, source.height);
    if (module == nullptr || source.data == nullptr || record == nullptr || grid.Count() == 0) return false;
    const int mode = source.planeBytes == 0 ? (source.bytesPerSample == 2 ? 10 : 1)
                                            : (source.bytesPerSample == 2 ? 11 : 3);
    const wxSize imageSize(source.width, source.height);
    // The workers' threads live as long as the service: on this kind of machine starting
    // eight threads costs a millisecond, a tenth of a quick filter's render.
    // A system out of threads leaves fewer workers; with none the image cannot be rendered.
    for (int i = int(threads_.size()); i < workers_; ++i) {
        std::thread t;
        if (!TryStartThread(&t, [this, i, seen = job_] { Loop(i, seen); }, threadFaults_)) {
            workers_ = i;
            break;
        }
        threads_.push_back(std::move(t));
    }
    if (workers_ == 0) return false;
    const int workers = std::min(workers_, grid.Count());
    {
        std::lock_guard<std::mutex> lock(mutex_);
        source_ = source;
        target_ = target != nullptr && target->pixels != nullptr ? *target : InterleavedTarget{};
        // Every tile's memory is the size of a whole grid tile, so any block serves any tile.
        const size_t bytes = 3 * PaddedRow(grid.tileWidth, source.bytesPerSample) * size_t(grid.tileHeight) + 15;
        if (bytes != spareBytes_) spare_.clear();
        spareBytes_ = bytes;
        tiles_.clear();
        tiles_.resize(size_t(grid.Count()));
        for (int i = 0; i < grid.Count(); ++i) tiles_[size_t(i)].rect = grid.Tile(i, source.width, source.height);
        nextToTake_ = nextToHand_ = 0;
        stop_ = false;
        phase_ = Phase::kMaking;
        shared_ = nullptr;
        readyCount_ = 0;
        setup_.assign(size_t(workers), Setup::kPending);
        renderers_.clear();
        renderers_.resize(size_t(workers));
        // Only used until every worker has answered, which this call waits for.
        make_ = [module, &classId, &parameters, imageSize, mode] {
            return std::make_unique<FilterTileRenderer>(module, classId, parameters, imageSize, mode);
        };
        active_ = working_ = workers;
        ++job_;
    }
    changed_.notify_all();

    // The other workers make their filters, and later prepare them on the first one's
    // buffers, while this thread makes and prepares the first: preparing is the part of a
    // render that no second core can share, so it is kept as short as it can be. The
    // image is averaged down for it on every worker.
    bool ok = false, lacked = false;
    std::unique_ptr<FilterTileRenderer> first;
    const FetchBands bands{workers, [this](int count, const std::function<void(int)>& work) { RunBands(count, work); }};
    std::unique_ptr<ImageBufferSet> shared;
    // The image at 1/8 and the filter's preparation on it take memory the photo's size
    // decides: without it the image is not rendered, and the workers are told so below.
    try {
        first = std::make_unique<FilterTileRenderer>(module, classId, parameters, imageSize, mode);
        // The module makes no filter it knows only when the filter's making threw.
        lacked = !first->Valid() && Knows(module, classId);
        if (first->Valid()) {
            // The first worker's buffers: the image at 1/8, which the others prepare on too.
            const WholeImageFetch whole(record);
            shared = std::make_unique<ImageBufferSet>(record, converter, first->Adapter(), 8, nullptr, nullptr,
                                                      ImageBufferSet::Use::PrepareOnly, bands);
            shared->PrepareFilter();
            ok = first->Adapter()->GetPrepareGeneration() > 0;
            lacked = !ok && (shared->GetSourceBuffer()->LackedMemory() ||
                             first->Adapter()->LastPrepareStatus() == IPM_NO_MEMORY);
        }
        first->SetSource(source);
    } catch (const std::bad_alloc&) {
        ok = false;
        lacked = true;
    }
    std::vector<int> ownSets;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (lacked) lackedMemory_ = true;
        renderers_[0] = std::move(first);
        setup_[0] = ok ? Setup::kPrepared : Setup::kFailed;
        shared_ = shared.get();
        phase_ = ok ? Phase::kPreparing : Phase::kAbandoned;
        changed_.notify_all();
        // Every worker's answer; those that need buffers of their own are prepared here, in
        // turn, since they read the image through the host record.
        changed_.wait(lock, [&] { return readyCount_ == workers - 1; });
        make_ = nullptr;
        for (int i = 1; i < workers; ++i) {
            if (setup_[size_t(i)] == Setup::kNeedsOwnSet) ownSets.push_back(i);
            else if (setup_[size_t(i)] != Setup::kPrepared) ok = false;
        }
    }
    for (const int i : ownSets) {
        if (!ok) break;
        FilterTileRenderer& renderer = *renderers_[size_t(i)];
        try {
            ok = renderer.PrepareOwnSet(record, converter, bands);
            lacked = !ok && renderer.Adapter()->LastPrepareStatus() == IPM_NO_MEMORY;
        } catch (const std::bad_alloc&) {
            ok = false;
            lacked = true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (lacked) lackedMemory_ = true;
        shared_ = nullptr;
        phase_ = ok ? Phase::kRendering : Phase::kAbandoned;
    }
    changed_.notify_all();
    if (!ok) {
        Finish();
        return false;
    }
    return true;
}

bool FullSizeRenderService::TakeBand(std::unique_lock<std::mutex>& lock) {
    if (bandWork_ == nullptr || bandNext_ >= bandCount_) return false;
    const int band = bandNext_++;
    const std::function<void(int)>* work = bandWork_;
    lock.unlock();
    (*work)(band);
    lock.lock();
    if (++bandDone_ == bandCount_) changed_.notify_all();
    return true;
}

void FullSizeRenderService::RunBands(int count, const std::function<void(int)>& work) {
    std::unique_lock<std::mutex> lock(mutex_);
    bandWork_ = &work;
    bandCount_ = count;
    bandNext_ = bandDone_ = 0;
    changed_.notify_all();
    while (TakeBand(lock)) {
    }
    changed_.wait(lock, [&] { return bandDone_ == bandCount_; });
    bandWork_ = nullptr;
    bandCount_ = bandNext_ = bandDone_ = 0;
}

template <class Done>
void FullSizeRenderService::WaitServing(std::unique_lock<std::mutex>& lock, Done&& done) {
    for (;;) {
        changed_.wait(lock, [&] { return done() || BandWaiting(); });
        if (done()) return;
        TakeBand(lock);
    }
}

void FullSizeRenderService::Loop(int worker, std::uint64_t seen) {
    const WorkMemoryPool::Scope bound(pools_[size_t(worker)].get());
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return quit_ || BandWaiting() || job_ != seen; });
        if (quit_) return;
        if (TakeBand(lock)) continue;
        seen = job_;
        if (worker < active_) Work(worker, lock);
    }
}

namespace {
constexpr size_t kLargePage = size_t{2} << 20;
}

void FullSizeRenderService::TileBlockDeleter::operator()(uint8_t* block) const {
    ::operator delete[](block, std::align_val_t{kLargePage});
}

FullSizeRenderService::TileBlock FullSizeRenderService::NewTileBlock(size_t bytes) {
    const size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    auto* block = static_cast<uint8_t*>(::operator new[](whole, std::align_val_t{kLargePage}, std::nothrow));
    if (block != nullptr && ::madvise(block, whole, MADV_HUGEPAGE) != 0) {
        // Without large pages the block works the same; its first touch only costs more.
    }
    return TileBlock(block);
}

FullSizeRenderService::TileBlock FullSizeRenderService::TakeTileMemory() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            TileBlock memory = std::move(spare_.back());
            spare_.pop_back();
            return memory;
        }
    }
    return NewTileBlock(spareBytes_);
}

void FullSizeRenderService::Work(int worker, std::unique_lock<std::mutex>& lock) {
    if (worker > 0) {
        // Made here, prepared here on the first worker's buffers once they exist.
        lock.unlock();
        std::unique_ptr<FilterTileRenderer> made;
        try {
            made = make_();
        } catch (const std::bad_alloc&) {
            made.reset();
        }
        lock.lock();
        WaitServing(lock, [this] { return phase_ != Phase::kMaking || stop_; });
        Setup setup = Setup::kFailed;
        bool lacked = false;
        const bool preparing = phase_ == Phase::kPreparing && !stop_;
        if (preparing && (!made || !made->Valid())) {
            // The first worker made the same filter: this one could not have the memory for
            // its own. The start fails, told why.
            lacked = true;
        } else if (preparing) {
            ImageBufferSet* shared = shared_;
            lock.unlock();
            const FilterTileRenderer::SharedPrepare done = made->PrepareOnShared(shared);
            made->SetSource(source_);
            lacked = done == FilterTileRenderer::SharedPrepare::kRefused &&
                     made->Adapter()->LastPrepareStatus() == IPM_NO_MEMORY;
            lock.lock();
            setup = done == FilterTileRenderer::SharedPrepare::kPrepared      ? Setup::kPrepared
                    : done == FilterTileRenderer::SharedPrepare::kNeedsOwnSet ? Setup::kNeedsOwnSet
                                                                              : Setup::kFailed;
        }
        if (lacked) lackedMemory_ = true;
        renderers_[size_t(worker)] = std::move(made);
        setup_[size_t(worker)] = setup;
        ++readyCount_;
        changed_.notify_all();
    }
    // A filter prepared on the shared buffers renders at once; one that needs buffers of
    // its own waits for them. Tiles of a start abandoned later are never handed back.
    const auto ready = [&] {
        return phase_ == Phase::kRendering ||
               (phase_ == Phase::kPreparing && setup_[size_t(worker)] == Setup::kPrepared);
    };
    WaitServing(lock, [&] { return ready() || phase_ == Phase::kAbandoned || stop_; });
    if (ready() && !stop_) RenderTiles(worker, lock);
    --working_;
    changed_.notify_all();
}

void FullSizeRenderService::RenderTiles(int worker, std::unique_lock<std::mutex>& lock) {
    FilterTileRenderer* renderer = renderers_[size_t(worker)].get();
    const bool intoTarget = target_.pixels != nullptr;
    // Workers run ahead of the caller by a few tiles only: finished tiles hold memory.
    // Tiles written into the target hold none, so those workers never wait.
    const int lookahead = intoTarget ? int(tiles_.size()) : 2 * workers_;
    // Into the target, one block serves all of this worker's tiles, and goes back to the
    // spares for the next image.
    TileBlock own;
    for (;;) {
        changed_.wait(lock, [&] {
            return stop_ || nextToTake_ >= int(tiles_.size()) || nextToTake_ < nextToHand_ + lookahead;
        });
        if (stop_ || nextToTake_ >= int(tiles_.size())) break;
        const int index = nextToTake_++;
        Slot& s = tiles_[size_t(index)];  // only this worker touches it until it is done
        lock.unlock();
        int status = 0;
        const size_t rowBytes = PaddedRow(s.rect.w, source_.bytesPerSample);
        const size_t planeBytes = rowBytes * size_t(s.rect.h);
        TileBlock memory = own ? std::move(own) : TakeTileMemory();
        uint8_t* data = nullptr;
        if (!memory) {
            status = IPM_NO_MEMORY;
        } else {
            data = memory.get() + (16 - reinterpret_cast<uintptr_t>(memory.get()) % 16) % 16;
            status = renderer->Render(s.rect, data, rowBytes, planeBytes);
            if (intoTarget) {
                if (status == 0) WriteInterleaved(data, rowBytes, planeBytes, source_.bytesPerSample, s.rect, target_);
                own = std::move(memory);
                data = nullptr;
            }
        }
        lock.lock();
        s.memory = std::move(memory);
        s.data = data;
        s.rowBytes = data ? rowBytes : 0;
        s.planeBytes = data ? planeBytes : 0;
        s.status = status;
        s.done = true;
        changed_.notify_all();
    }
    if (own) spare_.push_back(std::move(own));
}

bool FullSizeRenderService::Next(FinishedTile* out) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (nextToHand_ > 0) {
        Slot& previous = tiles_[size_t(nextToHand_ - 1)];
        if (previous.memory) spare_.push_back(std::move(previous.memory));
        previous.data = nullptr;
    }
    if (nextToHand_ >= int(tiles_.size())) return false;
    Slot& s = tiles_[size_t(nextToHand_)];
    changed_.wait(lock, [&] { return s.done; });
    *out = FinishedTile{nextToHand_, s.rect, s.status, s.data, s.rowBytes, s.planeBytes};
    ++nextToHand_;
    lock.unlock();
    changed_.notify_all();  // a worker may wait for room ahead
    return true;
}

int FullSizeRenderService::WaitRows(int rows) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Tiles run row by row: the rows above the first tile at or below `rows` are whole
    // once every tile before it is.
    for (size_t i = 0;; ++i) {
        changed_.wait(lock, [&] { return stop_ || i >= tiles_.size() || tiles_[i].done; });
        if (stop_) return -1;
        if (i >= tiles_.size()) return source_.height;
        if (tiles_[i].rect.y >= rows) return tiles_[i].rect.y;
        if (tiles_[i].status != 0) return -1;
    }
}

void FullSizeRenderService::Finish() {
    std::vector<std::unique_ptr<FilterTileRenderer>> gone;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        stop_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return working_ == 0; });
        gone = std::move(renderers_);
        renderers_.clear();
        tiles_.clear();  // a waiter for rows may still look
        nextToTake_ = nextToHand_ = 0;
        active_ = 0;
    }
    gone.clear();  // the filters' own teardown, outside the lock
}
