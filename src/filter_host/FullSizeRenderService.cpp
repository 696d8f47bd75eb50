#include "filter_host/FullSizeRenderService.h"

#include <algorithm>
#include <cstring>
#include <new>


#include "preview/ImageBufferSet.h"
#include "core/ParameterBlock.h"
#include "filter_interface/FilterInterface.h"
#include "filter_interface/FilterRegistry.h"

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Planes of one tile: rows padded to 16 bytes, the block 16-byte aligned.
size_t PaddedRow(int width, int bytesPerSample) { return (size_t(width) * size_t(bytesPerSample) + 15) / 16 * 16; }

}  // namespace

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

bool FilterTileRenderer::Prepare(HostFilterRecord* record, ColourConverter* converter, ImageBufferSet* shared) {
    if (!adapter_ || record == nullptr) return false;
    if (shared != nullptr) {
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
            return adapter_->GetPrepareGeneration() > 0;
        }
    }
    ImageBufferSet set(record, converter, adapter_.get(), 8, nullptr);
    set.PrepareFilter();
    return adapter_->GetPrepareGeneration() > 0;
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

FullSizeRenderService::FullSizeRenderService(int workers)
    : workers_(workers > 0 ? workers : std::max(1, int(std::thread::hardware_concurrency()))) {
    for (int i = 0; i < workers_; ++i) pools_.push_back(std::make_unique<WorkMemoryPool>());
}

FullSizeRenderService::~FullSizeRenderService() { Finish(); }

bool FullSizeRenderService::Start(const ModuleTable* module, const std::string& classId,
                                  const DynamicParameters& parameters, const RenderSource& source,
                                  HostFilterRecord* record, ColourConverter* converter) {
    Finish();
    const TileGrid grid = MakeTileGrid(source.width, source.height);
    if (module == nullptr || source.data == nullptr || grid.Count() == 0) return false;
    renderers_.clear();
    std::unique_ptr<ImageBufferSet> shared;
    for (int i = 0; i < workers_ && i < grid.Count(); ++i) {
        const int mode = source.planeBytes == 0 ? (source.bytesPerSample == 2 ? 10 : 1)
                                                : (source.bytesPerSample == 2 ? 11 : 3);
        auto r = std::make_unique<FilterTileRenderer>(module, classId, parameters,
                                                      wxSize(source.width, source.height), mode);
        if (r->Valid() && record != nullptr && !shared) {
            // The first worker's buffers: the image at 1/8, which the others prepare on too.
            shared = std::make_unique<ImageBufferSet>(record, converter, r->Adapter(), 8, nullptr);
            shared->PrepareFilter();
            if (r->Adapter()->GetPrepareGeneration() == 0) {
                renderers_.clear();
                return false;
            }
        } else if (!r->Valid() || !r->Prepare(record, converter, shared.get())) {
            renderers_.clear();
            return false;
        }
        r->SetSource(source);
        renderers_.push_back(std::move(r));
    }
    source_ = source;
    // Every tile's memory is the size of a whole grid tile, so any block serves any tile.
    const size_t bytes = 3 * PaddedRow(grid.tileWidth, source.bytesPerSample) * size_t(grid.tileHeight) + 15;
    if (bytes != spareBytes_) spare_.clear();
    spareBytes_ = bytes;
    tiles_.clear();
    tiles_.resize(size_t(grid.Count()));
    for (int i = 0; i < grid.Count(); ++i) tiles_[size_t(i)].rect = grid.Tile(i, source.width, source.height);
    nextToTake_ = nextToHand_ = 0;
    stop_ = false;
    for (size_t i = 0; i < renderers_.size(); ++i)
        threads_.emplace_back([this, r = renderers_[i].get(), pool = pools_[i].get()] { Work(r, pool); });
    return true;
}

void FullSizeRenderService::Work(FilterTileRenderer* renderer, WorkMemoryPool* pool) {
    const WorkMemoryPool::Scope bound(pool);
    // Workers run ahead of the caller by a few tiles only: finished tiles hold memory.
    const int lookahead = 2 * workers_;
    for (;;) {
        int index;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] {
                return stop_ || nextToTake_ >= int(tiles_.size()) || nextToTake_ < nextToHand_ + lookahead;
            });
            if (stop_ || nextToTake_ >= int(tiles_.size())) return;
            index = nextToTake_++;
        }
        Slot& s = tiles_[size_t(index)];  // only this worker touches it until it is done
        int status = 0;
        const size_t rowBytes = PaddedRow(s.rect.w, source_.bytesPerSample);
        const size_t planeBytes = rowBytes * size_t(s.rect.h);
        std::unique_ptr<uint8_t[]> memory;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!spare_.empty()) {
                memory = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!memory) memory.reset(new (std::nothrow) uint8_t[spareBytes_]);
        uint8_t* data = nullptr;
        if (!memory) {
            status = IPM_NO_MEMORY;
        } else {
            data = memory.get() + (16 - reinterpret_cast<uintptr_t>(memory.get()) % 16) % 16;
            status = renderer->Render(s.rect, data, rowBytes, planeBytes);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            s.memory = std::move(memory);
            s.data = data;
            s.rowBytes = rowBytes;
            s.planeBytes = planeBytes;
            s.status = status;
            s.done = true;
        }
        changed_.notify_all();
    }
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

void FullSizeRenderService::Finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    renderers_.clear();
    tiles_.clear();
    nextToTake_ = nextToHand_ = 0;
}
