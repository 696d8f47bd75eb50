// Colour-managed drawing of the preview's tiles: rectangles of an RGB image go into a
// 32-bit bitmap through the transform from the image's profile to the display's, in
// blocks of 128 x 128 pixels written straight into the bitmap's rows. The transform is
// rebuilt only when ColourProfileGeneration() has moved. GUI thread only.
#pragma once

#include "controls/BitmapHelper.h"
#include "platform/ColorTransform.h"

#include <cstdint>
#include <memory>
#include <vector>

class BitmapHelperWin : public BitmapHelper {
public:
    static constexpr int kBlockSize = 128;

    // What the last build made of the colour state.
    enum class Chain {
        Unbuilt,       // nothing built yet
        Transform,     // the image's pixels (grey: the red byte) through the transform
        RgbTransform,  // a grey image whose grey transform was refused, drawn as RGB
        PlainCopy,     // unmanaged: no profile on either side, or no transform could be made
    };
    // Counters for diagnostics and tests.
    struct Stats {
        int builds = 0;
        int blocks = 0;
    };

    BitmapHelperWin();
    ~BitmapHelperWin() override;
    BitmapHelperWin(const BitmapHelperWin&) = delete;
    BitmapHelperWin& operator=(const BitmapHelperWin&) = delete;

    // Renders `rect` of `image` (RGB, rows packed) into the same rectangle of `target` (32
    // bits), then writes the image's alpha there (255 without alpha). The rectangle is
    // clipped to both; an empty one changes nothing.
    void ImageToBitmap(wxBitmap& target, const wxImage& image, const wxRect& rect) override;

    Chain GetChain() const { return chain_; }
    const Stats& GetStats() const { return stats_; }

private:
    // Answers a negative code when no transform could be made (the chain is then a plain copy).
    int BuildTransform();
    void ReleaseTransform();
    void DrawBlock(unsigned char* targetRow, int targetStride, const wxRect& block, const unsigned char* source,
                   int sourceRowStep);

    std::unique_ptr<imaging::ColorTransform> transformer_;
    Chain chain_ = Chain::Unbuilt;
    bool grey_ = false;                 // the built chain reads the red byte only
    std::vector<uint8_t> block_;        // one block in the transform's input format
    std::vector<uint8_t> converted_;    // one block row, transformed to RGB
    int blockSize_ = 0;
    int builtGeneration_ = 0;           // the counter starts at 1: the first drawing builds
    Stats stats_;
};
