#include "controls/BitmapHelperWin.h"

#include "controls/ColourManagement.h"

#include <wx/rawbmp.h>
#include <wx/thread.h>

#include <algorithm>
#include <cstring>

namespace {

using Format = wxAlphaPixelFormat;

// Three packed RGB bytes into the bitmap's 32-bit pixels, opaque: the image's own alpha,
// when it has one, is laid over them afterwards.
void StoreRgb(const uint8_t* rgb, unsigned char* out, int width) {
    for (int x = 0; x < width; ++x, rgb += 3, out += Format::SizePixel) {
        out[Format::RED] = rgb[0];
        out[Format::GREEN] = rgb[1];
        out[Format::BLUE] = rgb[2];
        out[Format::ALPHA] = 255;
    }
}

}  // namespace

BitmapHelperWin::BitmapHelperWin() = default;

BitmapHelperWin::~BitmapHelperWin() { ReleaseTransform(); }

void BitmapHelperWin::ReleaseTransform() {
    transformer_.reset();
    chain_ = Chain::Unbuilt;
    grey_ = false;
}

int BitmapHelperWin::BuildTransform() {
    ReleaseTransform();
    // Recorded before anything can fail: a failed build is not retried until the state changes.
    builtGeneration_ = ColourProfileGeneration();
    blockSize_ = kBlockSize;
    ++stats_.builds;
    block_.resize(size_t(kBlockSize) * kBlockSize * 3);
    converted_.resize(size_t(kBlockSize) * 3);

    const ColourStateView state = CurrentColourState();
    // An untagged image is taken as sRGB (the web's and the cameras' default), so it looks
    // like its sRGB-tagged twin on a profiled display. An empty profile means sRGB below.
    const std::vector<uint8_t>& source = *state.imageProfile;
    const std::vector<uint8_t>& display = *state.displayProfile;
    if (!state.grey && source == display) {  // sRGB onto sRGB, or the display's own profile
        chain_ = Chain::PlainCopy;
        return 0;
    }
    if (state.grey) {
        transformer_ = imaging::ColorTransform::Create(source, imaging::PixelFormat::Gray8, display,
                                                       imaging::PixelFormat::Rgb24);
        if (transformer_) {
            chain_ = Chain::Transform;
            grey_ = true;
            return 0;
        }
        // A profile that does not describe grey pixels: the grey block is drawn as RGB.
        transformer_ = imaging::ColorTransform::Create(source, imaging::PixelFormat::Rgb24, display,
                                                       imaging::PixelFormat::Rgb24);
        if (transformer_) {
            chain_ = Chain::RgbTransform;
            grey_ = true;
            return 0;
        }
    } else {
        transformer_ = imaging::ColorTransform::Create(source, imaging::PixelFormat::Rgb24, display,
                                                       imaging::PixelFormat::Rgb24);
        if (transformer_) {
            chain_ = Chain::Transform;
            return 0;
        }
    }
    // A damaged profile or one lcms2 refuses: the pixels are shown as they are until the
    // colour state changes, rather than nothing (or stale pixels) in every tile.
    chain_ = Chain::PlainCopy;
    return -1;
}

void BitmapHelperWin::ImageToBitmap(wxBitmap& target, const wxImage& image, const wxRect& rect) {
    wxASSERT_MSG(wxIsMainThread(), "colour-managed drawing belongs to the GUI thread");
    if (!target.IsOk() || !image.IsOk()) return;
    const wxRect area = rect.Intersect(wxRect(image.GetSize())).Intersect(wxRect(target.GetSize()));
    if (area.IsEmpty()) return;
    if (builtGeneration_ != ColourProfileGeneration()) BuildTransform();

    const int imageWidth = image.GetWidth();
    const int rowStep = imageWidth * 3;
    const unsigned char* pixels = image.GetData();
    {
        wxAlphaPixelData data(target);
        if (data) {
            wxAlphaPixelData::Iterator origin(data);
            auto* base = reinterpret_cast<unsigned char*>(origin.m_ptr);
            const int stride = data.GetRowStride();
            const int columns = (area.width + kBlockSize - 1) / kBlockSize;
            const int rows = (area.height + kBlockSize - 1) / kBlockSize;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    const int x = area.x + kBlockSize * c, y = area.y + kBlockSize * r;
                    const wxRect block(x, y, std::min(kBlockSize, area.GetRight() + 1 - x),
                                       std::min(kBlockSize, area.GetBottom() + 1 - y));
                    DrawBlock(base + ptrdiff_t(y) * stride + ptrdiff_t(x) * Format::SizePixel, stride, block,
                              pixels + (size_t(y) * imageWidth + size_t(x)) * 3, rowStep);
                }
        }
    }
    // Without an alpha array the mask step would only make the blocks opaque, which they are.
    if (image.HasAlpha()) WriteMaskToAlpha(target, image.GetAlpha(), area, imageWidth);
}

void BitmapHelperWin::DrawBlock(unsigned char* targetRow, int targetStride, const wxRect& block,
                                const unsigned char* source, int sourceRowStep) {
    ++stats_.blocks;
    const int w = block.width;
    for (int y = 0; y < block.height; ++y, targetRow += targetStride, source += sourceRowStep) {
        switch (chain_) {
        case Chain::Transform:
            if (grey_) {
                // A grey image arrives as RGB with equal channels: the red byte is its grey.
                uint8_t* grey = block_.data();
                for (int x = 0; x < w; ++x) grey[x] = source[3 * x];
                transformer_->Convert(grey, converted_.data(), w);
            } else {
                transformer_->Convert(source, converted_.data(), w);
            }
            StoreRgb(converted_.data(), targetRow, w);
            break;
        case Chain::RgbTransform: {
            uint8_t* rgb = block_.data();
            for (int x = 0; x < w; ++x) rgb[3 * x] = rgb[3 * x + 1] = rgb[3 * x + 2] = source[3 * x];
            transformer_->Convert(rgb, converted_.data(), w);
            StoreRgb(converted_.data(), targetRow, w);
            break;
        }
        case Chain::PlainCopy:
        case Chain::Unbuilt:
            StoreRgb(source, targetRow, w);
            break;
        }
    }
}
