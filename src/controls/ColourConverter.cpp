/*
 * Walks pixel buffers row by row, using byte steps for rows, pixels and channels, so padded,
 * interleaved and planar layouts go through the same loops. Display output is packed RGB and takes
 * one byte per sample; the other two conversions go between one grey channel and three, changing
 * the sample size where source and target differ. A colour space that a method does not handle
 * makes it return with the output untouched, so the caller cannot rely on the buffer having been
 * filled.
 */
#include "controls/ColourConverter.h"

#include "core/ColorExt.h"

#include <cstdint>
#include <cstring>

namespace {

// Copied with memcpy because a sample may lie at an odd address, where reading it through a 16-bit
// pointer would be undefined.
std::uint16_t Load16(const unsigned char* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(unsigned char* p, unsigned v) {
    const auto s = std::uint16_t(v);
    std::memcpy(p, &s, 2);
}
// The byte shown for a sample: itself, or the more significant byte of a 16-bit one.
unsigned char HighByte(const unsigned char* p, int bytes) {
    // The shift works on the value, not on memory order: 0xABCD gives 0xAB on any machine.
    return bytes == 2 ? (unsigned char)(Load16(p) >> 8) : *p;
}

}  // namespace

void ColourConverterSimple::ConvertToDisplay(const wxSize& size, int colourSpace, int bytes, int pixelStep,
                                             int rowStep, int channelOffset, const unsigned char* data,
                                             unsigned char* out) {
    // Nothing in the program calls this: the preview's display caches go through the grey
    // conversion, and colour-managed drawing of RGB happens when bitmaps are made. RGB with
    // adjacent channels is therefore the plain copy of three bytes per pixel.
    if (colourSpace == kColorModelRgb && channelOffset == bytes) {
        // The row offset is computed as ptrdiff_t, so a large image does not overflow int in y *
        // rowStep.
        for (int y = 0; y < size.y; ++y) {
            const unsigned char* row = data + std::ptrdiff_t(y) * rowStep;
            for (int x = 0; x < size.x; ++x, out += 3) std::memcpy(out, row + std::ptrdiff_t(x) * pixelStep, 3);
        }
    } else if (colourSpace == kColorModelGray && pixelStep == bytes) {
        // Grey is taken only when its samples are adjacent; with a wider pixel step nothing is
        // written.
        ConvertGreyToDisplay(size, colourSpace, bytes, pixelStep, rowStep, channelOffset, data, out);
    }
}

void ColourConverterSimple::ConvertGreyToDisplay(const wxSize& size, int colourSpace, int bytes, int pixelStep,
                                                 int rowStep, int, const unsigned char* data, unsigned char* out) {
    if (colourSpace != kColorModelGray) return;
    for (int y = 0; y < size.y; ++y) {
        const unsigned char* row = data + std::ptrdiff_t(y) * rowStep;
        for (int x = 0; x < size.x; ++x, out += 3) {
            const unsigned char g = HighByte(row + std::ptrdiff_t(x) * pixelStep, bytes);
            out[0] = out[1] = out[2] = g;
        }
    }
}

void ColourConverterSimple::ExpandGrey(const wxSize& size, int colourSpace, int bytes, int pixelStep, int rowStep,
                                       int, const unsigned char* data, int targetBytes, int targetPixelStep,
                                       int targetRowStep, int targetChannelOffset, unsigned char* target) {
    if (colourSpace != kColorModelGray) return;
    for (int y = 0; y < size.y; ++y) {
        const unsigned char* s = data + std::ptrdiff_t(y) * rowStep;
        unsigned char* t = target + std::ptrdiff_t(y) * targetRowStep;
        for (int x = 0; x < size.x; ++x, s += pixelStep, t += targetPixelStep) {
            for (int c = 0; c < 3; ++c) {
                // The same grey sample goes to each channel; targetChannelOffset is the distance
                // in bytes from one channel to the next.
                unsigned char* tc = t + c * targetChannelOffset;
                if (targetBytes == 1) *tc = HighByte(s, bytes);
                else if (bytes == 1) Store16(tc, unsigned(*s) << 8);  // 255 becomes 65280
                else Store16(tc, Load16(s));
            }
        }
    }
}

void ColourConverterSimple::ReduceToGrey(const wxSize& size, int greyColourSpace, int bytes, int pixelStep,
                                         int rowStep, int channelOffset, const unsigned char* data, int targetBytes,
                                         int targetPixelStep, int targetRowStep, int, unsigned char* target) {
    if (greyColourSpace != kColorModelGray) return;
    for (int y = 0; y < size.y; ++y) {
        const unsigned char* s = data + std::ptrdiff_t(y) * rowStep;
        unsigned char* t = target + std::ptrdiff_t(y) * targetRowStep;
        for (int x = 0; x < size.x; ++x, s += pixelStep, t += targetPixelStep) {
            unsigned sum = 0;
            // The target's sample size picks the branch first: for an 8-bit target, 16-bit samples
            // are cut to their high byte before averaging.
            if (targetBytes == 1) {
                for (int c = 0; c < 3; ++c) sum += HighByte(s + c * channelOffset, bytes);
                *t = (unsigned char)(sum / 3);
            } else if (bytes == 1) {
                for (int c = 0; c < 3; ++c) sum += s[c * channelOffset];
                // Scaling before dividing keeps the fraction of the mean: samples 10, 20 and 31
                // sum to 61 and give 5205, where the truncated mean 20 would give 5120. Three
                // samples of 255 give 65280, which fits 16 bits.
                Store16(t, sum * 256 / 3);
            } else {
                for (int c = 0; c < 3; ++c) sum += Load16(s + c * channelOffset);
                // Three 16-bit samples sum to at most 196605, so the sum needs the wider unsigned
                // type; the mean fits 16 bits again.
                Store16(t, sum / 3);
            }
        }
    }
}
