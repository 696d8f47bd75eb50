// Planar RGB test images for the kernel frame: columns split into tiles of a chosen
// width (each tile the full height), tile memory 128-byte aligned so write addresses and
// line boundaries are known, samples of 1 or 2 bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/ImageBuffer.h"
#include "filter_interface/KernelAccess.h"

class FrameTestImage {
public:
    // Tiles split the columns every tileW pixels (0: one tile), each the full height.
    FrameTestImage(int width, int height, int bytesPerSample, int tileW = 0, int rowPad = 0)
        : FrameTestImage(width, height, bytesPerSample, Columns(width, height, tileW), rowPad) {}

    // Any tiles, in image coordinates; a tile may reach outside the image.
    FrameTestImage(int width, int height, int bytesPerSample, const std::vector<TileRect>& tiles, int rowPad = 0,
                   int colourType = kColourRgb)
        : width_(width), height_(height), bps_(bytesPerSample),
          planes_(colourType == kColourGrey ? 1 : colourType == kColourCmyk ? 4 : 3) {
        std::vector<int> rowStrides, planeStrides;
        std::vector<std::uint8_t*> data;
        for (const TileRect& t : tiles) {
            const int rowStride = (t.w * bps_ + 63) / 64 * 64 + rowPad;
            const int planeStride = rowStride * t.h;
            auto& mem = memory_.emplace_back(new std::uint8_t[planes_ * planeStride + 128]());
            auto* p = mem.get();
            p += (128 - reinterpret_cast<std::uintptr_t>(p) % 128) % 128;
            rowStrides.push_back(rowStride);
            planeStrides.push_back(planeStride);
            data.push_back(p);
        }
        const std::vector<std::uint8_t> borrowed(tiles.size(), 1);
        buffer_ = NewImageBuffer(static_cast<int>(tiles.size()), width, height, colourType, bps_, tiles.data(),
                                 rowStrides.data(), planeStrides.data(), data.data(), borrowed.data());
    }

    static std::vector<TileRect> Columns(int width, int height, int tileW) {
        if (tileW <= 0) tileW = width;
        std::vector<TileRect> rects;
        for (int x = 0; x < width; x += tileW) rects.push_back({x, 0, x + tileW <= width ? tileW : width - x, height});
        return rects;
    }
    ~FrameTestImage() { FreeImageBuffer(buffer_); }
    FrameTestImage(const FrameTestImage&) = delete;
    FrameTestImage& operator=(const FrameTestImage&) = delete;

    ImageBuffer* Buffer() const { return buffer_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Raw samples of pixel (x, y), planes 0..2.
    int Get(int x, int y, int plane) const {
        const std::uint8_t* p = Address(x, y, plane);
        if (bps_ == 1) return *p;
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    void Set(int x, int y, int plane, int value) {
        std::uint8_t* p = Address(x, y, plane);
        if (bps_ == 1) *p = static_cast<std::uint8_t>(value);
        else {
            const auto v = static_cast<std::uint16_t>(value);
            std::memcpy(p, &v, 2);
        }
    }
    // Working-scale values (multiples of 8 keep both depths exact): 8-bit v >> 3, 16-bit v << 5.
    void SetWorking(int x, int y, Rgb v) {
        const int c[3] = {v.r, v.g, v.b};
        for (int k = 0; k < 3; ++k) Set(x, y, k, bps_ == 1 ? c[k] >> 3 : c[k] << 5);
    }
    Rgb GetWorking(int x, int y) const {
        int c[3];
        for (int k = 0; k < 3; ++k) c[k] = bps_ == 1 ? Get(x, y, k) << 3 : Get(x, y, k) >> 5;
        return {c[0], c[1], c[2]};
    }
    void FillWorking(Rgb v) {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) SetWorking(x, y, v);
    }
    // Every sample of every plane, for byte-for-byte comparisons.
    // Every sample of every tile, for byte-for-byte comparisons.
    std::vector<int> Samples() const {
        std::vector<int> out;
        for (int i = 0; i < buffer_->tileCount; ++i) {
            const TileRect& t = buffer_->tileRects[i];
            for (int k = 0; k < planes_; ++k)
                for (int y = t.y; y < t.y + t.h; ++y)
                    for (int x = t.x; x < t.x + t.w; ++x) out.push_back(Get(x, y, k));
        }
        return out;
    }
    void FillRaw(int value) {
        for (int i = 0; i < buffer_->tileCount; ++i) {
            const TileRect& t = buffer_->tileRects[i];
            for (int k = 0; k < planes_; ++k)
                for (int y = t.y; y < t.y + t.h; ++y)
                    for (int x = t.x; x < t.x + t.w; ++x) Set(x, y, k, value);
        }
    }
    std::uint8_t* Address(int x, int y, int plane) const {
        const int i = FindTileForRect(buffer_, {x, y, 1, 1});
        const TileRect& t = buffer_->tileRects[i];
        return buffer_->tileData[i] + static_cast<std::ptrdiff_t>(plane) * buffer_->planeStrides[i] +
               static_cast<std::ptrdiff_t>(y - t.y) * buffer_->rowStrides[i] + (x - t.x) * bps_;
    }

private:
    int width_, height_, bps_, planes_;
    std::vector<std::unique_ptr<std::uint8_t[]>> memory_;
    ImageBuffer* buffer_ = nullptr;
};
