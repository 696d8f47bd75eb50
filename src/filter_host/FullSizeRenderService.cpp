#include "filter_host/FullSizeRenderService.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <wx/gdicmn.h>

#include "core/ImageMeasurements.h"
#include "core/ParameterBlock.h"
#include "filter_interface/FilterInterface.h"
#include "filter_interface/FilterRegistry.h"

namespace {

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// Planes of one tile: rows padded to 16 bytes, the block 16-byte aligned.
size_t PaddedRow(int width, int bytesPerSample) { return (size_t(width) * size_t(bytesPerSample) + 15) / 16 * 16; }

struct BufferDeleter {
    void operator()(ImageBuffer* b) const { FreeImageBuffer(b); }
};
using BufferPtr = std::unique_ptr<ImageBuffer, BufferDeleter>;

// The source memory as a one-tile image of the whole picture whose tile is `rect`.
BufferPtr WrapSource(const RenderSource& s, const TileRect& rect) {
    uint8_t* first = const_cast<uint8_t*>(s.data) + size_t(rect.y) * s.rowBytes + size_t(rect.x) * size_t(s.bytesPerSample);
    return BufferPtr(NewImageBufferTile(s.width, s.height, rect.x, rect.y, rect.w, rect.h, kColourRgb, s.bytesPerSample,
                                        int(s.rowBytes), int(s.planeBytes), first, true));
}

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
                                       const DynamicParameters& parameters)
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
}

FilterTileRenderer::~FilterTileRenderer() {
    if (record_ != nullptr) record_->destroy(record_, nullptr);
}

int FilterTileRenderer::Prepare(const RenderSource& source) {
    if (record_ == nullptr) return IPM_NO_HOST;
    source_ = source;
    BufferPtr whole = WrapSource(source, TileRect{0, 0, source.width, source.height});
    if (!whole) return IPM_NO_MEMORY;
    PrepareRequest rq{whole.get(), 0, 1.0, 1, 0, 1, 0, 0};
    if (const int st = record_->prepare(record_, &rq); st != IPM_OK) return st;

    // Control points as the mask engine takes them, with the image's colour under each.
    const wxString prefix = wxString::FromUTF8(classId_) + ".";
    int base = 100, count = 0;
    base_ = parameters_.ReadInt(prefix + "SliderBaseEffect", &base) ? float(base) / 100.0f : 1.0f;
    parameters_.ReadInt(prefix + "ControlPointCount", &count);
    if (count < 0) return IPM_NO_HOST;
    points_.assign(size_t(count), MaskControlPoint{});
    for (int i = 0; i < count; ++i) {
        const wxString p = prefix + wxString::Format("ControlPoint[%d].", i);
        wxPoint pos(0, 0);
        double size = 0;
        int opacity = 0;
        parameters_.ReadPoint(p + "pos", &pos);
        parameters_.ReadDouble(p + "size", &size);
        parameters_.ReadInt(p + "opacity", &opacity);
        MaskControlPoint& m = points_[size_t(i)];
        m.x = pos.x;
        m.y = pos.y;
        m.size = float(size);
        m.opacity = float(opacity) * 0.01f;
        const int at[2] = {pos.x, pos.y};
        double rgb[3] = {0, 0, 0};
        if (const int st = AverageColour(whole.get(), at, 3.0, rgb); st != IPM_OK) return st;
        m.r = rgb[0];
        m.g = rgb[1];
        m.b = rgb[2];
    }
    return IPM_OK;
}

TileRect FilterTileRenderer::SourceRectFor(const TileRect& tile) {
    const RegionSize region{source_.width, source_.height};
    TileRect out = tile;
    if (record_ != nullptr) {
        RegionRequest rq{source_.width, source_.height, tile, tile, 1.0};
        record_->getsourcerect(record_, &rq);  // the filter may widen the source; its status is not needed
        TileRect grown;
        InflateAndClipRect(&tile, &region, 1.0, &grown);
        UnionRect(&grown, &rq.source, &out);
    }
    ClipRectToSize(out, source_.width, source_.height);
    return AlignSourceRect(out);
}

int FilterTileRenderer::Render(const TileRect& tile, uint8_t* out, size_t rowBytes, size_t planeBytes) {
    if (record_ == nullptr) return IPM_NO_HOST;
    const TileRect sourceRect = SourceRectFor(tile);
    BufferPtr src = WrapSource(source_, sourceRect);
    BufferPtr dst(NewImageBufferTile(source_.width, source_.height, tile.x, tile.y, tile.w, tile.h, kColourRgb,
                                     source_.bytesPerSample, int(rowBytes), int(planeBytes), out, true));
    if (!src || !dst) return IPM_NO_MEMORY;
    ProcessRequest rq{src.get(), dst.get(), tile, 1.0, 4, 0};
    if (const int st = record_->process(record_, &rq); st != IPM_OK) return st;
    // Without points at full strength the mask is full scale everywhere and the blend
    // gives the filtered samples back unchanged: skip both.
    if (points_.empty() && base_ == 1.0f) return IPM_OK;
    const RegionSize region{source_.width, source_.height};
    std::unique_ptr<uint8_t[]> maskMemory(new (std::nothrow) uint8_t[planeBytes + 15]);
    if (!maskMemory) return IPM_NO_MEMORY;
    uint8_t* maskData = maskMemory.get() + (16 - reinterpret_cast<uintptr_t>(maskMemory.get()) % 16) % 16;
    BufferPtr mask(NewImageBufferTile(source_.width, source_.height, tile.x, tile.y, tile.w, tile.h, kColourGrey,
                                      source_.bytesPerSample, int(rowBytes), int(planeBytes), maskData, true));
    if (!mask) return IPM_NO_MEMORY;
    if (const int st = ControlPointMask(int(points_.size()), points_.data(), base_, 1.0, &region, &tile, src.get(),
                                        dst.get(), mask.get());
        st != IPM_OK)
        return st;
    return BlendByMask(&tile, src.get(), dst.get(), mask.get(), dst.get());
}

// ---------------------------------------------------------------- the pool

FullSizeRenderService::FullSizeRenderService(int workers)
    : workers_(workers > 0 ? workers : std::max(1, int(std::thread::hardware_concurrency()))) {}

FullSizeRenderService::~FullSizeRenderService() { Finish(); }

bool FullSizeRenderService::Start(const ModuleTable* module, const std::string& classId,
                                  const DynamicParameters& parameters, const RenderSource& source) {
    Finish();
    const TileGrid grid = MakeTileGrid(source.width, source.height);
    if (module == nullptr || source.data == nullptr || grid.Count() == 0) return false;
    renderers_.clear();
    for (int i = 0; i < workers_ && i < grid.Count(); ++i) {
        auto r = std::make_unique<FilterTileRenderer>(module, classId, parameters);
        if (!r->Valid()) {
            renderers_.clear();
            return false;
        }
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
    for (auto& r : renderers_) threads_.emplace_back([this, p = r.get()] { Work(p); });
    return true;
}

void FullSizeRenderService::Work(FilterTileRenderer* renderer) {
    const int prepared = renderer->Prepare(source_);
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
        int status = prepared;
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
            if (status == IPM_OK) status = renderer->Render(s.rect, data, rowBytes, planeBytes);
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
