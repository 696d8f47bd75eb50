/*
 * Draws an image buffer's control-point mask into a wxImage and wraps preview pixel memory as a
 * one-tile ImageBuffer. Render sends the mask views to DrawMaskPlane and leaves other views to the
 * base class. DrawMaskPlane acquires the mask's tile, maps output pixels to mask samples by zoom
 * and buffer scale, and releases the tile on each way out. WrapPreviewBufferRect stands apart from
 * the class and works on whichever PreviewBuffer it is given.
 */
#include "filter_host/IPMFilterBuffer.h"

#include <algorithm>

#include <wx/image.h>

#include "core/FileUtils.h"

wxIMPLEMENT_DYNAMIC_CLASS(IPMFilterBuffer, PreviewBufferFiltered);

namespace {

// Rounds up for a non-negative `a` and positive `b`, so a partly covered last sample still counts:
// 100 pixels at scale 8 give 107 / 8 = 13.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

IPMFilterBuffer::IPMFilterBuffer(const wxRect& rect, int scale, int layout, int imageMode, const wxRect& sourceRect,
                                 PreviewBuffer* source, FilterObjectPreview* filter, FilterData* data,
                                 const wxSize& imageSize)
    : PreviewBufferFiltered(rect, scale, layout, imageMode, sourceRect, source, filter, data, imageSize) {}

// The buffer owns both images, yet the setters only store the pointer: whoever replaces an image
// must free the old one first.
IPMFilterBuffer::~IPMFilterBuffer() {
    FreeImageBuffer(mask_);
    FreeImageBuffer(work_);
}

void IPMFilterBuffer::Render(wxImage& image, const wxRect& rect, int zoomNum, int zoomDen, int view) {
    const bool maskView = view >= kViewMaskGrey && view <= kViewMaskRedLast;
    if (!maskView || GetFilterObject() == nullptr) {
        PreviewBuffer::Render(image, rect, zoomNum, zoomDen, view);
        return;
    }
    if (view <= kViewMaskGreyLast) {
        DrawMaskPlane(image, rect, zoomNum, zoomDen, view - kViewMaskGrey, false);
        return;
    }
    // The composite has to be drawn first, because the red overlay blends with the pixels already
    // in the image.
    PreviewBuffer::Render(image, rect, zoomNum, zoomDen, kViewComposite);
    DrawMaskPlane(image, rect, zoomNum, zoomDen, view - kViewMaskRed, true);
}

void IPMFilterBuffer::DrawMaskPlane(wxImage& image, const wxRect& rect, int c, int d, int p, bool red) {
    // A plane the mask doesn't have leaves the image as it was, so a red view then shows the bare
    // composite.
    if (mask_ == nullptr || p >= mask_->channels || mask_->tileCount < 1 || !image.IsOk() || c < 1 || d < 1) return;
    const wxRect& B = GetRect();
    const int b = GetScale();
    if (rect.width < 1 || rect.height < 1 || !B.Contains(rect.GetTopLeft()) || !B.Contains(rect.GetBottomRight()))
        return;
    // The mask's one tile holds the buffer's rectangle at its scale; reads stay inside it.
    const TileRect tile = mask_->tileRects[0];
    RegionDescriptor area;
    mask_->access->acquire(mask_, &tile, kAccessRead, &area);
    if (area.tiles == nullptr || area.w <= 0 || area.h <= 0) {
        mask_->access->release(mask_, &area);
        return;
    }
    const TileInfo& t = area.tiles[0];
    const int bytes = BytesPerSample(mask_);
    // Offset in mask samples from the buffer's corner: with B.x 64, rect.x 100 and scale 8, 36 / 8
    // = column 4.
    const int startColumn = (rect.x - B.x) / b, startRow = (rect.y - B.y) / b;
    // Samples available from the start pointer on.
    const int columns = t.w - startColumn, rows = t.h - startRow;
    // Must come before any sampling: std::clamp needs an upper bound no lower than 0.
    if (columns < 1 || rows < 1) {
        mask_->access->release(mask_, &area);
        return;
    }
    // With 2-byte samples the high byte of each little-endian sample: 8 bits are shown.
    const std::uint8_t* start = t.data + std::ptrdiff_t(startColumn) * bytes + std::ptrdiff_t(startRow) * t.rowStride +
                                std::ptrdiff_t(p) * t.planeStride + (bytes == 2 ? 1 : 0);
    // Positions past the mask's edge repeat its last column or row, so rounding at the border
    // can't read outside the tile.
    auto sample = [&](int column, int row) {
        return start[std::ptrdiff_t(std::clamp(row, 0, rows - 1)) * t.rowStride +
                     std::ptrdiff_t(std::clamp(column, 0, columns - 1)) * bytes];
    };
    const int W = image.GetWidth(), H = image.GetHeight();
    unsigned char* out = image.GetData();
    auto put = [&](int x, int y, int v) {
        unsigned char* px = out + (std::ptrdiff_t(y) * W + x) * 3;
        if (!red) {
            px[0] = px[1] = px[2] = static_cast<unsigned char>(v);
            return;
        }
        // The mask value is the opacity of pure red: 0 keeps the pixel, 255 gives (255, 0, 0), and
        // 128 over a red of 200 gives 128 + 99 = 227. The sum can't pass 255.
        px[0] = static_cast<unsigned char>(v + px[0] * (255 - v) / 255);
        px[1] = static_cast<unsigned char>(px[1] * (255 - v) / 255);
        px[2] = static_cast<unsigned char>(px[2] * (255 - v) / 255);
    };
    // Enlarged, or finer than the buffer's scale: each sampled value fills a c x c block, and
    // neighbouring blocks may share a mask sample.
    if (c > 1 || d < b) {
        const int x0 = rect.x / b, x1 = (rect.x + rect.width - 1) / b;
        const int y0 = rect.y / b, y1 = (rect.y + rect.height - 1) / b;
        for (int m = 0; m < H / c; ++m) {
            const int row = std::clamp(((rect.y / d + m) * d) / b - y0, 0, y1 - y0);
            for (int l = 0; l < W / c; ++l) {
                // Steps are counted from the image's origin, not the rectangle's: with rect.x 8, d
                // 1, b 4 and l 5, 13 / 4 = 3, less x0 = 2, gives column 1.
                const int column = std::clamp(((rect.x / d + l) * d) / b - x0, 0, x1 - x0);
                const int v = sample(column, row);
                for (int i = 0; i < c; ++i)
                    for (int j = 0; j < c; ++j) put(l * c + j, m * c + i, v);
            }
        }
    } else if (d == b) {
        for (int i = 0; i < H; ++i)
            for (int j = 0; j < W; ++j) put(j, i, sample(j, i));
    } else {
        // Coarser than the buffer: samples are skipped, not averaged. With d 8 and b 2, output
        // column 3 reads sample 12. The product is 64-bit so that it can't overflow before the
        // division.
        for (int i = 0; i < H; ++i)
            for (int j = 0; j < W; ++j)
                put(j, i, sample(int(static_cast<long long>(j) * d / b), int(static_cast<long long>(i) * d / b)));
    }
    mask_->access->release(mask_, &area);
}

ImageBuffer* WrapPreviewBufferRect(const wxRect& rect, PreviewBuffer* buffer, bool fill) {
    if (buffer == nullptr) return nullptr;
    const int s = buffer->GetScale();
    const int width = CeilDiv(rect.width, s), height = CeilDiv(rect.height, s);
    // The origin rounds down while the size rounds up.
    const int ox = rect.x / s, oy = rect.y / s;
    unsigned char* data = nullptr;
    int pixel = 0, row = 0, plane = 0;
    // The filter reads and writes the converted plane when there is one.
    const bool got = fill ? buffer->GetData(buffer->GetRect(), s, &data, &pixel, &row, &plane, true)
                          : buffer->GetDataNoFill(buffer->GetRect(), s, &data, &pixel, &row, &plane, true);
    if (!got) data = nullptr;
    int colourType = -1;
    // Colour space, sample size and strides are all asked for with the same `true` as the pixels,
    // so they describe the same plane; mixing them would misread the memory.
    ColourTypeFromPreviewMode(&colourType, buffer->GetColourSpace(true));
    const wxRect& own = buffer->GetScaledRect();
    return NewImageBufferRect(ox, oy, width, height, own.x, own.y, own.width, own.height, colourType,
                              buffer->GetBytesPerSample(true), row, plane, data, true);
}
