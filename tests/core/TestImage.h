// Small tiled test images whose tiles may split rows, with pixel access by image position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/ImageBuffer.h"

namespace test {

class TestImage {
public:
    // `tiles` in image coordinates; each tile gets its own block whose rows are `rowPad`
    // bytes longer than needed (odd pads put rows at odd addresses).
    TestImage(int width, int height, int colourType, int bytesPerSample, std::vector<TileRect> tiles,
              int rowPad = 0)
        : bps_(bytesPerSample), tiles_(std::move(tiles)) {
        const int channels = colourType == kColourGrey ? 1 : (colourType == kColourCmyk ? 4 : 3);
        std::vector<int> rowStrides, planeStrides;
        std::vector<std::uint8_t*> data;
        std::vector<std::uint8_t> borrowed;
        for (const TileRect& t : tiles_) {
            const int rowStride = t.w * bps_ + rowPad;
            const int planeStride = rowStride * t.h + rowPad;
            blocks_.emplace_back(static_cast<std::size_t>(planeStride) * channels + 16, 0);
            rowStrides.push_back(rowStride);
            planeStrides.push_back(planeStride);
            data.push_back(blocks_.back().data());
            borrowed.push_back(1);
        }
        buffer_ = NewImageBuffer(static_cast<int>(tiles_.size()), width, height, colourType, bps_, tiles_.data(),
                                 rowStrides.data(), planeStrides.data(), data.data(), borrowed.data());
    }
    // One tile covering the whole image.
    TestImage(int width, int height, int colourType, int bytesPerSample, int rowPad = 0)
        : TestImage(width, height, colourType, bytesPerSample, {{0, 0, width, height}}, rowPad) {}
    // Tiles `tileW` pixels wide side by side, splitting every row.
    static TestImage Columns(int width, int height, int colourType, int bytesPerSample, int tileW, int rowPad = 0) {
        std::vector<TileRect> tiles;
        for (int x = 0; x < width; x += tileW) tiles.push_back({x, 0, std::min(tileW, width - x), height});
        return TestImage(width, height, colourType, bytesPerSample, std::move(tiles), rowPad);
    }

    TestImage(TestImage&& o) noexcept
        : bps_(o.bps_), tiles_(std::move(o.tiles_)), blocks_(std::move(o.blocks_)), buffer_(o.buffer_) {
        o.buffer_ = nullptr;
    }
    TestImage(const TestImage&) = delete;
    ~TestImage() { FreeImageBuffer(buffer_); }

    ImageBuffer* get() const { return buffer_; }
    ImageBuffer* operator->() const { return buffer_; }

    // The sample in the first tile holding (x, y).
    std::uint8_t* At(int x, int y, int plane) const {
        const int i = FindTileForRect(buffer_, {x, y, 1, 1});
        if (i < 0) return nullptr;
        const TileRect& t = buffer_->tileRects[i];
        return buffer_->tileData[i] + plane * buffer_->planeStrides[i] + (y - t.y) * buffer_->rowStrides[i] +
               (x - t.x) * bps_;
    }
    unsigned Get(int x, int y, int plane) const {
        const std::uint8_t* p = At(x, y, plane);
        if (bps_ == 1) return *p;
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    void Set(int x, int y, int plane, unsigned v) {
        std::uint8_t* p = At(x, y, plane);
        if (bps_ == 1) {
            *p = static_cast<std::uint8_t>(v);
        } else {
            const auto s = static_cast<std::uint16_t>(v);
            std::memcpy(p, &s, 2);
        }
    }
    void Fill(const std::function<unsigned(int x, int y, int plane)>& f) {
        for (int y = 0; y < buffer_->height; ++y)
            for (int x = 0; x < buffer_->width; ++x)
                for (int k = 0; k < buffer_->channels; ++k)
                    if (At(x, y, k) != nullptr) Set(x, y, k, f(x, y, k));
    }
    // Every sample of every plane, row by row, for whole-image comparisons.
    std::vector<unsigned> Samples() const {
        std::vector<unsigned> out;
        for (int k = 0; k < buffer_->channels; ++k)
            for (int y = 0; y < buffer_->height; ++y)
                for (int x = 0; x < buffer_->width; ++x) out.push_back(At(x, y, k) ? Get(x, y, k) : 0u);
        return out;
    }

private:
    int bps_;
    std::vector<TileRect> tiles_;
    std::vector<std::vector<std::uint8_t>> blocks_;
    ImageBuffer* buffer_ = nullptr;
};

}  // namespace test
