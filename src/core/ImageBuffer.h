// The tiled, planar image record that carries pixels between the host, its image
// services and the filters, with its access table of acquire, release and find-tile.
#pragma once

#include <cstdint>
#include <memory>

struct TileRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const TileRect&, const TileRect&) = default;
};

enum ImageColourType : int { kColourRgb = 1, kColourGrey = 2, kColourCmyk = 4, kColourLab = 5 };

enum ImageAccessMode : int { kAccessRead = 1, kAccessWrite = 2, kAccessRandom = 3 };

// One acquired tile. `data` is the first sample of plane 0, 16-byte aligned.
struct TileInfo {
    std::uint8_t* data = nullptr;
    int planeStride = 0;
    int rowStride = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

// What `acquire` fills. Empty: x = y = -1, w = h = 0, no tiles.
struct RegionDescriptor {
    int x = -1, y = -1, w = 0, h = 0;
    int tilesAcross = 0;
    int tilesDown = 0;
    int mode = 0;
    TileInfo* tiles = nullptr;
};

struct ImageBuffer;

struct ImageAccessTable {
    void (*acquire)(ImageBuffer* buffer, const TileRect* rect, int mode, RegionDescriptor* out);
    void (*release)(ImageBuffer* buffer, RegionDescriptor* region);
    int (*findtile)(ImageBuffer* buffer, int x, int y, TileInfo* out);  // 0 found, 2 none
};

// Field order is that of the interface record; every array holds one entry per tile.
struct ImageBuffer {
    int version;
    int width;
    int height;
    int channels;
    int colourType;
    int bitsPerPixel;
    ImageAccessTable* access;
    int tileCount;
    int* rowStrides;
    int* planeStrides;
    int* borrowed;  // 1: the tile memory belongs to somebody else
    TileRect* tileRects;
    std::uint8_t** tileData;     // raw pointer rounded up to 16 bytes
    std::uint8_t** tileRawData;  // as given: what is freed
};

// bitsPerPixel / 8 / channels, with 0 counted as 1.
int BytesPerSample(const ImageBuffer* buffer);

// Tile memory a buffer owns must come from here, since FreeImageBuffer gives it back.
std::uint8_t* AllocateTileMemory(std::size_t bytes);

// Constructors return null for an unknown colour type. `borrowed` flags as bytes.
ImageBuffer* NewImageBuffer(int tileCount, int width, int height, int colourType, int bytesPerSample,
                            const TileRect* tileRects, const int* rowStrides, const int* planeStrides,
                            std::uint8_t* const* data, const std::uint8_t* borrowed);
ImageBuffer* NewImageBufferTile(int width, int height, int tileX, int tileY, int tileW, int tileH,
                                int colourType, int bytesPerSample, int rowStride, int planeStride,
                                std::uint8_t* data, bool borrowed);
// A view of part of a larger buffer in the coordinates of a rectangle at (offsetX, offsetY).
ImageBuffer* NewImageBufferRect(int offsetX, int offsetY, int width, int height, int tileX, int tileY,
                                int tileW, int tileH, int colourType, int bytesPerSample, int rowStride,
                                int planeStride, std::uint8_t* data, bool borrowed);
// A one-tile buffer over `rect` that owns its (uninitialised) memory, every row of every
// plane 16-byte aligned; null for samples other than 1 or 2 bytes.
ImageBuffer* NewWorkBuffer(const ImageBuffer* buffer, const TileRect& rect);
void FreeImageBuffer(ImageBuffer* buffer);
inline void FreeWorkBuffer(ImageBuffer* buffer) { FreeImageBuffer(buffer); }

// A buffer with one owner, given back by FreeImageBuffer (a work buffer's too).
struct ImageBufferRelease {
    void operator()(ImageBuffer* buffer) const { FreeImageBuffer(buffer); }
};
using OwnedImageBuffer = std::unique_ptr<ImageBuffer, ImageBufferRelease>;

// Rectangle utilities of the image services.
void InflateRect(TileRect& rect, int dx, int dy);
void ClipRectToSize(TileRect& rect, int width, int height);
void IntersectRect(TileRect& rect, const TileRect& other);
bool RectContains(const TileRect& outer, const TileRect& inner);

// The first tile, in index order, that wholly contains `rect` (edges inclusive); -1 for none.
int FindTileForRect(const ImageBuffer* buffer, const TileRect& rect);
