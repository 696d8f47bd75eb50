// Test images for the blur services: planar buffers that own their tiles, split into vertical
// strips so that rows cross tile edges, with sample access by position.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/ImageBuffer.h"

// Owns one ImageBuffer and gives access to it by image position. Filling and sampling all pass
// through Set and Get, which find the address with At, so no caller deals with tiles, strides or
// sample width. The unique_ptr member makes the class movable but not copyable.
class TestImage {
public:
    // tileEdges: the x positions where a new tile starts (beyond 0); every tile spans all rows.
    TestImage(int width, int height, int colourType, int bytesPerSample, std::vector<int> tileEdges = {})
        : bytes_(bytesPerSample) {
        // Turns the edges into tile borders: width 10 with edges {4, 7} gives 0, 4, 7, 10 and so
        // tiles 4, 3 and 3 wide. The edges must rise and lie between 0 and the width.
        std::vector<int> starts = {0};
        for (int e : tileEdges) starts.push_back(e);
        starts.push_back(width);
        const int n = static_cast<int>(starts.size()) - 1;
        const int channels = colourType == kColourGrey ? 1 : colourType == kColourCmyk ? 4 : 3;
        std::vector<TileRect> rects;
        std::vector<int> rowStrides, planeStrides;
        std::vector<std::uint8_t*> data;
        // Zero marks each tile as not borrowed, in keeping with the buffer owning its memory.
        std::vector<std::uint8_t> borrowed(n, 0);
        for (int i = 0; i < n; ++i) {
            const int w = starts[i + 1] - starts[i];
            rects.push_back({starts[i], 0, w, height});
            // Rows are padded up to a multiple of 16 bytes: 5 samples of 2 bytes take 10 and get a
            // stride of 16.
            rowStrides.push_back((w * bytesPerSample + 15) / 16 * 16);
            planeStrides.push_back(rowStrides.back() * height);
            const std::size_t size = static_cast<std::size_t>(planeStrides.back()) * channels + 15;
            data.push_back(AllocateTileMemory(size));
            std::memset(data.back(), 0, size);
        }
        buffer_.reset(NewImageBuffer(n, width, height, colourType, bytesPerSample, rects.data(), rowStrides.data(),
                                     planeStrides.data(), data.data(), borrowed.data()));
    }

    ImageBuffer* get() const { return buffer_.get(); }
    int width() const { return buffer_->width; }
    int height() const { return buffer_->height; }
    int planes() const { return buffer_->channels; }
    int bytes() const { return bytes_; }

    unsigned Get(int x, int y, int p) const {
        const std::uint8_t* s = At(x, y, p);
        if (bytes_ == 1) return *s;
        std::uint16_t v;
        // Copying the bytes avoids a cast to a wider pointer, which would need an aligned address.
        std::memcpy(&v, s, 2);
        return v;
    }
    void Set(int x, int y, int p, unsigned v) {
        std::uint8_t* s = At(x, y, p);
        if (bytes_ == 1) {
            *s = static_cast<std::uint8_t>(v);
        } else {
            const auto w = static_cast<std::uint16_t>(v);
            std::memcpy(s, &w, 2);
        }
    }
    template <class F>  // F(x, y, plane) -> sample
    void Fill(F f) {
        for (int p = 0; p < planes(); ++p)
            for (int y = 0; y < height(); ++y)
                for (int x = 0; x < width(); ++x) Set(x, y, p, f(x, y, p));
    }
    void FillRandom(unsigned seed) {
        std::mt19937 gen(seed);
        const unsigned max = bytes_ == 1 ? 255u : 65535u;
        // The generator advances once per sample, so the image for a seed depends on the order in
        // which Fill visits positions.
        Fill([&](int, int, int) { return gen() % (max + 1); });
    }
    // Every sample of the rectangle, plane by plane, row by row.
    std::vector<unsigned> Samples(const TileRect& r) const {
        std::vector<unsigned> out;
        for (int p = 0; p < planes(); ++p)
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) out.push_back(Get(x, y, p));
        return out;
    }
    std::vector<unsigned> Samples() const { return Samples({0, 0, width(), height()}); }

private:
    // Tiles span all rows, so x alone selects one. The position must lie in the image: an x
    // outside every tile yields null, and y is not checked.
    std::uint8_t* At(int x, int y, int p) const {
        for (int i = 0; i < buffer_->tileCount; ++i) {
            const TileRect& t = buffer_->tileRects[i];
            if (x >= t.x && x < t.x + t.w)
                return buffer_->tileData[i] + p * buffer_->planeStrides[i] + (y - t.y) * buffer_->rowStrides[i] +
                       (x - t.x) * bytes_;
        }
        return nullptr;
    }

    // Ties FreeImageBuffer to the unique_ptr, so the buffer from NewImageBuffer is released with
    // the image.
    struct Deleter {
        void operator()(ImageBuffer* b) const { FreeImageBuffer(b); }
    };
    std::unique_ptr<ImageBuffer, Deleter> buffer_;
    int bytes_;
};
