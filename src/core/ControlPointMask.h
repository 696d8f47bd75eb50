// The control-point mask engine: decides pixel by pixel how strongly a filter's effect
// shows. Control points and a base strength become a one-plane mask (0 = the unfiltered
// pixel, full scale = the filtered one), the mask is smoothed, and the filtered image is
// blended with its source through it. Everything runs at the scale of the buffers (1/n of
// the image), so positions, reach, margins and smoothing radii shrink with the preview.
#pragma once

#include <atomic>
#include <mutex>

#include "core/IPMResult.h"
#include "core/ImageBuffer.h"

// One control point as the filter adapter hands it over.
struct MaskControlPoint {
    int x;          // full-scale pixels, relative to the filter region's origin
    int y;
    float size;     // reach, 0..1; 1 reaches the whole region
    float opacity;  // the strength the point asks for, 0..1
    double r, g, b; // mean source colour under the point, 0..1
};

// The filter region's size in full-scale pixels.
struct RegionSize {
    int width;
    int height;
};

// A point made ready for one call: position at buffer scale, colour coordinates, reach.
struct PreparedMaskPoint {
    float px, py;
    int L, Ca, Cb;
    float radiusFactor;
    float opacity;
};

// Writes every mask sample of `rect` (buffer coordinates; the region's origin is 0). The
// source must hold valid pixels over rect grown by trunc(24 x scale) as far as the region
// reaches; of `filtered` only the depth is used and must equal the source's (24 or 48 bits
// per pixel). The mask must be one plane of the source's sample width whose tile holds
// rect. Status: 83 for depths, 80 for a rect outside the region at this scale or the mask's
// tile, or a scale that names no whole zoom; 85 when memory runs out. Nothing is written
// unless the result is IPM_OK.
IPMResult ControlPointMask(int count, const MaskControlPoint* points, float baseStrength, double scale,
                           const RegionSize* regionSize, const TileRect* rect, ImageBuffer* source,
                           ImageBuffer* filtered, ImageBuffer* mask);

// out = ((V - m) x source + m x filtered) / V per sample over rect, V the full scale. out may
// be `filtered`. 83 unless source, filtered and out share a depth of 24 or 48 bits per pixel
// and the mask is one plane of that sample width; 80 for a rect outside the images or not
// held by one tile of out. Nothing is written unless the result is IPM_OK.
IPMResult BlendByMask(const TileRect* rect, ImageBuffer* source, ImageBuffer* filtered, ImageBuffer* mask,
                      ImageBuffer* out);

// The same at a given implementation level rather than the process's, so that levels can be
// compared in one process. All levels write the same bytes.
IPMResult ControlPointMaskAtLevel(int level, int count, const MaskControlPoint* points, float baseStrength,
                                  double scale, const RegionSize* regionSize, const TileRect* rect,
                                  ImageBuffer* source, ImageBuffer* filtered, ImageBuffer* mask);
IPMResult BlendByMaskAtLevel(int level, const TileRect* rect, ImageBuffer* source, ImageBuffer* filtered,
                             ImageBuffer* mask, ImageBuffer* out);

// The smallest rectangle holding a and b; out may be a or b.
void UnionRect(const TileRect* a, const TileRect* b, TileRect* out);
// `in` grown by trunc(24 x scale) on every side, clipped to [0, width) x [0, height) of
// bounds: the margin the mask engine reads around a rectangle. Always 0.
int InflateAndClipRect(const TileRect* in, const RegionSize* bounds, double scale, TileRect* out);

// ---- The engine's arithmetic, exposed for its tests ----

// Weight of a point by the integer part of its distance measure v: F[i] = 10^6 / (i/5 + 1)^3.
class MaskFalloffTable {
public:
    static constexpr int kSize = 20000;

    // The filled table. The first caller fills it, whichever thread that is; the others
    // wait until the fill is complete.
    const float* Entries();
    // How often the table has been filled: 0 before the first call, then 1 for good.
    int Builds() const { return builds_.load(std::memory_order_acquire); }

private:
    std::once_flag once_;
    std::atomic<int> builds_{0};
    float entries_[kSize] = {};
};

// The process's one falloff table, filled on the first call; never freed.
const float* BuildMaskTables();

// Weights of the luma and the two chroma distances in the distance measure.
inline constexpr float kMaskColorWeights[3] = {90.0f, 170.0f, 170.0f};

// Table index of a distance measure: trunc(v) / 32768 + 1, held to 1 .. kSize - 1 (a far
// point, a NaN or an infinite measure takes the last and weakest entry).
int FalloffIndex(double v);

PreparedMaskPoint PrepareMaskPoint(const MaskControlPoint& point, double scale, const RegionSize& region);

// One raw mask sample at buffer pixel (x, y) whose colour is R, G, B on the 16-bit scale:
// (25 x base + sum w_i x opacity_i) / (25 + sum w_i) of full scale V (255 or 65535).
int RawMaskSample(const PreparedMaskPoint* points, int count, float baseStrength, int x, int y, int R, int G,
                  int B, int fullScale);

// The limited move of the raw mask towards the smoothed one: differences up to the
// threshold pass in full, larger ones are compressed to trunc(e^0.7 x A + B).
struct MergeCurve {
    int threshold;  // 3 on the 8-bit scale, 655 on the 16-bit scale
    float a, b;
};
MergeCurve MakeMergeCurve(int threshold);
int MergeSample(const MergeCurve& curve, int raw, int smoothed);

// In-place box mean of radius `radius` over `rect` of a one-plane buffer; reads outside the
// buffer's tile repeat its nearest edge sample. Radius 0 leaves the samples as they are.
void BoxBlurMask(int level, ImageBuffer* buffer, const TileRect& rect, int radius);
